/*
 * Lists the archived items of all kinds and puts single ones back. The constructor starts one live
 * query per kind, and each delivery runs showRows, which rebuilds the model's rows when they
 * differ, and then showEmptyNote. A press on Restore starts the restore coroutine, which on
 * success keeps a snapshot in pendingUndo_, shows the undo bar and starts undoTimer_. Both undo
 * and the timer end that state through clearUndo. Neither restore nor undo edits the rows itself:
 * they follow from what the queries deliver.
 */
#include "app/ui/screens/archive/archive_screen.h"

#include "app/app_state.h"
#include "app/diagnostics.h"
#include "app/models/item_kind.h"
#include "app/models/record_helpers.h"
#include "app/ui/action_failure.h"
#include "app/ui/format.h"
#include "app/ui/kit/buttons.h"
#include "app/ui/kit/snack.h"
#include "app/ui/kit/theme.h"
#include "app/ui/screens/archive/archive_rows_model.h"
#include "app/ui/screens/items/item_detail_screen.h"
#include "app/ui/screens/reports/report_screen_parts.h"
#include "app/ui/shell/navigator.h"
#include "app/ui/unlocked_timer.h"
#include "app/ui/widgets/rows_view.h"
#include "app/ui/widgets/tile_delegate.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace ui {

namespace {

QString trimmedText(const data::Record& row, const char* key)
{
    return row.value(QString::fromLatin1(key)).toString().trimmed();
}

} // namespace

QString ArchiveScreen::detailLine(const data::Record& row)
{
    // A reason "Sold", a date and the name "Gun shop" give "Sold • (date) • to Gun shop"; with
    // none of the fields filled the line is just "Archived".
    QStringList parts;
    const QString reason = trimmedText(row, "dispositionReason");
    parts << (reason.isEmpty() ? QStringLiteral("Archived") : reason);
    // The date of disposal goes first; the time of archiving stands in when it gives no date.
    std::optional<QDateTime> date = dateFromJson(row.value(QStringLiteral("disposedDate")));
    if (!date)
        date = dateFromJson(row.value(QStringLiteral("archivedAt")));
    if (date)
        parts << formatDate(*date);
    const QString to = trimmedText(row, "disposedToName");
    if (!to.isEmpty())
        parts << QStringLiteral("to ") + to;
    return parts.join(QStringLiteral(" • "));
}

ArchiveScreen::ArchiveScreen(AppState& state, QWidget* parent) : Page(parent), state_(state)
{
    setObjectName(QStringLiteral("archive-screen"));
    QVBoxLayout* column = reportOptionsPage(this, QStringLiteral("Archive"));
    column->setSpacing(0);
    auto* note = new QLabel(QStringLiteral(
        "Items you sold, traded, gifted, lost or had stolen. They keep their details, photos and documents, appear in "
        "the A&D Ledger and CSV export, and stay out of your lists. Tap one to see it, or Restore to put it back in your "
        "collection."));
    note->setWordWrap(true);
    note->setContentsMargins(16, 8, 16, 8);
    setTextStyle(note, TextStyle::bodyMedium);
    column->addWidget(note);
    nothing_ = new QLabel(QStringLiteral("Nothing archived. Use Archive on an item page, or long-press items in a list."));
    nothing_->setObjectName(QStringLiteral("archive-empty"));
    nothing_->setWordWrap(true);
    nothing_->setAlignment(Qt::AlignCenter);
    nothing_->setContentsMargins(16, 32, 16, 32);
    nothing_->setProperty("role", QStringLiteral("muted"));
    // Stays hidden until showEmptyNote has a total over all kinds, so the page does not call the
    // archive empty while a query is still to answer.
    nothing_->hide();
    column->addWidget(nothing_);
    model_ = new ArchiveRowsModel(this);
    list_ = new RowsView;
    list_->setObjectName(QStringLiteral("archive-list"));
    list_->setModel(model_);
    auto* rows = new TileDelegate(list_);
    // Every item has its line of reason and date.
    rows->setRoomForSubtitle(true);
    list_->setItemDelegate(rows);
    list_->fitToRows();
    list_->setRowWidgets([this](const QModelIndex& index) { return makeRestoreButton(index); });
    connect(list_, &RowsView::rowChosen, this, &ArchiveScreen::openItem);
    column->addWidget(list_);
    column->addStretch(1);

    undoBar_ = new QFrame(this);
    undoBar_->setObjectName(QStringLiteral("snackBar"));
    auto* bar = new QHBoxLayout(undoBar_);
    bar->setContentsMargins(16, 8, 8, 8);
    undoText_ = new QLabel;
    undoText_->setObjectName(QStringLiteral("archive-undo-text"));
    bar->addWidget(undoText_, 1);
    QPushButton* undoButton = textButton(QStringLiteral("Undo"));
    undoButton->setObjectName(QStringLiteral("archive-undo"));
    bar->addWidget(undoButton);
    // The bar joins the page's own layout and not the column, so it is no part of the content that
    // reportOptionsPage laid out.
    layout()->addWidget(undoBar_);
    undoBar_->hide();
    connect(undoButton, &QPushButton::clicked, this, [this] { runDetached(undo()); });

    // Without a database there is nothing to watch: sections_ stays empty, and with no deliveries
    // neither the list nor the empty note appears.
    if (!state_.db())
        return;
    for (const models::TableItemKind* kind : models::allKinds()) {
        sections_.push_back({kind, kind->repo(*state_.db()).watchArchived(this)});
        // The signal comes from the query object, which its unique_ptr keeps at the same address
        // when sections_ grows and moves its entries. Each delivery looks at all sections, because
        // a change in one kind shifts the rows of the kinds after it.
        connect(sections_.back().archived.get(), &data::LiveQueryBase::updated, this, [this] {
            showRows();
            showEmptyNote();
        });
    }
}

// Defined here, where UnlockedTimer is a complete type: the header only declares it, and the
// unique_ptr member needs the full type to delete it.
ArchiveScreen::~ArchiveScreen() = default;

void ArchiveScreen::showEmptyNote()
{
    int total = 0;
    for (const KindSection& section : sections_) {
        if (!section.archived || !section.archived->value())
            return; // not every kind has answered yet
        total += int(section.archived->value()->size());
    }
    nothing_->setVisible(total == 0);
}

// Walks the sections in the same order as showRows, with row standing on the heading of the
// current kind. The two methods must keep the same layout, or every delivery would rebuild the
// list.
bool ArchiveScreen::showsAlready() const
{
    int row = 0;
    for (const KindSection& section : sections_) {
        const std::optional<data::RecordList>& archived = section.archived->value();
        if (!archived || archived->empty())
            continue;
        // The kind's last item belongs at row + size, which must lie below rowCount: a heading at
        // row 0 with 2 items needs 3 rows, and 0 + 2 >= 3 is false, so it fits. This test stands
        // first so that shownRow is not asked for a row out of range.
        if (row + int(archived->size()) >= model_->rowCount() || model_->shownRow(row) != ArchiveRow{section.kind, int(archived->size())})
            return false;
        for (const data::Record& record : *archived) {
            const ArchiveRow& shown = model_->shownRow(++row);
            if (shown.kind != section.kind || shown.record != record)
                return false;
        }
        ++row;
    }
    // Rows left over mean that something shown has gone, for instance the only item of the last
    // kind, whose empty section was skipped above.
    return row == model_->rowCount();
}

void ArchiveScreen::showRows()
{
    // A delivery that changes nothing shown, after a write elsewhere in a kind's table, costs a
    // comparison and makes nothing.
    if (showsAlready())
        return;
    std::vector<ArchiveRow> rows;
    for (const KindSection& section : sections_) {
        const std::optional<data::RecordList>& archived = section.archived->value();
        // A kind that has not answered or has nothing archived gets no heading either;
        // showsAlready skips it in the same way.
        if (!archived || archived->empty())
            continue;
        rows.push_back({section.kind, int(archived->size())});
        for (const data::Record& row : *archived)
            rows.push_back({section.kind, 0, row});
    }
    model_->setRows(std::move(rows));
}

// Headings get no button. The click handler keeps the kind and the id, not the index or the row
// pointer, since a delivery may move or replace the rows while the button exists.
QWidget* ArchiveScreen::makeRestoreButton(const QModelIndex& index)
{
    const ArchiveRow* row = model_->itemAt(index.row());
    if (!row)
        return nullptr;
    const models::TableItemKind* kind = row->kind;
    const QString id = row->record->value(QStringLiteral("id")).toString();
    QPushButton* button = textButton(QStringLiteral("Restore"));
    button->setObjectName(QStringLiteral("restore-") + id);
    // The row as the live list last delivered it, when the button is pressed.
    connect(button, &QPushButton::clicked, this, [this, kind, id] {
        // If the item has left the list by now, the lookup gives null and the press does nothing.
        if (const ArchiveRow* shown = model_->itemAt(model_->rowOfItem(*kind, id)))
            runDetached(restore(kind, *shown->record));
    });
    return button;
}

void ArchiveScreen::openItem(const QModelIndex& index)
{
    const ArchiveRow* row = model_->itemAt(index.row());
    Navigator* navigator = Navigator::of(this);
    if (row && navigator)
        navigator->push(new ItemDetailScreen(state_, *row->kind, row->record->value(QStringLiteral("id")).toString()));
}

// The row is taken by value, because a delivery may replace the model's rows while the coroutine
// waits.
QCoro::Task<> ArchiveScreen::restore(const models::TableItemKind* kind, data::Record row)
{
    QPointer<ArchiveScreen> self(this);
    // Fetched before the wait and held apart from self, so a failure can still be reported when
    // this page has been closed meanwhile.
    const QPointer<SnackHost> messenger = messengerOf(this);
    // The undo puts back what the restore changes, and leaves an edit of the item made meanwhile.
    services::UndoSnapshot snapshot;
    snapshot.kind = kind;
    snapshot.rows.push_back(data::Record{{QStringLiteral("id"), row.value(QStringLiteral("id"))},
                                         {QStringLiteral("archived"), row.value(QStringLiteral("archived"))},
                                         {QStringLiteral("archivedAt"), row.value(QStringLiteral("archivedAt"))}});
    const QString title = archivedTitle(*kind, row);
    bool restored = false;
    try {
        services::ItemActions actions = state_.actions();
        const QStringList ids(row.value(QStringLiteral("id")).toString());
        QCoro::Task<> restoring = actions.restore(*kind, ids);
        co_await std::move(restoring);
        restored = true;
    } catch (const std::exception& error) {
        DiagnosticLog::record(error, DiagnosticLog::currentStack());
    }
    if (!restored) {
        showSnackOn(messenger, actionFailedSentence);
        co_return;
    }
    if (!self)
        co_return;
    // A second restore within the window takes over the bar. The old timer goes first so that it
    // cannot clear the new snapshot, and the earlier item can then no longer be undone from here.
    undoTimer_.reset();
    pendingUndo_ = snapshot;
    undoText_->setText(title + QStringLiteral(" is back in your collection"));
    undoBar_->show();
    undoTimer_ = std::make_unique<UnlockedTimer>(&state_, undoWindow, [self] {
        if (self)
            self->clearUndo();
    });
}

void ArchiveScreen::clearUndo()
{
    undoTimer_.reset();
    pendingUndo_.reset();
    undoBar_->hide();
}

QCoro::Task<> ArchiveScreen::undo()
{
    if (!pendingUndo_)
        co_return;
    // Copied out before clearUndo empties pendingUndo_. Clearing ahead of the wait means that a
    // second press finds nothing to undo; after a failure only the message remains, and the undo
    // is not offered again.
    const services::UndoSnapshot snapshot = *pendingUndo_;
    const QPointer<SnackHost> messenger = messengerOf(this);
    services::ItemActions actions = state_.actions();
    clearUndo();
    try {
        co_await actions.undo(snapshot);
    } catch (const std::exception& error) {
        DiagnosticLog::record(error, DiagnosticLog::currentStack());
        showSnackOn(messenger, actionFailedSentence);
    }
}

} // namespace ui

#include "moc_archive_screen.cpp"
