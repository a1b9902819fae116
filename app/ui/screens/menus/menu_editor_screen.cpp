/*
 * Shows one collapsible section for each item kind that has menu fields, where values can be taken
 * off the menus, restored or traced to the items using them. load() reads the removed values into
 * hidden_, loadRows() then has the database worker read and tally each kind into its section's
 * read, and redraw() combines the two into model rows. Removing and restoring both build a new set
 * of removed values and hand it to save(), which replaces hidden_ only after the write has
 * succeeded. The coroutines test a QPointer after waiting, because the page can be closed in the
 * meantime.
 */
#include "app/ui/screens/menus/menu_editor_screen.h"

#include "app/app_state.h"
#include "app/data/settings_repository.h"
#include "app/diagnostics.h"
#include "app/models/item_kind.h"
#include "app/ui/action_failure.h"
#include "app/ui/kit/buttons.h"
#include "app/ui/kit/snack.h"
#include "app/ui/kit/theme.h"
#include "app/ui/screens/items/item_detail_screen.h"
#include "app/ui/screens/menus/menu_values_model.h"
#include "app/ui/screens/reports/report_screen_parts.h"
#include "app/ui/shell/modal.h"
#include "app/ui/widgets/item_rows_model.h"
#include "app/ui/widgets/list_tile.h"
#include "app/ui/widgets/rows_view.h"
#include "app/ui/widgets/tile_delegate.h"
#include "app/util/errors.h"

#include <QCoroFuture>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

namespace ui {

namespace {

// The items that use a value: a list that grows with the collection, as tall as its rows up to a
// limit past which it scrolls them.
QWidget* matchesSheet(const models::TableItemKind& kind, const data::RecordList& matches, const QString& value)
{
    constexpr int listLimit = 420;
    auto* content = new QWidget;
    content->setObjectName(QStringLiteral("menu-matches-sheet"));
    auto* layout = new QVBoxLayout(content);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* heading = new QLabel(value);
    setTextStyle(heading, TextStyle::titleMedium);
    layout->addWidget(heading);
    auto* model = new ItemRowsModel({.keyPrefix = QStringLiteral("menu-match-"), .currentLine = QStringLiteral("Current")}, content);
    std::vector<ItemRow> rows;
    rows.reserve(matches.size());
    // The records are copied, but the kind is kept by address and so must outlive the sheet.
    for (const data::Record& row : matches)
        rows.push_back({&kind, row});
    model->setRows(std::move(rows));
    auto* list = new RowsView;
    list->setObjectName(QStringLiteral("menu-matches"));
    list->setModel(model);
    list->setItemDelegate(new TileDelegate(list));
    // Lets the view measure one row and use that height for all of them, which keeps long lists
    // quick but requires rows of equal height.
    list->setUniformItemSizes(true);
    list->fitToRows(listLimit);
    // A row closes the sheet with the item's id; the page then opens the item.
    QObject::connect(list, &RowsView::rowChosen, content, [content, model](const QModelIndex& index) {
        // Looked up at the time of the click because the content is not yet inside a panel while
        // it is being built.
        ModalPanel* panel = ModalPanel::of(content);
        if (const ItemRow* row = model->itemAt(index.row()); row && panel)
            panel->close(row->record.value(QStringLiteral("id")).toString());
    });
    layout->addWidget(list);
    return content;
}

} // namespace

MenuEditorScreen::MenuEditorScreen(AppState& state, QWidget* parent) : Page(parent), state_(state)
{
    setObjectName(QStringLiteral("menu-editor-screen"));
    QVBoxLayout* column = reportOptionsPage(this, QStringLiteral("Edit item drop-down menus"));
    column->setSpacing(0);
    progress_ = new QProgressBar;
    // A range from 0 to 0 makes the bar a moving busy indicator, as the length of the read is
    // unknown.
    progress_->setRange(0, 0);
    progress_->setTextVisible(false);
    progress_->setMaximumHeight(4);
    column->addWidget(progress_);
    list_ = new QWidget;
    // Stays hidden until load() knows which values are removed.
    list_->hide();
    auto* listLayout = new QVBoxLayout(list_);
    listLayout->setContentsMargins(0, 0, 0, 0);
    listLayout->setSpacing(0);
    auto* note = new QLabel(QStringLiteral(
        "Removing a value takes it off the menu only. Items that already use it keep that value. A removed value does not "
        "come back just because a saved item still has it. You can still type a custom value on the item."));
    note->setWordWrap(true);
    note->setIndent(16);
    setTextStyle(note, TextStyle::bodyMedium);
    listLayout->addWidget(note);
    for (const models::TableItemKind* kind : models::allKinds()) {
        if (menuFields(*kind).empty())
            continue;
        auto* header = new ListTile(kind->plural(), QString());
        header->setObjectName(QStringLiteral("menu-kind-") + kind->id());
        header->setCheckable(true);
        header->setTrailing(iconLabel(Icon::chevronRight, 20, currentTheme().scheme.onSurfaceVariant));
        auto* body = new QWidget;
        // Starts hidden to match the unchecked header, whose toggled signal drives the visibility
        // from then on.
        body->hide();
        auto* bodyLayout = new QVBoxLayout(body);
        bodyLayout->setContentsMargins(16, 0, 0, 8);
        auto* model = new MenuValuesModel(kind->id(), this);
        auto* values = new RowsView;
        values->setObjectName(QStringLiteral("menu-values-") + kind->id());
        values->setModel(model);
        auto* rows = new TileDelegate(values);
        // A removed value's row is as tall as a value's with its line of origin and count.
        rows->setRoomForSubtitle(true);
        values->setItemDelegate(rows);
        values->fitToRows();
        bodyLayout->addWidget(values);
        QPushButton* remove = outlinedButton(QStringLiteral("Remove checked"));
        remove->setObjectName(QStringLiteral("remove-checked-") + kind->id());
        remove->setEnabled(false);
        bodyLayout->addWidget(remove, 0, Qt::AlignLeft);
        connect(header, &QAbstractButton::toggled, body, &QWidget::setVisible);
        // The first section's header becomes the place where focus given to the page lands.
        if (!focusProxy())
            setFocusProxy(header);
        listLayout->addWidget(header);
        listLayout->addWidget(body);
        sections_.push_back({kind, model, values, remove, {}});
    }
    // A second loop, because the slots below keep references and indexes into sections_. It has to
    // be complete before they are connected and must not grow or shrink afterwards.
    for (std::size_t i = 0; i < sections_.size(); ++i) {
        KindSection& section = sections_[i];
        connect(section.removeTicked, &QPushButton::clicked, this, [this, i] { removeTicked(sections_[i]); });
        connect(section.model, &MenuValuesModel::tickedChanged, section.removeTicked,
                [&section] { section.removeTicked->setEnabled(!section.model->ticked().isEmpty()); });
        // A click, Enter or Space on a value's row ticks or unticks it.
        connect(section.values, &RowsView::rowChosen, section.model,
                [&section](const QModelIndex& index) { section.model->toggle(index.row()); });
        // Buttons are made row by row when the view asks for them; a null result from rowButton()
        // means the row has none.
        section.values->setRowWidgets([this, i](const QModelIndex& index) { return rowButton(sections_[i], index); });
    }
    column->addWidget(list_);
    column->addStretch(1);
    // A constructor cannot wait, so the read runs on its own and the progress bar shows until the
    // removed values are known.
    runDetached(load());
}

// A section whose first read has not arrived holds nothing to hand over. If the database is
// already closed, the results are simply released here with the sections.
MenuEditorScreen::~MenuEditorScreen()
{
    // Thousands of rows are let go on the database worker that made them.
    if (const data::SharedDatabase database = state_.db())
        for (KindSection& section : sections_)
            if (section.read)
                data::freeWhereMade(std::move(section.read), data::MadeOn::worker(database->worker()),
                                    data::HeldSize::ordinary);
}

// Runs at construction and again after a failed save, when it puts hidden_ back to what is stored.
QCoro::Task<> MenuEditorScreen::load()
{
    QPointer<MenuEditorScreen> self(this);
    const data::SharedDatabase database = state_.db();
    if (!database)
        co_return;
    const data::SettingsRepository settings(*database);
    // Stays empty if the read fails, and is decoded below in the same way as a setting that was
    // never written.
    std::optional<QString> stored;
    try {
        stored = co_await settings.read(services::kHiddenMenuValuesKey);
    } catch (const std::exception& error) {
        // An unreadable setting counts as nothing removed.
        DiagnosticLog::record(error, DiagnosticLog::currentStack());
    }
    if (!self)
        co_return;
    // Has to be set before loadRows(), since redraw() uses it to decide which values appear as
    // removed.
    hidden_ = services::decodeHiddenMenus(stored);
    loaded_ = true;
    progress_->hide();
    // The sections become visible before their rows arrive, and loadRows() then fills them one
    // after another.
    list_->show();
    co_await loadRows();
}

QCoro::Task<> MenuEditorScreen::loadRows()
{
    QPointer<MenuEditorScreen> self(this);
    // This local copy keeps the database alive across the waits. It is also needed once the page
    // is gone, when state_ can no longer be reached to find the worker.
    const data::SharedDatabase database = state_.db();
    for (std::size_t i = 0; database && i < sections_.size(); ++i) {
        // The worker's function captures the kind and the repository rather than the page, which
        // may be destroyed while it runs.
        const models::TableItemKind* kind = sections_[i].kind;
        const data::SyncRepository repo = kind->repo(*database);
        // Read and tallied on the database worker: thousands of values over thousands of rows.
        QFuture<std::shared_ptr<const KindMenuValues>> reading = database->run([kind, repo](data::Connection& connection) {
            return std::make_shared<const KindMenuValues>(kindMenuValues(*kind, repo.getAllOn(connection)));
        });
        std::shared_ptr<const KindMenuValues> read = co_await reading;
        // The future's copy goes first, so that the rows are freed where they were made.
        reading = {};
        // With the page gone there is no section to put the result in, so it goes back to the
        // worker to be freed.
        if (!self) {
            data::freeWhereMade(std::move(read), data::MadeOn::worker(database->worker()), data::HeldSize::ordinary);
            co_return;
        }
        // After the swap, read holds the section's previous result: null on the first pass, and on
        // later passes the old rows, which are freed on the worker instead of in the user
        // interface's thread.
        std::swap(sections_[i].read, read);
        if (read)
            data::freeWhereMade(std::move(read), data::MadeOn::worker(database->worker()), data::HeldSize::ordinary);
        redraw(sections_[i]);
    }
}

// A section that has not been read yet keeps the rows its model has; its values appear when
// loadRows() reaches it.
void MenuEditorScreen::redraw(KindSection& section)
{
    if (section.read)
        section.model->setRows(MenuValuesModel::rowsOf(*section.read, section.kind->id(), hidden_));
    // Set from the model's present ticks, so the button is right whether or not the new rows kept
    // any.
    section.removeTicked->setEnabled(!section.model->ticked().isEmpty());
}

// Picks the button by the row's shape: none for a heading, Restore for a removed value and Review
// for a value still on the menu.
QWidget* MenuEditorScreen::rowButton(KindSection& section, const QModelIndex& index)
{
    const MenuValueRow* row = section.model->rowAt(index.row());
    if (!row || row->shape == MenuValueRow::Shape::heading)
        return nullptr;
    // Copied out because the row belongs to the model, which may have been given new rows by the
    // time the button is pressed.
    const QString kindId = section.kind->id();
    const QString fieldKey = row->field->key;
    const QString value = row->listed.value;
    // Kind, field and value together tell apart equal values in different menus: kind k, field f
    // and value v give menu-review-k-f-v.
    const QString named = kindId + QLatin1Char('-') + fieldKey + QLatin1Char('-') + value;
    if (row->shape == MenuValueRow::Shape::removed) {
        QPushButton* restore = textButton(QStringLiteral("Restore"));
        restore->setObjectName(QStringLiteral("menu-restore-") + named);
        restore->setAccessibleName(QStringLiteral("Restore ") + value);
        connect(restore, &QPushButton::clicked, this, [this, kindId, fieldKey, value] {
            // Starts from hidden_ as it is at the click, so removals saved since the button was
            // made are kept.
            runDetached(save(services::restoreMenuValues(hidden_, kindId, fieldKey, {value})));
        });
        return restore;
    }
    QPushButton* button = textButton(QStringLiteral("Review"));
    button->setObjectName(QStringLiteral("menu-review-") + named);
    button->setAccessibleName(QStringLiteral("Review ") + value);
    // With no items using the value, the sheet would be empty.
    button->setEnabled(row->listed.itemCount > 0);
    const models::TableItemKind* kind = section.kind;
    // The rows holding the value as the last read gave them, when the button is pressed.
    connect(button, &QPushButton::clicked, this, [this, &section, kind, fieldKey, value] {
        // The matches are passed on by value, so the open sheet does not depend on a read that a
        // later loadRows() may replace.
        if (section.read)
            runDetached(review(kind, section.read->rowsHolding(fieldKey, value), value));
    });
    return button;
}

void MenuEditorScreen::removeTicked(KindSection& section)
{
    const QString kindId = section.kind->id();
    // The ticks must be read before clearTicks() empties them. hidden_ itself is left alone here:
    // save() takes the new set and adopts it once it is stored.
    const services::HiddenMenuValues next = hideTicked(hidden_, kindId, section.model->ticked());
    section.model->clearTicks();
    runDetached(save(next));
}

QCoro::Task<> MenuEditorScreen::save(services::HiddenMenuValues hidden)
{
    QPointer<MenuEditorScreen> self(this);
    // Fetched before the wait, so that a failure can still be reported after the page has been
    // closed.
    const QPointer<SnackHost> messenger = messengerOf(this);
    const data::SharedDatabase database = state_.db();
    // The failure is handled after the try block by way of this flag, because C++ does not allow
    // co_await inside a catch handler.
    bool saved = false;
    try {
        // Throwing sends a closed collection down the same path as a failed write: logged, then
        // reported.
        if (!database)
            throw StateError("The collection is not open.");
        const data::SettingsRepository settings(*database);
        co_await settings.write(services::kHiddenMenuValuesKey, services::encodeHiddenMenus(hidden));
        saved = true;
    } catch (const std::exception& error) {
        DiagnosticLog::record(error, DiagnosticLog::currentStack());
    }
    if (!saved) {
        showSnackOn(messenger, actionFailedSentence);
        if (!self)
            co_return;
        // The page shows what is stored.
        co_await self->load();
        co_return;
    }
    if (!self)
        co_return;
    // Reached only after a successful write, so the page does not show a removal or a restoration
    // that was not stored.
    hidden_ = std::move(hidden);
    // Reads the items again as well, so the counts and matches are as fresh as the list of values.
    co_await loadRows();
}

QCoro::Task<> MenuEditorScreen::review(const models::TableItemKind* kind, data::RecordList matches, QString value)
{
    QPointer<MenuEditorScreen> self(this);
    // The sheet makes its own copies of the matching records; what comes back is the id of the
    // chosen item.
    QFuture<QVariant> shown = showBottomSheet(this, matchesSheet(*kind, matches, value));
    const QVariant picked = co_await shown;
    // A sheet closed without a choice gives a value whose text is empty, and then nothing is
    // opened.
    if (!self || picked.toString().isEmpty())
        co_return;
    // The page may no longer be inside a navigator, in which case the choice is dropped.
    if (Navigator* navigator = Navigator::of(self))
        navigator->push(new ItemDetailScreen(self->state_, *kind, picked.toString()));
}

} // namespace ui

#include "moc_menu_editor_screen.cpp"
