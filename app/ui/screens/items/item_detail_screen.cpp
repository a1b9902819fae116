/*
 * Runs the page of one item: live queries report changes to its row and what belongs to it, and
 * the page redraws what differs. Their signals arm a zero-delay timer, so several in one turn lead
 * to one follow(), which compares a fresh snapshot with shown_ and picks a full rebuild, a new
 * lay-out of the entries or the swap of a single section. The actions are coroutines that write
 * through the stores and mostly leave it to the queries to bring the result back. The page may be
 * deleted while one waits, so those that touch it afterwards check a QPointer first.
 */
#include "app/ui/screens/items/item_detail_screen.h"

#include "app/app_state.h"
#include "app/diagnostics.h"
#include "app/media/photo_privacy.h"
#include "app/models/record_helpers.h"
#include "app/services/item_links.h"
#include "app/services/lot_merge.h"
#include "app/services/trust_store.h"
#include "app/ui/action_failure.h"
#include "app/ui/widgets/ammo/ammo_adjust_panel.h"
#include "app/ui/widgets/tap_away_listener.h"
#include "app/ui/format.h"
#include "app/ui/kit/buttons.h"
#include "app/ui/kit/discard.h"
#include "app/ui/kit/snack.h"
#include "app/ui/kit/theme.h"
#include "app/ui/pick_media.h"
#include "app/ui/screens/items/detail_body_entries.h"
#include "app/ui/screens/items/item_form_screen.h"
#include "app/ui/screens/items/open_new_item_form.h"
#include "app/ui/screens/items/round_log_section.h"
#include "app/ui/screens/sale/bill_of_sale_screen.h"
#include "app/ui/shell/back_request.h"
#include "app/ui/shell/modal.h"
#include "app/ui/widgets/actions_menu.h"
#include "app/ui/widgets/app_bar.h"
#include "app/ui/widgets/archive_banner.h"
#include "app/ui/widgets/archive_sheet.h"
#include "app/ui/widgets/documents_section.h"
#include "app/ui/widgets/merge_lot_card.h"
#include "app/ui/widgets/progress_circle.h"
#include "app/ui/widgets/read_failure.h"

#include <QApplication>
#include <QCoroFuture>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

namespace ui {

namespace {

const QString itemMissingText = QStringLiteral("This item no longer exists.");
const QString photoFailedText = QStringLiteral("The photo could not be added. Please try again.");
const QString mergeFailedText = QStringLiteral("The lots could not be merged. Please try again.");
const QString cleaningFailedText = QStringLiteral("The cleaning could not be saved. Please try again.");
constexpr int photoMaxWidth = 2560;

// Kinds are matched by id, not by address.
bool kindIn(const models::KindList& kinds, const models::ItemKind& kind)
{
    return std::any_of(kinds.begin(), kinds.end(), [&](const models::TableItemKind* k) { return k->id() == kind.id(); });
}

} // namespace

// Builds the fixed frame once, then starts the queries this kind needs, and ends with rebuild() so
// that a body stands before the first result arrives. A kind without photos, links or cleanings
// gets no query for them, which is why shownNow() tests those pointers before reading.
ItemDetailScreen::ItemDetailScreen(AppState& state, const models::TableItemKind& kind, QString id, QWidget* parent)
    : Page(parent), state_(state), kind_(kind), id_(std::move(id))
{
    setObjectName(QStringLiteral("item-detail"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    appBar_ = new AppBar(QString());
    editButton_ = textButton(QStringLiteral("Edit"));
    editButton_->setObjectName(QStringLiteral("edit-item"));
    editButton_->setToolTip(QStringLiteral("Edit"));
    editButton_->setIcon(makeIcon(Icon::edit, currentTheme().scheme.primary));
    appBar_->layout()->addWidget(editButton_);
    menu_ = new ActionsMenuButton(QStringLiteral("Actions"));
    appBar_->layout()->addWidget(menu_);
    layout->addWidget(appBar_);
    sendBackToNavigator(appBar_, this);
    connect(editButton_, &QPushButton::clicked, this, [this] { runDetached(edit()); });

    scroll_ = new QScrollArea;
    scroll_->setWidgetResizable(true);
    scroll_->setFrameShape(QFrame::NoFrame);
    scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The page's controls are the stops; the page scrolls to the one that has the keyboard, and
    // takes the keys they leave alone (Page Down) as they reach it.
    scroll_->setFocusPolicy(Qt::NoFocus);
    // The scroll area keeps one widget for the life of the page and each redraw puts a new body
    // into it, so the page stays where the user scrolled it, also across redraws while covered.
    auto* holder = new QWidget;
    bodySlot_ = new QVBoxLayout(holder);
    bodySlot_->setContentsMargins(0, 0, 0, 0);
    scroll_->setWidget(holder);
    layout->addWidget(scroll_, 1);
    pageLayout_ = layout;
    // Only ammo pages get the listener, so applyAdjustMode() tests the pointer before it switches
    // the listener on or off along with the panel.
    if (kind_.id() == models::ammoKind().id())
        tapAway_ = new TapAwayListener(scroll_, [this] { setAdjustMode(std::nullopt); }, this);

    followTimer_.setSingleShot(true);
    followTimer_.setInterval(0);
    connect(&followTimer_, &QTimer::timeout, this, &ItemDetailScreen::follow);

    data::AppDatabase& db = *state_.db();
    const data::SyncRepository repo = kind_.repo(db);
    row_ = repo.watchOne(id_, this);
    connect(row_.get(), &data::LiveQueryBase::updated, this, [this] {
        // A delivery takes an earlier read failure back; follow() then finds readFailed changed
        // and rebuilds the body.
        readFailed_ = false;
        followSoon();
    });
    whenReadFails(row_.get(), this, QStringLiteral("reading an item"), [this] {
        readFailed_ = true;
        followSoon();
    });
    if (kind_.hasPhotos()) {
        photos_ = state_.photos()->watchFor(kind_.id(), id_, this);
        connect(photos_.get(), &data::LiveQueryBase::updated, this, [this] { followSoon(); });
        whenReadFails(photos_.get(), this, QStringLiteral("reading an item's photos"));
    }
    if (kindIn(models::linkTargetKinds(), kind_)) {
        // The query function captures copies of both ids rather than the page, so it can run
        // through the worker without touching the page's members.
        const QString kindId = kind_.id();
        const QString itemId = id_;
        // The active accessories of this item, kept with it first.
        linked_ = std::make_unique<data::LiveQuery<data::RecordList>>(
            db.worker(), QSet<QString>{models::accessoryKind().table(db).sqlName()},
            [repo = models::accessoryKind().repo(db), kindId, itemId](data::Connection& connection) {
                data::RecordList out;
                for (data::Record& record : repo.getAllOn(connection)) {
                    // A link is stored as a type and an id, and both have to match. The filter
                    // runs over the whole accessory table, whose name is given above as the one
                    // the query depends on.
                    if (data::isActiveRow(record) && record.value(QStringLiteral("linkedItemType")).toString() == kindId &&
                        record.value(QStringLiteral("linkedItemId")).toString() == itemId)
                        out.push_back(std::move(record));
                }
                return services::sortLinked(std::move(out));
            },
            this);
        connect(linked_.get(), &data::LiveQueryBase::updated, this, [this] { followSoon(); });
        whenReadFails(linked_.get(), this, QStringLiteral("reading an item's accessories"));
    }
    if (kind_.tracksCleaning()) {
        history_ = state_.cleaning().watchHistory(kind_.id(), id_, this);
        connect(history_.get(), &data::LiveQueryBase::updated, this, [this] { followSoon(); });
        whenReadFails(history_.get(), this, QStringLiteral("reading an item's cleanings"));
    }
    if (kindIn(services::trustKinds(), kind_)) {
        trusts_ = state_.trusts().watchAll(this);
        connect(trusts_.get(), &data::LiveQueryBase::updated, this, [this] {
            // The names are renewed before the redraw is asked for, because displayed() passes
            // them to withTrustName: new names reach follow() as a changed record, not as a change
            // of their own.
            trustNames_ = services::trustNames(trusts_->value().value_or(data::RecordList{}));
            followSoon();
        });
        whenReadFails(trusts_.get(), this, QStringLiteral("reading the trusts"));
    }
    // The application's state says when a notice is dismissed or the theme changes, and after
    // every write that changes the number of items.
    connect(&state_, &AppState::changed, this, &ItemDetailScreen::followSoon);
    rebuild();
}

ItemDetailScreen::~ItemDetailScreen() = default;

bool ItemDetailScreen::isLoaded() const
{
    return shown_.loaded;
}

// The outer optional is empty until the first read is delivered, the inner one when that read
// found no row. Both give nothing here; code that has to tell them apart asks row_->value()
// itself, as missingBody() does.
std::optional<data::Record> ItemDetailScreen::displayed() const
{
    const std::optional<std::optional<data::Record>>& delivered = row_->value();
    if (!delivered || !*delivered)
        return std::nullopt;
    return services::withTrustName(**delivered, trustNames_);
}

// Gathers what the page is drawn from into one value that follow() can compare. A query that is
// absent or has not delivered yet leaves its list at the default. State that is not in here, such
// as busy_ or markingCleaned_, goes unnoticed by follow(), so whoever changes it has to redraw.
ItemDetailScreen::Shown ItemDetailScreen::shownNow() const
{
    Shown now;
    now.loaded = row_->value().has_value();
    now.readFailed = readFailed_;
    now.record = displayed();
    now.lostNoticeDismissed = state_.isNoticeDismissed(QStringLiteral("lost_") + id_);
    now.darkTheme = currentTheme().brightness == Brightness::dark;
    if (photos_ && photos_->value())
        now.photos = *photos_->value();
    if (linked_ && linked_->value())
        now.linked = *linked_->value();
    if (history_ && history_->value())
        now.history = *history_->value();
    return now;
}

// A timer already running is left alone: an update of the row and one of the photos in the same
// turn end in a single follow().
void ItemDetailScreen::followSoon()
{
    if (!followTimer_.isActive())
        followTimer_.start();
}

void ItemDetailScreen::follow()
{
    const Shown now = shownNow();
    // These changes swap the whole body or its colours, so single sections would not do. For
    // example, the first delivery turns loaded from false to true and the waiting circle gives way
    // to the item. rebuild() takes its own snapshot, so nothing is left to compare after it.
    if (now.loaded != shown_.loaded || now.readFailed != shown_.readFailed ||
        now.record.has_value() != shown_.record.has_value() ||
        now.lostNoticeDismissed != shown_.lostNoticeDismissed || now.darkTheme != shown_.darkTheme) {
        rebuild();
        return;
    }
    if (now.record != shown_.record) {
        // Stored before drawing, since showRecord() reads shown_.record. The dereference there
        // holds: past the check above both snapshots have a record or both lack one, and two that
        // lack one are equal and don't get here.
        shown_.record = now.record;
        showRecord();
    }
    if (now.photos != shown_.photos) {
        shown_.photos = now.photos;
        refreshPhotoStrip();
    }
    if (now.linked != shown_.linked) {
        shown_.linked = now.linked;
        // A linked section stands only in a body built for a record, as rebuild() clears the
        // pointer and missingBody() makes no section, so now.record has a value here.
        if (linkedSection_)
            replaceSection(linkedSection_, linkedSection(data::isArchivedRow(*now.record)));
    }
    if (now.history != shown_.history) {
        shown_.history = now.history;
        refreshCleaningSection();
    }
}

// Puts a fresh section in the old one's place and takes ownership of it. If the old one is gone or
// sits in no layout, there is no place to take: the fresh one is deleted and the pointer cleared,
// so later refreshes skip the section until a body sets it again.
void ItemDetailScreen::replaceSection(QPointer<QWidget>& section, QWidget* fresh)
{
    QWidget* old = section;
    section = fresh;
    if (!old || !old->parentWidget() || !old->parentWidget()->layout()) {
        delete fresh;
        section.clear();
        return;
    }
    takeDetailBodyPlace(fresh, old);
    QLayout* column = old->parentWidget()->layout();
    // replaceWidget hands back the layout item of the old widget, which the caller has to delete;
    // the old widget itself lives on until it is discarded below.
    delete column->replaceWidget(old, fresh);
    fresh->show();
    // Comes after show(), as a hidden control can't take the keyboard, and before the old section
    // is discarded, while its control still has it.
    keepKeyboardOnItsControl({old}, {fresh});
    // The old section may hold the button whose click led here: it goes once that event is done.
    discard(old);
    keepColumnTabOrder(column);
}

void ItemDetailScreen::refreshPhotoStrip()
{
    if (photoStrip_)
        replaceSection(photoStrip_, photoStrip());
}

// Does nothing when the body has no such section, so markCleaned() and undoCleaned() can call it
// whatever the page shows.
void ItemDetailScreen::refreshCleaningSection()
{
    if (cleaningSection_)
        replaceSection(cleaningSection_, cleaningSection());
}

// Draws the whole body anew from a fresh snapshot. The new body is built before the old one is
// discarded, and widgets that live on are moved out of the old one first.
void ItemDetailScreen::rebuild()
{
    // The snapshot taken next already covers what a pending follow() would have found.
    followTimer_.stop();
    shown_ = shownNow();
    ++bodyBuilds_;
    // These point into the body that is about to go; cleared, they can't lead a later refresh to a
    // section of the old body.
    photoStrip_.clear();
    linkedSection_.clear();
    cleaningSection_.clear();
    // The keyboard stays on the control of the same name in the new body.
    QString focusedName;
    // Only a control inside the scrolled body counts. One in the bar or in the adjust panel
    // outlives the redraw and simply keeps the keyboard.
    if (QWidget* focused = QApplication::focusWidget(); focused && scroll_->widget() && scroll_->widget()->isAncestorOf(focused))
        focusedName = focused->objectName();
    const std::optional<data::Record>& record = shown_.record;
    appBar_->setTitle(record ? kind_.titleOf(*record) : QString());
    editButton_->setVisible(record.has_value());
    menu_->setVisible(record.has_value());
    refreshMenu(record);

    // An open panel follows the lot's new values. When the item is gone it is closed through
    // setAdjustMode(), which acts on a later turn and so doesn't start a second rebuild inside
    // this one.
    if (adjustPanel_ && record)
        adjustPanel_->setLot(*record);
    else if (adjustPanel_)
        setAdjustMode(std::nullopt);

    // The banner, the merge card, the round log and the documents card keep what the user chose
    // across redraws: they wait on the page, hidden, until the new body takes them.
    std::vector<QPointer<QWidget>> waiting;
    for (QWidget* kept : {static_cast<QWidget*>(banner_), static_cast<QWidget*>(mergeCard_),
                          static_cast<QWidget*>(documents_), static_cast<QWidget*>(roundLog_)}) {
        if (kept) {
            kept->hide();
            // The new parent takes the widget out of the old body, which would otherwise carry it
            // along when it is discarded.
            kept->setParent(this);
            waiting.emplace_back(kept);
        }
    }
    bodyColumn_ = nullptr;
    QWidget* body = record ? buildBody(*record) : missingBody();
    // A widget still parented to the page was not taken up by the new body and stays hidden, ready
    // for a later one.
    for (const QPointer<QWidget>& kept : waiting)
        if (kept && kept->parentWidget() && kept->parentWidget() != this)
            kept->show();
    // The old body may hold the button whose click led here: it goes once that event is done.
    discardContents(bodySlot_);
    bodySlot_->addWidget(body);
    // Shown now, not on a later turn: a body still hidden when the layout runs would take no
    // room, and the scroll position would be cut to the top.
    body->show();
    if (!focusedName.isEmpty())
        if (auto* again = body->findChild<QWidget*>(focusedName))
            again->setFocus();
}

// The lighter redraw, for a record that changed but is still there: entries that look the same
// keep their widgets. It needs shown_.record to be set and bodyColumn_ to belong to a body built
// for a record, which follow() ensures by sending a record's coming or going to rebuild().
void ItemDetailScreen::showRecord()
{
    ++bodyBuilds_;
    const data::Record& record = *shown_.record;
    appBar_->setTitle(kind_.titleOf(record));
    refreshMenu(shown_.record);
    if (adjustPanel_)
        adjustPanel_->setLot(record);
    layOutDetailBody(bodyColumn_, bodyEntries(record));
}

QWidget* ItemDetailScreen::missingBody() const
{
    auto* body = new QWidget;
    auto* column = new QVBoxLayout(body);
    // While busy_ is set, the circle wins over both the failure and the missing text: a delete or
    // merge under way can take the row away before the page is left, and the user should not be
    // told in between that the item is missing.
    if (readFailed_ && !busy_) {
        column->addWidget(readFailedLabel(unreadableSentence));
        return body;
    }
    if (!row_->value() || busy_) {
        column->addWidget(new ProgressCircle(40, 4), 0, Qt::AlignCenter);
        return body;
    }
    auto* text = new QLabel(itemMissingText);
    text->setObjectName(QStringLiteral("item-missing"));
    text->setAlignment(Qt::AlignCenter);
    column->addWidget(text, 0, Qt::AlignCenter);
    return body;
}

// Makes the list anew from the record and from busy_ and markingCleaned_, which decide whether
// some entries can be pressed; after a change of those flags it has to run again.
void ItemDetailScreen::refreshMenu(const std::optional<data::Record>& record)
{
    if (!record) {
        menu_->setActions({});
        return;
    }
    const bool archived = data::isArchivedRow(*record);
    const bool isAmmo = kind_.id() == models::ammoKind().id();
    // Turns a member coroutine into a menu callback. The task is created when the entry is
    // pressed, not while the menu is filled.
    auto run = [this](QCoro::Task<> (ItemDetailScreen::*action)()) {
        return [this, action] { runDetached((this->*action)()); };
    };
    std::vector<MenuAction> entries;
    if (archived)
        entries.push_back({"item-restore", Icon::unarchive, "Restore to collection", run(&ItemDetailScreen::restore)});
    else
        entries.push_back({"item-archive", Icon::archive, "Archive (sold, traded, stolen…)", run(&ItemDetailScreen::archive)});
    if (kind_.tracksCleaning() && !archived)
        entries.push_back({"item-clean", Icon::check, "Mark cleaned today", run(&ItemDetailScreen::markCleaned),
                           !markingCleaned_});
    if (kind_.id() == models::accessoryKind().id())
        entries.push_back({"item-duplicate", Icon::contentCopy, "Duplicate", run(&ItemDetailScreen::duplicate)});
    if (isAmmo && !archived)
        entries.push_back({"item-merge-into", Icon::mergeType, "Merge into…",
                           [this] {
                               // The merge card and the delete confirmation exclude each other:
                               // asking for one takes the other away before the redraw.
                               showMergeCard_ = true;
                               confirmingDelete_ = false;
                               rebuild();
                           },
                           !busy_});
    if (kind_.hasPhotos())
        // Pressable while pictures are added, as the strip's tile is: each press adds its own.
        entries.push_back({"item-photo", Icon::addAPhoto, "Add photo", run(&ItemDetailScreen::addPhotos)});
    if (kind_.id() == models::firearmKind().id())
        entries.push_back({"item-bill-of-sale", Icon::receipt, "Bill of Sale",
                           [this, row = *record] { runDetached(openBillOfSale(this, PickedItem{&kind_, row})); }});
    entries.push_back({"item-delete", Icon::deleteForever, "Delete…",
                       [this] {
                           confirmingDelete_ = true;
                           showMergeCard_ = false;
                           rebuild();
                       },
                       !busy_, true});
    menu_->setActions(std::move(entries));
}

// Rebuilds at once because busy_ is not part of the compared snapshot, yet both the menu and
// missingBody() depend on it.
void ItemDetailScreen::setBusy(bool busy)
{
    busy_ = busy;
    rebuild();
}

AmmoAdjustPanel* ItemDetailScreen::adjustPanel() const
{
    return adjustPanel_;
}

// Notes the wanted mode and applies it on a later turn, so the last wish of a turn counts. If a
// tap asks to close and a button then asks for another mode in the same turn, the panel stays open
// and just changes its mode.
void ItemDetailScreen::setAdjustMode(std::optional<AmmoAdjustMode> mode)
{
    adjustMode_ = mode;
    if (adjustPending_)
        return;
    adjustPending_ = true;
    QTimer::singleShot(0, this, &ItemDetailScreen::applyAdjustMode);
}

void ItemDetailScreen::applyAdjustMode()
{
    adjustPending_ = false;
    const std::optional<data::Record> record = displayed();
    // Without a record the wish is dropped, so the branch that opens a panel below can rely on
    // having one.
    if (!record)
        adjustMode_.reset();
    // Worked out before the branches, because the last of them clears adjustPanel_.
    const bool closing = !adjustMode_ && adjustPanel_;
    if (adjustMode_ && adjustPanel_) {
        adjustPanel_->setMode(*adjustMode_);
    } else if (adjustMode_) {
        adjustPanel_ = new AmmoAdjustPanel(state_.db(), *record, *adjustMode_,
                                           capitalized(models::ammoUnit(*record)) + QStringLiteral(" on hand"));
        pageLayout_->addWidget(adjustPanel_);
        connect(adjustPanel_, &AmmoAdjustPanel::closeRequested, this, [this] { setAdjustMode(std::nullopt); });
        adjustPanel_->setFocus();
    } else if (adjustPanel_) {
        // Hidden at once, as deleteLater() frees it only later. Clearing the pointer keeps the
        // rebuild below from handing a lot to a panel on its way out.
        adjustPanel_->hide();
        adjustPanel_->deleteLater();
        adjustPanel_.clear();
    }
    if (tapAway_)
        tapAway_->setEnabled(adjustMode_.has_value());
    // Has to come before the count is looked up: one found earlier would belong to the old body
    // and be discarded with it.
    rebuild();
    // Back where the change began, so the keyboard goes on from the count.
    if (closing)
        if (auto* count = scroll_->widget()->findChild<QWidget*>(QStringLiteral("ammo-count-") + id_)) {
            count->setFocus();        }
}

// The page is made only once a navigator is found to take it; outside one, nothing happens.
void ItemDetailScreen::openPage(const models::TableItemKind& kind, const QString& id)
{
    if (Navigator* navigator = Navigator::of(this))
        navigator->push(new ItemDetailScreen(state_, kind, id));
}

QCoro::Task<> ItemDetailScreen::deleteItem()
{
    if (busy_)
        co_return;
    QPointer<ItemDetailScreen> self = this;
    confirmingDelete_ = false;
    setBusy(true);
    // What the deletion needs is held in locals before the first wait, so that it runs to its end
    // even if the page is closed meanwhile.
    const models::TableItemKind& kind = kind_;
    const QString id = id_;
    data::AppDatabase& db = *state_.db();
    data::PhotoRepository* photos = state_.photos();
    data::DocumentRepository* documents = state_.documents();
    std::exception_ptr failure;
    try {
        co_await kind.repo(db).softDelete(id);
        co_await photos->deleteAllFor(kind.id(), id);
        co_await documents->deleteAllFor(kind.id(), id);
    } catch (...) {
        failure = std::current_exception();
    }
    // With the page gone, a failure is still reported, just without a widget to report it on.
    if (!self) {
        if (failure)
            reportActionFailure(nullptr, failure);
        co_return;
    }
    if (failure) {
        self->setBusy(false);
        reportActionFailure(self, failure);
        co_return;
    }
    // Pops only while this page is on top; otherwise the pop would close a page opened over it.
    // busy_ stays set after success, so the body keeps the circle until the page goes.
    if (Navigator* navigator = Navigator::of(self); navigator && navigator->currentPage() == self)
        navigator->pop();
}

QCoro::Task<> ItemDetailScreen::archive()
{
    const std::optional<data::Record> record = displayed();
    if (!record)
        co_return;
    QPointer<ItemDetailScreen> self = this;
    AppState* state = &state_;
    const models::TableItemKind& kind = kind_;
    const QString id = id_;
    const bool hasNotes = kind.hasField(QStringLiteral("dispositionNotes"));
    const std::optional<ArchiveChoice> choice = co_await showArchiveSheet(this, hasNotes, kind.titleOf(*record));
    if (!choice || !self)
        co_return;
    // Left empty when the sheet brought no details. Otherwise the details go on a new line below
    // the notes already there: "Box kept" and "Paid cash" become two lines, while blank notes are
    // replaced by the details alone.
    std::optional<QString> notes;
    if (choice->details) {
        const QString existing = record->value(QStringLiteral("dispositionNotes")).toString().trimmed();
        notes = existing.isEmpty() ? *choice->details : existing + u'\n' + *choice->details;
    }
    services::UndoSnapshot snapshot;
    const QStringList ids{id};
    try {
        snapshot = co_await state->actions().archive(kind, ids, choice->reason, notes);
    } catch (...) {
        reportActionFailure(self, std::current_exception());
        co_return;
    }
    if (!self)
        co_return;
    // Kept for undoArchive() as well, while the snack below carries a copy of its own.
    self->archiveUndo_ = snapshot;
    self->rebuild();
    showSnack(self, QStringLiteral("Archived"), QStringLiteral("Undo"), [self, state, snapshot] {
        if (self) {
            self->archiveUndo_.reset();
            self->rebuild();
        }
        // The coroutine gets its values as parameters, not captures: the lambda is a temporary
        // that is gone once the call returns, while parameters live in the coroutine's frame until
        // it ends. The state is passed apart from the page, so the undo also works after the page
        // was closed.
        runDetached([](QPointer<ItemDetailScreen> page, AppState* at, services::UndoSnapshot taken) -> QCoro::Task<> {
            try {
                co_await at->actions().undo(taken);
            } catch (...) {
                reportActionFailure(page, std::current_exception());
            }
        }(self, state, snapshot));
    });
}

QCoro::Task<> ItemDetailScreen::undoArchive()
{
    if (!archiveUndo_)
        co_return;
    const services::UndoSnapshot snapshot = *archiveUndo_;
    // Withdrawn before the wait, so a second press finds nothing to undo; the snapshot was copied
    // out just before.
    archiveUndo_.reset();
    rebuild();
    QPointer<ItemDetailScreen> self = this;
    try {
        co_await state_.actions().undo(snapshot);
    } catch (...) {
        reportActionFailure(self, std::current_exception());
    }
}

QCoro::Task<> ItemDetailScreen::restore()
{
    // A restored item has no archiving left to take back, so the offer to undo goes first.
    archiveUndo_.reset();
    QPointer<ItemDetailScreen> self = this;
    const QStringList ids{id_};
    try {
        co_await state_.actions().restore(kind_, ids);
    } catch (...) {
        reportActionFailure(self, std::current_exception());
    }
}

// A missing reason is passed on as an empty string. The page is not redrawn here; it follows when
// the row's query reports the change.
QCoro::Task<> ItemDetailScreen::saveReason(std::optional<QString> reason)
{
    QPointer<ItemDetailScreen> self = this;
    const QStringList ids{id_};
    try {
        co_await state_.actions().setReason(kind_, ids, reason.value_or(QString()));
    } catch (...) {
        reportActionFailure(self, std::current_exception());
    }
}

// Guarded by its own flag instead of busy_, so the body stays as it is. The flag is not in the
// compared snapshot, hence the menu and the section are refreshed by hand both when it is set and
// when it is cleared. After a failure cleanedUndo_ keeps what it held before.
QCoro::Task<> ItemDetailScreen::markCleaned()
{
    if (markingCleaned_)
        co_return;
    QPointer<ItemDetailScreen> self = this;
    markingCleaned_ = true;
    refreshMenu(displayed());
    refreshCleaningSection();
    try {
        const services::MarkCleanedResult result = co_await state_.cleaning().markCleaned(kind_, id_);
        if (self)
            self->cleanedUndo_ = result;
    } catch (...) {
        reportActionFailure(self, std::current_exception(), cleaningFailedText);
    }
    if (!self)
        co_return;
    self->markingCleaned_ = false;
    self->refreshMenu(self->displayed());
    self->refreshCleaningSection();
}

QCoro::Task<> ItemDetailScreen::undoCleaned()
{
    if (!cleanedUndo_)
        co_return;
    const services::MarkCleanedResult result = *cleanedUndo_;
    cleanedUndo_.reset();
    // The undo offer is no part of the compared snapshot either, so the section is redrawn here
    // without waiting for the history to change.
    refreshCleaningSection();
    QPointer<ItemDetailScreen> self = this;
    try {
        co_await state_.cleaning().undo(result);
    } catch (...) {
        reportActionFailure(self, std::current_exception());
    }
}

QCoro::Task<> ItemDetailScreen::setFavorite(bool value)
{
    QPointer<ItemDetailScreen> self = this;
    // Carries just the id and the one changed field, not the displayed record, which may hold a
    // trust's name merged in for show.
    const data::Record change{{QStringLiteral("id"), id_}, {QStringLiteral("favorite"), value}};
    try {
        co_await kind_.repo(*state_.db()).save(change);
    } catch (...) {
        reportActionFailure(self, std::current_exception());
    }
}

// Uses the same key that shownNow() asks for, so the id "a1" gives "lost_a1" in both places. The
// banner goes when the state's change signal leads follow() to find the notice dismissed.
QCoro::Task<> ItemDetailScreen::dismissLostBanner()
{
    QPointer<ItemDetailScreen> self = this;
    try {
        co_await state_.dismissNotice(QStringLiteral("lost_") + id_);
    } catch (...) {
        reportActionFailure(self, std::current_exception());
    }
}

QCoro::Task<> ItemDetailScreen::addPhotos()
{
    QPointer<ItemDetailScreen> self = this;
    AppState* state = &state_;
    const QString kindId = kind_.id();
    const QString id = id_;

    auto* sheet = new QWidget;
    sheet->setObjectName(QStringLiteral("photo-source-sheet"));
    auto* column = new QVBoxLayout(sheet);
    QPushButton* choose = textButton(QStringLiteral("Choose picture files"));
    choose->setObjectName(QStringLiteral("photo-source-gallery"));
    column->addWidget(choose);
    connect(choose, &QPushButton::clicked, sheet, [sheet] {
        if (ModalPanel* panel = ModalPanel::of(sheet))
            panel->close(QStringLiteral("gallery"));
    });
    choose->setFocus();
    const QVariant source = co_await showBottomSheet(this, sheet);
    // Any other way of closing the sheet gives a value that isn't "gallery" and ends the action
    // before anything is counted.
    if (!self || source.toString() != QStringLiteral("gallery"))
        co_return;

    // A count, not a flag, because runs may overlap: with two of them it goes 1, 2, 1, 0, and the
    // first to finish doesn't end the other's mark. Each way out below brings it down again as
    // long as the page is there.
    ++self->photosBeingAdded_;
    self->refreshPhotoStrip();
    try {
        const QList<PickedMediaFile> picked = co_await state->withoutAutoLock<QList<PickedMediaFile>>(
            [] { return pickGalleryPictures(photoMaxWidth); });
        // Stored one after another through locals, so adding goes on if the page is closed. The
        // first failure ends the loop; pictures added before it stay.
        for (const PickedMediaFile& file : picked)
            co_await state->photos()->addFromFile(kindId, id, file.path);
    } catch (const media::PhotoPrivacyException& refused) {
        // A refusal brings its own sentence, shown in place of the general one.
        reportActionFailure(self, std::current_exception(), refused.sentence());
    } catch (...) {
        reportActionFailure(self, std::current_exception(), photoFailedText);
    }
    if (!self)
        co_return;
    --self->photosBeingAdded_;
    self->refreshPhotoStrip();
}

// Touches nothing of the page after the wait, so unlike most other actions it holds no QPointer;
// the same goes for duplicate() and addAccessory().
QCoro::Task<> ItemDetailScreen::edit()
{
    const std::optional<data::Record> record = displayed();
    Navigator* navigator = Navigator::of(this);
    if (!record || !navigator)
        co_return;
    co_await navigator->push(new ItemFormScreen(state_, kind_, {}, std::nullopt, *record));
}

QCoro::Task<> ItemDetailScreen::duplicate()
{
    const std::optional<data::Record> record = displayed();
    if (!record)
        co_return;
    NewItemOptions options;
    options.prefill = services::duplicateValues(models::accessoryKind(), *record);
    co_await openNewItemForm(this, models::accessoryKind(), std::move(options));
}

QCoro::Task<> ItemDetailScreen::addAccessory()
{
    NewItemOptions options;
    // These are the two fields the linked_ query filters on, so an active accessory saved with
    // them turns up in this page's list by itself.
    options.prefill = data::Record{{QStringLiteral("linkedItemType"), kind_.id()}, {QStringLiteral("linkedItemId"), id_}};
    co_await openNewItemForm(this, models::accessoryKind(), std::move(options));
}

// Merges this lot into the target and then puts the target's page in place of this one. Success
// leaves busy_ set, as the page is about to go; a failure clears it.
QCoro::Task<> ItemDetailScreen::mergeInto(data::Record target)
{
    if (busy_)
        co_return;
    QPointer<ItemDetailScreen> self = this;
    QPointer<SnackHost> messenger = messengerOf(this);
    QPointer<Navigator> navigator = Navigator::of(this);
    AppState* state = &state_;
    // Held by value and passed on to the undo, which may be pressed long after this page is gone.
    const data::SharedDatabase db = state_.db();
    const QString sourceId = id_;
    const QString targetId = target.value(QStringLiteral("id")).toString();
    showMergeCard_ = false;
    setBusy(true);
    services::LotMergeUndo undo;
    try {
        QCoro::Task<services::LotMergeUndo> merging = services::mergeLotInto(db, sourceId, targetId);
        undo = co_await std::move(merging);
    } catch (...) {
        reportActionFailure(self, std::current_exception(), mergeFailedText);
        if (self)
            self->setBusy(false);
        co_return;
    }
    // The lots are merged by now. If the user has moved on to another page, that page is left
    // alone and no undo is offered.
    if (!self || !navigator || navigator->currentPage() != self)
        co_return;
    // Popping before pushing makes the target's page take this one's place, so Back doesn't lead
    // to the merged lot. From here on only locals are used, as the pop may end this page.
    navigator->pop();
    navigator->push(new ItemDetailScreen(*state, models::ammoKind(), targetId));
    // Waits a turn so that the snack comes after the change of pages. With the host as context,
    // the call is dropped if the host is destroyed first.
    QTimer::singleShot(0, messenger, [messenger, undo, db] {
        showSnackOn(messenger, undo.message(), QStringLiteral("Undo"), [messenger, undo, db] {
            // Values go in as parameters for the same reason as in archive(): captures would not
            // outlive the temporary lambda.
            runDetached([](QPointer<SnackHost> at, data::SharedDatabase database,
                           services::LotMergeUndo taken) -> QCoro::Task<> {
                try {
                    QCoro::Task<> undoing = services::undoLotMerge(database, taken);
                    co_await std::move(undoing);
                } catch (...) {
                    reportActionFailure(at, std::current_exception());
                }
            }(messenger, db, undo));
        });
    });
}

} // namespace ui

#include "moc_item_detail_screen.cpp"
