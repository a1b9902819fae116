/*
 * Creates a trust or edits an existing one. The constructor builds the whole form hidden and
 * starts load(), which fills it and sets loaded_; before that, edits are not counted and Save is
 * disabled. The visible state follows from id_, loaded_, saving_ and the trustee rows, so methods
 * change those and then call showState(). An empty id_ means a new trust; a successful save() sets
 * it, and the page then either stays open for documents or closes with the id as its result.
 * dirty_ decides whether mayLeave() asks first.
 */
#include "app/ui/screens/trusts/trust_edit_screen.h"

#include "app/app_state.h"
#include "app/diagnostics.h"
#include "app/models/item_kind.h"
#include "app/services/trust_store.h"
#include "app/ui/action_failure.h"
#include "app/ui/format.h"
#include "app/ui/kit/buttons.h"
#include "app/ui/kit/centred_column.h"
#include "app/ui/kit/icons.h"
#include "app/ui/kit/question_dialog.h"
#include "app/ui/kit/snack.h"
#include "app/ui/kit/theme.h"
#include "app/ui/screens/items/item_detail_screen.h"
#include "app/ui/shell/back_request.h"
#include "app/ui/widgets/app_bar.h"
#include "app/ui/widgets/date_field.h"
#include "app/ui/widgets/documents_section.h"
#include "app/ui/widgets/item_rows_model.h"
#include "app/ui/widgets/list_tile.h"
#include "app/ui/widgets/read_failure.h"
#include "app/ui/widgets/rows_view.h"
#include "app/ui/widgets/tile_delegate.h"
#include "app/util/taken_result.h"

#include <QCoroFuture>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QTimer>
#include <QPlainTextEdit>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace ui {

namespace {

constexpr int columnWidth = 640;

QLabel* fieldLabel(const QString& text, QWidget* buddy)
{
    auto* label = new QLabel(text);
    // The buddy link also gives accessibility tools a name for the field.
    label->setBuddy(buddy);
    setTextStyle(label, TextStyle::bodyMedium);
    return label;
}

} // namespace

TrustEditScreen::TrustEditScreen(AppState& state, std::optional<QString> trustId, bool returnId, QWidget* parent)
    : Page(parent), state_(state), id_(std::move(trustId)), returnId_(returnId)
{
    setObjectName(QStringLiteral("trust-edit-screen"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    bar_ = new AppBar(QString(), this);
    delete_ = bar_->addAction(makeIcon(Icon::close, currentTheme().scheme.onSurface), QStringLiteral("Delete trust"),
                              QStringLiteral("delete-trust"));
    delete_->setIcon(QIcon());
    delete_->setText(QStringLiteral("Delete"));
    delete_->setToolButtonStyle(Qt::ToolButtonTextOnly);
    save_ = textButton(QStringLiteral("Save"));
    save_->setObjectName(QStringLiteral("save-trust"));
    bar_->layout()->addWidget(save_);
    layout->addWidget(bar_);
    sendBackToNavigator(bar_, this);
    connect(save_, &QPushButton::clicked, this, [this] { runDetached(save()); });
    connect(delete_, &QToolButton::clicked, this, [this] { runDetached(remove()); });

    progress_ = new QProgressBar;
    // An empty range turns the bar into a busy indicator, since loading has no measurable
    // progress.
    progress_->setRange(0, 0);
    progress_->setTextVisible(false);
    progress_->setMaximumHeight(4);
    layout->addWidget(progress_);
    auto* body = new QWidget;
    layout->addWidget(body, 1);
    QVBoxLayout* column = centredColumn(body, columnWidth, false);
    // Kept so that load() can put a failure message above the hidden form.
    column_ = column;
    column->setSpacing(8);
    form_ = new QWidget;
    form_->hide();
    auto* form = new QVBoxLayout(form_);
    form->setContentsMargins(0, 0, 0, 0);
    form->setSpacing(8);
    column->addWidget(form_);
    column->addStretch(1);

    name_ = new QLineEdit;
    name_->setObjectName(QStringLiteral("trust-name"));
    name_->setPlaceholderText(QStringLiteral("As written on the trust"));
    form->addWidget(fieldLabel(QStringLiteral("Exact trust name *"), name_));
    form->addWidget(name_);
    nameError_ = new QLabel;
    nameError_->setProperty("role", QStringLiteral("error"));
    nameError_->hide();
    form->addWidget(nameError_);
    date_ = new DateTextField(QStringLiteral("Trust date"), std::nullopt);
    date_->setObjectName(QStringLiteral("trust-date"));
    form->addWidget(date_);
    form->addWidget(listHeading(QStringLiteral("Trustees / responsible persons")));
    trusteeRows_ = new QVBoxLayout;
    form->addLayout(trusteeRows_);
    addName_ = textButton(QStringLiteral("Add a name"));
    addName_->setObjectName(QStringLiteral("add-trustee"));
    form->addWidget(addName_, 0, Qt::AlignLeft);
    notes_ = new QPlainTextEdit;
    notes_->setObjectName(QStringLiteral("trust-notes"));
    // Tab moves on to the next field; otherwise it would insert a tab and hold the keyboard here.
    notes_->setTabChangesFocus(true);
    // Room for two to six lines plus 24 pixels: with a line spacing of 20 the box is between 64
    // and 144 high.
    notes_->setMinimumHeight(notes_->fontMetrics().lineSpacing() * 2 + 24);
    notes_->setMaximumHeight(notes_->fontMetrics().lineSpacing() * 6 + 24);
    form->addWidget(fieldLabel(QStringLiteral("Notes"), notes_));
    form->addWidget(notes_);
    afterSaving_ = new QLabel(QStringLiteral("After saving you can attach the trust document."));
    afterSaving_->setProperty("role", QStringLiteral("muted"));
    form->addWidget(afterSaving_);
    // A saved trust's documents: the section is made once the trust has an id.
    documentsSlot_ = new QVBoxLayout;
    form->addLayout(documentsSlot_);
    registered_ = new QWidget;
    registeredColumn_ = new QVBoxLayout(registered_);
    registeredColumn_->setContentsMargins(0, 0, 0, 0);
    registeredColumn_->addWidget(listDivider());
    registeredColumn_->addWidget(listHeading(QStringLiteral("Registered to this trust")));
    noItems_ = new QLabel(QStringLiteral("None yet. Set \"Registered to\" to Trust on a firearm or suppressor."));
    noItems_->setWordWrap(true);
    noItems_->setProperty("role", QStringLiteral("muted"));
    noItems_->hide();
    registeredColumn_->addWidget(noItems_);
    items_ = new ItemRowsModel({.keyPrefix = QStringLiteral("trust-item-"), .kindIcon = true, .chevron = true}, this);
    itemsView_ = new RowsView;
    itemsView_->setObjectName(QStringLiteral("trust-items"));
    itemsView_->setModel(items_);
    auto* rows = new TileDelegate(itemsView_);
    // An archived item's line under its title: every row keeps room for it, and all are as high.
    rows->setRoomForSubtitle(true);
    itemsView_->setItemDelegate(rows);
    // The view measures one row and uses its height for the others, which is right only while the
    // delegate keeps all rows equally high.
    itemsView_->setUniformItemSizes(true);
    itemsView_->fitToRows();
    connect(itemsView_, &RowsView::rowChosen, this, [this](const QModelIndex& index) {
        if (const ItemRow* row = items_->itemAt(index.row()))
            runDetached(openItem(row->kind, row->record.value(QStringLiteral("id")).toString()));
    });
    registeredColumn_->addWidget(itemsView_);
    form->addWidget(registered_);

    // textEdited is emitted for typing only, so setText() in load() does not count as an edit.
    // textChanged on the notes does fire when load() fills them; markDirty() ignores it because
    // loaded_ is still false.
    connect(name_, &QLineEdit::textEdited, this, &TrustEditScreen::markDirty);
    connect(notes_, &QPlainTextEdit::textChanged, this, &TrustEditScreen::markDirty);
    connect(date_, &DateTextField::dateChanged, this, [this](const std::optional<QDateTime>& date) {
        trustDate_ = date;
        markDirty();
    });
    connect(addName_, &QPushButton::clicked, this, [this] {
        addTrustee(QString());
        markDirty();
        // addTrustee() appends, so the last field is the one just made.
        trustees_.back()->setFocus();
    });
    // Enter in a one-line field saves.
    connect(name_, &QLineEdit::returnPressed, save_, &QPushButton::click);
    setFocusProxy(name_);
    // Called before load(), so that a trust that takes time to read first shows the busy bar and
    // no form.
    showState();
    // The task starts running at once. A new trust has nothing to wait for, so its form is ready
    // before the constructor returns.
    runDetached(load());
}

void TrustEditScreen::showEvent(QShowEvent* event)
{
    Page::showEvent(event);
    // While loaded_ is false the || skips the exchange, so an early show does not use up the
    // one-time flag.
    if (!loaded_ || std::exchange(focusedOnce_, true))
        return;
    // The keyboard starts in the name; a trust still loading takes it there once loaded.
    QTimer::singleShot(0, name_, [field = name_] { field->setFocus(Qt::OtherFocusReason); });
}

// Appends one trustee row, used both for stored names and for blank ones. It does not mark the
// form dirty itself; callers acting for the user do that.
void TrustEditScreen::addTrustee(const QString& name)
{
    auto* row = new QWidget;
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(0, 0, 0, 0);
    auto* field = new QLineEdit(name);
    field->setPlaceholderText(QStringLiteral("Name"));
    field->setAccessibleName(QStringLiteral("Name"));
    line->addWidget(field, 1);
    auto* removeButton = new QToolButton;
    removeButton->setIcon(makeIcon(Icon::close, currentTheme().scheme.onSurfaceVariant));
    removeButton->setToolTip(QStringLiteral("Remove"));
    removeButton->setAccessibleName(QStringLiteral("Remove"));
    removeButton->setAutoRaise(true);
    line->addWidget(removeButton);
    trusteeRows_->addWidget(row);
    // The order in trustees_ is the order on screen, and record() stores the names in that order.
    trustees_.push_back(field);
    connect(field, &QLineEdit::textEdited, this, &TrustEditScreen::markDirty);
    connect(field, &QLineEdit::returnPressed, save_, &QPushButton::click);
    connect(removeButton, &QToolButton::clicked, this, [this, row, field] {
        // The field must leave the list before showState() below, which visits each listed field
        // and its row.
        trustees_.erase(std::find(trustees_.begin(), trustees_.end(), field));
        // Deletion is deferred because the clicked button is a child of this row and is still
        // emitting its signal. Hiding the row makes it vanish at once.
        row->deleteLater();
        row->hide();
        markDirty();
        showState();
    });
    showState();
}

// Changes made while load() fills the form are not the user's, so they are not counted.
void TrustEditScreen::markDirty()
{
    if (loaded_)
        dirty_ = true;
}

// Brings the page in line with its fields. It can be called any number of times, and must be
// called after id_, loaded_, saving_ or the trustee rows change.
void TrustEditScreen::showState()
{
    bar_->setTitle(id_ ? QStringLiteral("Trust") : QStringLiteral("New trust"));
    delete_->setVisible(id_.has_value());
    delete_->setEnabled(!saving_);
    save_->setEnabled(loaded_ && !saving_);
    progress_->setVisible(!loaded_);
    form_->setVisible(loaded_);
    afterSaving_->setVisible(!id_);
    registered_->setVisible(id_.has_value());
    // Made at most once, on the first call with an id: at construction for an existing trust,
    // after the first save for a new one.
    if (id_ && !documents_) {
        documents_ = new DocumentsSection(state_, QStringLiteral("trust"), *id_);
        documentsSlot_->addWidget(documents_);
    }
    // Renumbers the fields by position: after the first of three is removed, the old trustee-1
    // becomes trustee-0. A single remaining row hides its remove button, so at least one field
    // stays. The field's parent is its row widget, which is how the matching button is found.
    for (std::size_t i = 0; i < trustees_.size(); ++i) {
        trustees_[i]->setObjectName(QStringLiteral("trustee-") + QString::number(i));
        trustees_[i]->parentWidget()->findChild<QToolButton*>()->setVisible(trustees_.size() >= 2);
    }
    orderTabs();
}

// Chains Tab from the date through each name and its remove button to "Add a name". Rows are
// created after the rest of the form, so without this Tab would reach them last.
void TrustEditScreen::orderTabs()
{
    // The date's own box, not the compound field, which Tab order would take whole.
    QWidget* previous = date_->lineEdit();
    for (QLineEdit* field : trustees_) {
        QWidget::setTabOrder(previous, field);
        previous = field;
        if (auto* removeButton = field->parentWidget()->findChild<QToolButton*>()) {
            QWidget::setTabOrder(previous, removeButton);
            previous = removeButton;
        }
    }
    QWidget::setTabOrder(previous, addName_);
}

// Builds the record to store from the form. Leaving out the id marks a new trust. Empty date,
// trustees and notes become null values; the name needs no such case because save() has already
// refused an empty one.
data::Record TrustEditScreen::record() const
{
    data::Record trust;
    if (id_)
        trust.set(QStringLiteral("id"), *id_);
    trust.set(QStringLiteral("name"), name_->text().trimmed());
    // The date is stored as milliseconds since the epoch.
    trust.set(QStringLiteral("trustDate"), trustDate_ ? data::Value(trustDate_->toMSecsSinceEpoch()) : data::Value());
    // Blank rows are dropped and the rest joined by line breaks: " A ", "" and "B" are stored as
    // "A" and "B" on two lines.
    QStringList names;
    for (const QLineEdit* field : trustees_) {
        const QString name = field->text().trimmed();
        if (!name.isEmpty())
            names << name;
    }
    trust.set(QStringLiteral("trustees"), names.isEmpty() ? data::Value() : data::Value(names.join(QLatin1Char('\n'))));
    const QString notes = notes_->toPlainText().trimmed();
    trust.set(QStringLiteral("notes"), notes.isEmpty() ? data::Value() : data::Value(notes));
    return trust;
}

QCoro::Task<> TrustEditScreen::load()
{
    QPointer<TrustEditScreen> self(this);
    if (id_ && state_.db()) {
        const services::TrustStore store = state_.trusts();
        std::optional<data::Record> row;
        // The failure is kept in a flag, so the check that the page still exists comes first for
        // both outcomes.
        bool readFailed = false;
        try {
            row = co_await store.repo().getOne(*id_);
        } catch (const std::exception& error) {
            DiagnosticLog::record(error, DiagnosticLog::currentStack());
            readFailed = true;
        }
        if (!self)
            co_return;
        // loaded_ stays false on this path, which is what keeps the form hidden and Save disabled.
        if (readFailed) {
            // An empty form over a trust that could not be read would save over it: the page
            // says so and offers nothing to save.
            progress_->hide();
            column_->insertWidget(0, readFailedLabel(unreadableSentence));
            co_return;
        }
        if (row) {
            name_->setText(row->value(QStringLiteral("name")).toString());
            notes_->setPlainText(row->value(QStringLiteral("notes")).toString());
            trustDate_ = dateFromJson(row->value(QStringLiteral("trustDate")));
            date_->setValue(trustDate_);
            for (const QString& name : services::trusteesOf(*row))
                addTrustee(name);
        }
        // Awaited before loaded_ is set, so the form appears together with its items. The wait
        // also means the page has to be checked again.
        co_await loadItems();
        if (!self)
            co_return;
    }
    // A new trust, or one stored without trustees, still gets one blank field to type in; record()
    // leaves it out if it stays blank.
    if (trustees_.empty())
        addTrustee(QString());
    // From here on markDirty() counts edits, and showState() reveals the form and enables Save.
    loaded_ = true;
    dirty_ = false;
    showState();
    name_->setFocus();
}

// Reads the items registered to the trust and replaces the whole list. It runs on loading, after
// the first save of a new trust and on return from an item's page.
QCoro::Task<> TrustEditScreen::loadItems()
{
    QPointer<TrustEditScreen> self(this);
    if (!id_ || !state_.db())
        co_return;
    // Only the trust's items are read, found and sorted on the database worker.
    QFuture<std::vector<ItemRow>> reading =
        state_.db()->run([store = state_.trusts(), id = *id_](data::Connection& connection) {
            // The worker uses only its own copies of the store and the id, since the page may be
            // closed while it runs.
            std::vector<ItemRow> items;
            for (auto& [kind, record] : store.itemsOn(connection, id))
                items.push_back({kind, std::move(record)});
            // Sorts by title without regard to case; items with equal titles keep the order in
            // which the store returned them.
            std::stable_sort(items.begin(), items.end(), [](const ItemRow& a, const ItemRow& b) {
                return a.kind->titleOf(a.record).toLower() < b.kind->titleOf(b.record).toLower();
            });
            return items;
        });
    std::vector<ItemRow> items;
    try {
        QCoro::Task<std::vector<ItemRow>> taking = takenResult(std::move(reading));
        items = co_await std::move(taking);
    } catch (...) {
        // The trust itself can still be edited; its items' place says they could not be read.
        DiagnosticLog::record(std::current_exception(), DiagnosticLog::currentStack());
        if (self)
            self->registeredColumn_->addWidget(readFailedLabel(recordsUnreadableSentence, Qt::AlignLeft | Qt::AlignVCenter));
        co_return;
    }
    if (!self)
        co_return;
    // Either the hint or the list is visible, not both.
    noItems_->setVisible(items.empty());
    itemsView_->setVisible(!items.empty());
    items_->setRows(std::move(items));
}

// The id is taken by value: this coroutine is still waiting while the item's page is open, and the
// row it came from may be replaced meanwhile.
QCoro::Task<> TrustEditScreen::openItem(const models::TableItemKind* kind, QString id)
{
    QPointer<TrustEditScreen> self(this);
    Navigator* navigator = Navigator::of(this);
    if (!navigator)
        co_return;
    QFuture<QVariant> left = navigator->push(new ItemDetailScreen(state_, *kind, id));
    // Finishes when the item's page has been left.
    co_await left;
    // The item may have been changed or deleted on its page.
    if (self)
        co_await self->loadItems();
}

// Stores the form. A failure keeps the page and its text; a success closes the page with the id,
// except for a new trust whose caller did not ask for the id, which stays open.
QCoro::Task<> TrustEditScreen::save()
{
    if (saving_ || !loaded_)
        co_return;
    // A name of nothing but spaces counts as missing, because record() would trim it to an empty
    // one.
    if (name_->text().trimmed().isEmpty()) {
        nameError_->setText(QStringLiteral("Enter the trust name"));
        nameError_->show();
        name_->setFocus();
        co_return;
    }
    nameError_->hide();
    QPointer<TrustEditScreen> self(this);
    const QPointer<SnackHost> messenger = messengerOf(this);
    // Set before the wait, so that Save and Delete are disabled and a second call returns at once.
    saving_ = true;
    showState();
    // Stays empty when the write throws, which is how the code below recognises a failure.
    std::optional<QString> saved;
    try {
        const services::TrustStore store = state_.trusts();
        saved = co_await store.save(record());
    } catch (const std::exception& error) {
        DiagnosticLog::record(error, DiagnosticLog::currentStack());
    }
    if (!self)
        co_return;
    saving_ = false;
    if (!saved) {
        // What was typed stays; the user can try again.
        showState();
        showSnackOn(messenger, actionFailedSentence);
        co_return;
    }
    // id_ is overwritten just below, so whether the trust was new has to be remembered first.
    const std::optional<QString> before = id_;
    dirty_ = false;
    id_ = saved;
    // With id_ now set, this adds the documents section, shows Delete and the registered items,
    // and hides the hint about saving first.
    showState();
    if (!before && !returnId_) {
        showSnackOn(messenger, QStringLiteral("Trust saved. You can attach its document below."));
        co_await loadItems();
        co_return;
    }
    if (Navigator* navigator = Navigator::of(this))
        navigator->pop(*id_);
}

// Deletes without asking first; the snack shown afterwards offers Undo.
QCoro::Task<> TrustEditScreen::remove()
{
    if (!id_ || saving_)
        co_return;
    QPointer<TrustEditScreen> self(this);
    QPointer<SnackHost> messenger = messengerOf(this);
    // The id and the store are local copies, because the page and its members may be gone after
    // the wait.
    const QString id = *id_;
    const services::TrustStore store = state_.trusts();
    // The same flag as for saving, so neither a save nor a second deletion can start meanwhile.
    saving_ = true;
    showState();
    bool removed = false;
    try {
        co_await store.remove(id);
        removed = true;
    } catch (const std::exception& error) {
        DiagnosticLog::record(error, DiagnosticLog::currentStack());
    }
    // The failure is reported even if the page has closed; only resetting the flag needs the page.
    if (!removed) {
        showSnackOn(messenger, actionFailedSentence);
        if (self) {
            self->saving_ = false;
            self->showState();
        }
        co_return;
    }
    if (!self)
        co_return;
    // Unsaved edits to a deleted trust have no further use, so mayLeave() need not ask about them.
    dirty_ = false;
    // Taken before the pop, after which no member is read, since the page may be destroyed by
    // then.
    QPointer<AppState> state(&state_);
    if (Navigator* navigator = Navigator::of(this))
        navigator->pop();
    showSnackOn(messenger ? messenger : rootMessenger(), QStringLiteral("Trust deleted"), QStringLiteral("Undo"), [state, id] {
        // Undo can be pressed much later, when the AppState or its database may no longer be
        // there; it then does nothing.
        if (!state || !state->db())
            return;
        // The lambda captures nothing and receives the store and id as parameters. Parameters are
        // copied into the coroutine's frame, so they outlast both the temporary lambda and the
        // snack's handler.
        runDetached([](services::TrustStore store, QString id) -> QCoro::Task<> { co_await store.restore(id); }(
            state->trusts(), id));
    });
}

QCoro::Task<bool> TrustEditScreen::mayLeave()
{
    if (!dirty_)
        co_return true;
    QPointer<TrustEditScreen> self(this);
    const bool discard = co_await askQuestion(this, QStringLiteral("Discard changes?"), QString(),
                                              QStringLiteral("Keep editing"), QStringLiteral("Discard"));
    // If the page was destroyed while the question was open, the answer is no, and no member is
    // touched.
    if (!self || !discard)
        co_return false;
    // Cleared so that a further request to leave does not ask the same question again.
    dirty_ = false;
    co_return true;
}

} // namespace ui

#include "moc_trust_edit_screen.cpp"
