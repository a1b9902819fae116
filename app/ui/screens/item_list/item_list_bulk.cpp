// The item list's bulk actions, their confirm bars and the undo window, the add button and the
// box scan.
#include "app/app_state.h"
#include "app/diagnostics.h"
#include "app/models/home_layout.h"
#include "app/models/record_helpers.h"
#include "app/services/barcode_memory.h"
#include "app/services/scanned_box.h"
#include "app/ui/action_failure.h"
#include "app/ui/buttons.h"
#include "app/ui/icons.h"
#include "app/ui/screens/item_list/item_list_model.h"
#include "app/ui/screens/item_list/item_list_screen.h"
#include "app/ui/screens/items/open_new_item_form.h"
#include "app/ui/snack.h"
#include "app/ui/theme.h"
#include "app/ui/widgets/reason_chips.h"
#include "app/ui/widgets/type_chips.h"

#include <QDebug>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

namespace ui {

namespace {

const QString scanUnreadable =
    QStringLiteral("Couldn't read this box. Try again closer and in good light, or add the lot by hand.");
const QString scanFailed = QStringLiteral("Couldn't read that box. Try again with better light, or enter it by hand.");

// takeAt hands over the item, so it is deleted here. Widgets go through deleteLater because one of
// them may be the button whose click is still being handled. An inner layout is itself the item:
// it is emptied first and then deleted by the same line.
void clearLayout(QLayout* layout)
{
    while (QLayoutItem* item = layout->takeAt(0)) {
        if (QWidget* widget = item->widget())
            widget->deleteLater();
        else if (QLayout* inner = item->layout())
            clearLayout(inner);
        delete item;
    }
}

QLabel* barText(const QString& text, const QColor& colour)
{
    auto* label = new QLabel(text);
    label->setWordWrap(true);
    label->setStyleSheet(QStringLiteral("color: %1;").arg(colour.name()));
    return label;
}

} // namespace

// ---- The bar under the list -------------------------------------------------------------------

void ItemListScreen::refreshBottomBar()
{
    const ColorScheme& scheme = currentTheme().scheme;
    const int n = int(selection_.size());
    // At most one bar shows. An open quantity panel hides them all, a pending action needs a
    // selection, and the undo bar waits until nothing is selected.
    enum class Bar { none, remove, archive, setType, undo } shown = Bar::none;
    if (!adjust_) {
        if (n > 0 && pending_ == Pending::remove)
            shown = Bar::remove;
        else if (n > 0 && pending_ == Pending::archive)
            shown = Bar::archive;
        else if (n > 0 && pending_ == Pending::setType && models::typeFieldOf(kind_))
            shown = Bar::setType;
        else if (n == 0 && undo_)
            shown = Bar::undo;
    }
    // Sums up what the bar shows, so that an unchanged bar is not rebuilt under the user's hand.
    // Three rows waiting for deletion with no undo and no type give "1|3||0". The archive reason
    // is left out, so picking one does not replace the chips.
    const QString signature = QString::number(int(shown)) + QLatin1Char('|') + QString::number(n) + QLatin1Char('|') +
                              (undo_ ? undo_->message : QString()) + QLatin1Char('|') +
                              QString::number(typeChosen_) + pendingType_.value_or(QString());
    // Runs before the signature check because busy_ is not part of the signature: the same bar
    // must still switch its confirm button off and on. The type button also waits for a choice.
    for (const QPointer<QPushButton>& button : std::as_const(busyButtons_))
        if (button)
            button->setEnabled(!busy_ && (button->objectName() != QLatin1String("confirm-type") || typeChosen_));
    if (signature == bottomBarSignature_)
        return;
    bottomBarSignature_ = signature;
    busyButtons_.clear();
    clearLayout(bottomBar_->layout());
    bottomBar_->setVisible(shown != Bar::none);
    if (shown == Bar::none)
        return;

    // The cast is unchecked, so bottomBar_ must have been given a QVBoxLayout.
    auto* column = static_cast<QVBoxLayout*>(bottomBar_->layout());
    column->setContentsMargins(16, 12, 16, 12);
    column->setSpacing(8);
    QColor background;
    QColor foreground;
    // Captures the locals by reference, which holds because it is called only within this method;
    // the two handlers are moved into their connections and outlive it. The confirm button joins
    // busyButtons_, so later refreshes can switch it.
    auto confirmRow = [&](const QString& cancelKey, std::function<void()> onCancel, const QString& label,
                          const QString& key, bool destructive, std::function<void()> onConfirm) {
        auto* row = new QHBoxLayout;
        row->addStretch(1);
        QPushButton* cancel = textButton(QStringLiteral("Cancel"));
        cancel->setObjectName(cancelKey);
        connect(cancel, &QPushButton::clicked, this, std::move(onCancel));
        row->addWidget(cancel);
        QPushButton* confirm = filledButton(label);
        confirm->setObjectName(key);
        if (destructive)
            confirm->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: %2; }")
                                       .arg(scheme.error.name(), scheme.onError.name()));
        connect(confirm, &QPushButton::clicked, this, std::move(onConfirm));
        row->addWidget(confirm);
        busyButtons_.append(confirm);
        column->addLayout(row);
        return confirm;
    };
    // Changes only the pending action: the selection stays, so the user can choose another action
    // for the same rows.
    auto cancelPending = [this] {
        pending_ = Pending::none;
        refreshChrome();
    };

    switch (shown) {
    case Bar::remove: {
        background = scheme.errorContainer;
        foreground = scheme.onErrorContainer;
        // Each bar's object name is also the selector of the style sheet set at the end, so it
        // must be set before that. The selector keeps the background on the frame itself and off
        // its children.
        bottomBar_->setObjectName(QStringLiteral("confirm-delete-bar"));
        column->addWidget(barText(QStringLiteral("Delete ") + countText(n, QString()).trimmed() +
                                      QStringLiteral("? Their photos and documents go too."),
                                  foreground));
        confirmRow(QStringLiteral("cancel-delete"), cancelPending, QStringLiteral("Delete ") + QString::number(n),
                   QStringLiteral("confirm-delete"), true, [this] { runDetached(deletePicked()); });
        break;
    }
    case Bar::archive: {
        background = scheme.secondaryContainer;
        foreground = scheme.onSecondaryContainer;
        bottomBar_->setObjectName(QStringLiteral("confirm-archive-bar"));
        column->addWidget(barText(QStringLiteral("Archive ") + QString::number(n) +
                                      QStringLiteral(" - they leave your lists and move to Admin > Archive. Reason (optional):"),
                                  foreground));
        auto* chips = new ReasonChips(pendingReason_);
        chips->setObjectName(QStringLiteral("archive-reasons"));
        // Only stored for now; archivePicked reads the reason when the user confirms.
        connect(chips, &ReasonChips::changed, this, [this](const std::optional<QString>& reason) { setPendingReason(reason); });
        column->addWidget(chips);
        confirmRow(QStringLiteral("cancel-archive"), cancelPending, QStringLiteral("Archive ") + QString::number(n),
                   QStringLiteral("confirm-archive"), false, [this] { runDetached(archivePicked()); });
        break;
    }
    case Bar::setType: {
        background = scheme.secondaryContainer;
        foreground = scheme.onSecondaryContainer;
        bottomBar_->setObjectName(QStringLiteral("confirm-type-bar"));
        column->addWidget(barText(QStringLiteral("Set the type of ") + countText(n, QString()).trimmed() + QStringLiteral(" to:"),
                                  foreground));
        auto* scroll = new QScrollArea;
        scroll->setWidgetResizable(true);
        scroll->setFrameShape(QFrame::NoFrame);
        scroll->setMaximumHeight(180);
        // The type field is not null here, because this bar is chosen only for a kind that has
        // one. typeChosen_ tells "nothing picked yet" from "no type picked", as pendingType_ is
        // empty in both cases.
        scroll->setWidget(new TypeChips(models::typeFieldOf(kind_)->options, pendingType_, typeChosen_,
                                        [this](std::optional<QString> type) { setPendingType(std::move(type)); }));
        column->addWidget(scroll);
        QPushButton* confirm = confirmRow(QStringLiteral("cancel-type"), cancelPending,
                                          QStringLiteral("Set type (") + QString::number(n) + QLatin1Char(')'),
                                          QStringLiteral("confirm-type"), false, [this] { runDetached(setTypePicked()); });
        // The loop above ran before this button existed, so its first state is set here.
        confirm->setEnabled(typeChosen_ && !busy_);
        break;
    }
    case Bar::undo: {
        background = scheme.inverseSurface;
        foreground = scheme.onInverseSurface;
        bottomBar_->setObjectName(QStringLiteral("undo-bar"));
        auto* row = new QHBoxLayout;
        QLabel* message = barText(undo_->message, foreground);
        message->setObjectName(QStringLiteral("undo-message"));
        row->addWidget(message, 1);
        QPushButton* undo = textButton(QStringLiteral("Undo"));
        undo->setObjectName(QStringLiteral("undo"));
        undo->setStyleSheet(QStringLiteral("QPushButton { color: %1; }").arg(scheme.inversePrimary.name()));
        connect(undo, &QPushButton::clicked, this, [this] { runDetached(undoLast()); });
        row->addWidget(undo);
        auto* dismiss = new QToolButton;
        dismiss->setObjectName(QStringLiteral("undo-dismiss"));
        dismiss->setIcon(makeIcon(Icon::close, foreground));
        dismiss->setToolTip(QStringLiteral("Dismiss"));
        dismiss->setAccessibleName(QStringLiteral("Dismiss"));
        dismiss->setAutoRaise(true);
        connect(dismiss, &QToolButton::clicked, this, [this] {
            QPointer<ItemListScreen> self(this);
            // The pointer is passed as a parameter, not captured: a coroutine copies its
            // parameters into its own frame, while captures live in the lambda object, which is
            // gone after this statement.
            runDetached([](QPointer<ItemListScreen> screen) -> QCoro::Task<> {
                try {
                    QCoro::Task<> closing = screen->closeUndo();
                    co_await std::move(closing);
                } catch (...) {
                    reportActionFailure(screen, std::current_exception());
                }
            }(self));
        });
        row->addWidget(dismiss);
        column->addLayout(row);
        break;
    }
    case Bar::none:
        break;
    }
    bottomBar_->setStyleSheet(QStringLiteral("QFrame#%1 { background: %2; }").arg(bottomBar_->objectName(), background.name()));
}

// ---- Running an action ------------------------------------------------------------------------

QCoro::Task<> ItemListScreen::run(Action action)
{
    // One action at a time: a second start while one is running is ignored.
    if (busy_)
        co_return;
    // A copy, so that the action works on the rows picked at the start even if the selection
    // changes while it waits.
    const QStringList ids = selection_;
    QPointer<ItemListScreen> self(this);
    busy_ = true;
    refreshChrome();
    std::exception_ptr failure;
    UndoState result;
    try {
        // The earlier undo offer is closed first, which completes its deletion if it had one. If
        // that fails, the new action does not start and the failure is reported like one of its
        // own.
        QCoro::Task<> closing = closeUndo();
        co_await std::move(closing);
        QCoro::Task<UndoState> running = action(ids);
        result = co_await std::move(running);
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        // The selection and the pending action stay, so the user can try again.
        if (self) {
            busy_ = false;
            refreshChrome();
        }
        reportActionFailure(self, failure);
        co_return;
    }
    // The screen may have been destroyed during the waits, so its members may be touched only
    // after this check.
    if (!self)
        co_return;
    // The selection is emptied before the offer is made, because the undo bar shows only when
    // nothing is selected. busy_ falls last, and the final refresh shows it.
    selection_.clear();
    pending_ = Pending::none;
    pendingReason_.reset();
    pendingType_.reset();
    typeChosen_ = false;
    model_->setSelection({});
    offerUndo(std::move(result));
    busy_ = false;
    refreshChrome();
}

QCoro::Task<> ItemListScreen::deletePicked()
{
    services::ItemActions actions = state_.actions();
    const models::TableItemKind* kind = &kind_;
    // The lambda is a coroutine, so its captures must outlive its waits. They do: run takes the
    // action by value and keeps it in its own frame until the action has finished. It captures the
    // kind's address rather than the screen, so it can go on if the screen closes.
    Action action = [actions, kind](QStringList ids) mutable -> QCoro::Task<UndoState> {
        UndoState state;
        state.message = ui::countText(*kind, int(ids.size()), QStringLiteral("deleted"));
        QCoro::Task<services::UndoSnapshot> deleting = actions.softDeleteMany(*kind, ids);
        // Keeping this snapshot marks the deletion as not yet final: undoLast reverts it, and
        // closeUndo finalizes it when the offer ends.
        state.deleted = co_await std::move(deleting);
        co_return state;
    };
    return run(std::move(action));
}

QCoro::Task<> ItemListScreen::archivePicked()
{
    services::ItemActions actions = state_.actions();
    const models::TableItemKind* kind = &kind_;
    // Copied when the user confirms, since the pending reason can change or be reset while the
    // action runs.
    const std::optional<QString> reason = pendingReason_;
    Action action = [actions, kind, reason](QStringList ids) mutable -> QCoro::Task<UndoState> {
        UndoState state;
        state.message = ui::countText(*kind, int(ids.size()), QStringLiteral("archived"));
        // An empty reason counts as none, both here and in the call below. The reason "Sold" adds
        // " (Sold)" to the message.
        if (reason && !reason->isEmpty())
            state.message += QStringLiteral(" (") + *reason + QLatin1Char(')');
        QCoro::Task<services::UndoSnapshot> archiving =
            actions.archive(*kind, ids, reason && !reason->isEmpty() ? reason : std::nullopt);
        state.archived = co_await std::move(archiving);
        co_return state;
    };
    return run(std::move(action));
}

QCoro::Task<> ItemListScreen::setTypePicked()
{
    // This method is not a coroutine itself, so it has to return a task; this one is already
    // finished.
    if (!typeChosen_)
        return []() -> QCoro::Task<> { co_return; }();
    services::ItemActions actions = state_.actions();
    const models::TableItemKind* kind = &kind_;
    // "No type" arrives as an empty optional and is passed on as an empty string, which also picks
    // the wording of the message. The check above has ruled out that the user simply has not
    // chosen.
    const QString type = pendingType_.value_or(QString());
    Action action = [actions, kind, type](QStringList ids) mutable -> QCoro::Task<UndoState> {
        UndoState state;
        state.message = ui::countText(*kind, int(ids.size()), QStringLiteral("set to")) + QLatin1Char(' ') +
                        (type.isEmpty() ? QStringLiteral("No type") : type);
        QCoro::Task<services::UndoSnapshot> setting = actions.setType(*kind, ids, type);
        state.typed = co_await std::move(setting);
        co_return state;
    };
    return run(std::move(action));
}

QCoro::Task<> ItemListScreen::cleanPicked()
{
    services::CleaningService* cleaning = &state_.cleaning();
    const models::TableItemKind* kind = &kind_;
    Action action = [cleaning, kind](QStringList ids) -> QCoro::Task<UndoState> {
        UndoState state;
        state.message = ui::countText(*kind, int(ids.size()), QStringLiteral("marked cleaned")) + QStringLiteral(" today");
        // Marks the items one after another and keeps each result, because undoLast reverts them
        // singly through the cleaning service rather than with a snapshot.
        for (const QString& id : ids) {
            QCoro::Task<services::MarkCleanedResult> marking = cleaning->markCleaned(*kind, id);
            state.cleaned.push_back(co_await std::move(marking));
        }
        co_return state;
    };
    return run(std::move(action));
}

// ---- The undo window --------------------------------------------------------------------------

void ItemListScreen::offerUndo(UndoState state)
{
    // Replaces any standing offer without finalizing its deletion. Callers must therefore have
    // awaited closeUndo first, as run, offerMergeUndo and scanSteps do.
    undoTimer_.reset();
    undo_ = std::make_shared<UndoState>(std::move(state));
    refreshChrome();
    QPointer<ItemListScreen> self(this);
    // Identifies this offer without keeping it alive. If the timer fires after the offer was taken
    // or replaced, the pointers differ and the newer offer is left alone.
    std::weak_ptr<UndoState> offered = undo_;
    undoTimer_ = state_.scheduler().schedule(undoWindow, [self, offered] {
        if (!self || !self->undo_ || self->undo_ != offered.lock())
            return;
        runDetached([](QPointer<ItemListScreen> screen) -> QCoro::Task<> {
            try {
                QCoro::Task<> closing = screen->closeUndo();
                co_await std::move(closing);
            } catch (...) {
                reportActionFailure(screen, std::current_exception());
            }
        }(self));
    });
}

QCoro::Task<> ItemListScreen::closeUndo()
{
    // The offer is taken out of the member before the first wait, so a second call, from the timer
    // or the dismiss button, finds nothing and the deletion is finalized only once. The local
    // pointer keeps the state alive during the wait.
    undoTimer_.reset();
    std::shared_ptr<UndoState> taken = std::move(undo_);
    undo_.reset();
    if (!taken)
        co_return;
    refreshChrome();
    // Only a deletion has work left when its offer ends. Archiving, type changes, merges and
    // cleaning marks are already complete and merely lose their way back.
    if (taken->deleted) {
        services::ItemActions actions = state_.actions();
        QCoro::Task<> finishing = actions.finalizeDelete(*taken->deleted);
        co_await std::move(finishing);
    }
}

QCoro::Task<> ItemListScreen::undoLast()
{
    // Takes the offer in the same way as closeUndo, but reverts it instead of finalizing it. Since
    // it is gone before the first wait, a second click on Undo does nothing.
    if (!undo_)
        co_return;
    undoTimer_.reset();
    const std::shared_ptr<UndoState> taken = std::move(undo_);
    undo_.reset();
    refreshChrome();
    QPointer<ItemListScreen> self(this);
    services::ItemActions actions = state_.actions();
    services::CleaningService* cleaning = &state_.cleaning();
    try {
        if (taken->deleted) {
            QCoro::Task<> undoing = actions.undoDelete(*taken->deleted);
            co_await std::move(undoing);
        }
        // Pointers to the three optionals, so no snapshot is copied; the first star below reaches
        // the optional and the second its snapshot. The actions here fill one kind of result per
        // offer, so the other entries are skipped.
        for (const auto* snapshot : {&taken->archived, &taken->typed, &taken->merged}) {
            if (!*snapshot)
                continue;
            QCoro::Task<> undoing = actions.undo(**snapshot);
            co_await std::move(undoing);
        }
        for (const services::MarkCleanedResult& result : taken->cleaned) {
            QCoro::Task<> undoing = cleaning->undo(result);
            co_await std::move(undoing);
        }
    } catch (...) {
        reportActionFailure(self, std::current_exception());
    }
}

// Offers to undo a merge that has already been made, whether from the add form or the form after a
// scan. It waits for the earlier offer to close because offerUndo would replace it unfinished,
// then checks that the screen is still there.
QCoro::Task<> ItemListScreen::offerMergeUndo(services::BoxMerge merge)
{
    QPointer<ItemListScreen> self(this);
    QCoro::Task<> closing = closeUndo();
    co_await std::move(closing);
    if (!self)
        co_return;
    UndoState state;
    state.message = merge.message();
    // Uses the same snapshot type as archiving and type changes, so undoLast needs no separate
    // path for merges.
    state.merged = services::UndoSnapshot{&models::ammoKind(), {merge.lot}};
    offerUndo(std::move(state));
}

QCoro::Task<> ItemListScreen::openAddForm()
{
    QPointer<ItemListScreen> self(this);
    NewItemOptions options;
    options.prefill = section_.prefill();
    // The form calls this later, when the list may already be closed; then no undo is offered and
    // the merge stands.
    options.onMerged = [self](services::BoxMerge merge) -> QCoro::Task<> {
        if (self) {
            QCoro::Task<> offering = self->offerMergeUndo(std::move(merge));
            co_await std::move(offering);
        }
    };
    QCoro::Task<> opening = openNewItemForm(this, kind_, std::move(options));
    co_await std::move(opening);
}

// ---- The box scan -----------------------------------------------------------------------------

QCoro::Task<> ItemListScreen::scanBox()
{
    // One scan at a time, and none without an open database, which scanSteps dereferences
    // unchecked.
    if (scanRunning_ || !state_.db())
        co_return;
    QPointer<ItemListScreen> self(this);
    const QPointer<SnackHost> messenger = messengerOf(this);
    scanRunning_ = true;
    // Closes an open panel directly rather than through closeAdjust, so panelClosedAt_ is not
    // touched.
    adjust_.reset();
    boxRead_.reset();
    refreshAdjustPanel();
    refreshChrome();
    try {
        QCoro::Task<> steps = scanSteps(self);
        co_await std::move(steps);
    } catch (const services::BoxScanException& error) {
        // A scan error brings its own sentence for the user. Other exceptions are logged with
        // their stack and shown as one fixed sentence.
        reportActionFailure(self, std::current_exception(), error.sentence());
    } catch (const std::exception& error) {
        const QString stack = DiagnosticLog::currentStack();
        qWarning().noquote() << QStringLiteral("Scan box failed: ") + QString::fromUtf8(error.what()) + u'\n' + stack;
        DiagnosticLog::record(error, stack);
        if (self)
            showSnackOn(messenger, scanFailed);
    }
    // The flag is still set when the steps ended early, failed, merged or opened the panel. When
    // they went on to the new item form they have cleared it already.
    if (self && self->scanRunning_) {
        self->scanRunning_ = false;
        self->refreshChrome();
    }
}

// The whole path of a scan: read the lots, open the scanner, then try a merge, then a matching
// lot, then a new item form. The first that applies ends it. The screen is reached through self,
// which is checked again after each wait before it is used.
QCoro::Task<> ItemListScreen::scanSteps(QPointer<ItemListScreen> self)
{
    AppState* app = &self->state_;
    const data::SharedDatabase database = app->db();
    const data::SyncRepository lots = models::ammoKind().repo(*database, app->clock());
    QCoro::Task<data::RecordList> reading = lots.getAll();
    const data::RecordList all = co_await std::move(reading);
    if (!self)
        co_return;
    // One entry per lot, with repeats and empty values left in, given to the scanner along with
    // the screen.
    QStringList brands;
    QStringList calibres;
    for (const data::Record& lot : all) {
        brands << lot.value(QStringLiteral("brand")).toString();
        calibres << lot.value(QStringLiteral("caliber")).toString();
    }
    const BoxScanner scanner = self->scanner_;
    QWidget* context = self;
    // Held in a local variable so that the function and its captured lists stay alive in this
    // frame for as long as the scanner is awaited.
    std::function<QCoro::Task<std::optional<services::BoxRead>>()> open = [scanner, context, brands, calibres] {
        return scanner(context, brands, calibres);
    };
    QCoro::Task<std::optional<services::BoxRead>> scanning = app->withoutAutoLock(open);
    const std::optional<services::BoxRead> read = co_await std::move(scanning);
    // No read means there is nothing to act on, so this ends without a message. An empty scan,
    // below, does tell the user.
    if (!self || !read)
        co_return;
    if (read->scan.isEmpty()) {
        showSnack(self, scanUnreadable);
        co_return;
    }
    // Comes before the merge writes anything, so the merge's own undo offer does not replace one
    // that is still unfinished.
    QCoro::Task<> closing = self->closeUndo();
    co_await std::move(closing);
    if (!self)
        co_return;
    QCoro::Task<std::optional<services::BoxMerge>> merging =
        services::mergeScannedBox(database, read->scan, read->barcode, read->lotId, app->clock());
    const std::optional<services::BoxMerge> merge = co_await std::move(merging);
    if (!self)
        co_return;
    if (merge) {
        UndoState state;
        state.message = merge->message();
        state.merged = services::UndoSnapshot{&models::ammoKind(), {merge->lot}};
        self->offerUndo(std::move(state));
        co_return;
    }
    // Searches the lots read before the scanner opened, which is still right because no merge took
    // place. The panel prefers the row the list has delivered and falls back on this one when the
    // section does not show the lot.
    if (const std::optional<data::Record> lot = services::findMatchingLot(all, read->scan, read->lotId)) {
        self->openScannedAdjust(*lot, *read);
        co_return;
    }
    // Cleared before the form is awaited, so the screen does not count as scanning while the user
    // fills it in.
    self->scanRunning_ = false;
    self->refreshChrome();
    NewItemOptions options;
    // lotType starts as an explicit null value; the scan's fields are set afterwards and so win
    // over it if they include one.
    data::Record prefill{{QStringLiteral("lotType"), data::Value()}};
    for (const auto& [key, value] : read->scan.prefill())
        prefill.set(key, value);
    options.prefill = prefill;
    options.highlightEmpty = {QStringLiteral("caliber"), QStringLiteral("brand"), QStringLiteral("load"),
                              QStringLiteral("grain"), QStringLiteral("quantity")};
    // The callbacks hold their own copies of the read and the database, so they do not depend on
    // this coroutine's locals.
    const services::BoxRead box = *read;
    options.onSaved = [database, box](QString id) -> QCoro::Task<> {
        if (!box.barcode)
            co_return;
        // Reads the lot back by its id, so that the barcode is remembered with what was saved,
        // including the user's corrections, and not with the raw scan.
        QCoro::Task<std::optional<data::Record>> finding = models::ammoKind().repo(*database).getOne(id);
        const std::optional<data::Record> lot = co_await std::move(finding);
        if (!lot)
            co_return;
        // The count printed on the box wins over the lot's quantity: a scan of 50 with a quantity
        // of 200 remembers 50. Without a scanned count it remembers 200.
        const std::optional<qint64> count =
            box.scan.count ? box.scan.count : lot->value(QStringLiteral("quantity")).wholeNumber();
        QCoro::Task<> remembering =
            services::rememberBarcode(database, *box.barcode, services::lotScan(*lot, count), id);
        co_await std::move(remembering);
    };
    options.onMerged = [database, box, self](services::BoxMerge merge) -> QCoro::Task<> {
        if (box.barcode) {
            // Same preference as after saving: with no scanned count and a merge of 20, 20 is
            // remembered.
            const qint64 count = box.scan.count.value_or(merge.count);
            const QString lotId = merge.lot.value(QStringLiteral("id")).toString();
            QCoro::Task<> remembering =
                services::rememberBarcode(database, *box.barcode, services::lotScan(merge.lot, count), lotId);
            co_await std::move(remembering);
        }
        // The barcode is remembered even if the list has closed; only the undo offer needs the
        // screen. It comes last because it moves the merge away, which the lines above still read.
        if (self) {
            QCoro::Task<> offering = self->offerMergeUndo(std::move(merge));
            co_await std::move(offering);
        }
    };
    QCoro::Task<> adding = openNewItemForm(self, models::ammoKind(), std::move(options));
    co_await std::move(adding);
}

} // namespace ui
