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
#include "app/ui/screens/items/item_detail_screen.h"
#include "app/ui/screens/reports/report_screen_parts.h"
#include "app/ui/shell/navigator.h"
#include "app/ui/widgets/list_tile.h"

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

QString itemTitle(const models::ItemKind& kind, const data::Record& row)
{
    const QString title = kind.titleOf(row).trimmed();
    return title.isEmpty() ? QStringLiteral("Untitled ") + kind.singular() : title;
}

} // namespace

QString ArchiveScreen::detailLine(const data::Record& row)
{
    QStringList parts;
    const QString reason = trimmedText(row, "dispositionReason");
    parts << (reason.isEmpty() ? QStringLiteral("Archived") : reason);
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
    nothing_->hide();
    column->addWidget(nothing_);
    for (const models::TableItemKind* kind : models::allKinds()) {
        auto* box = new QWidget;
        box->hide();
        auto* rows = new QVBoxLayout(box);
        rows->setContentsMargins(0, 0, 0, 0);
        rows->setSpacing(0);
        column->addWidget(box);
        sections_.push_back({kind, nullptr, box, rows});
    }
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
    layout()->addWidget(undoBar_);
    undoBar_->hide();
    connect(undoButton, &QPushButton::clicked, this, [this] { runDetached(undo()); });

    if (!state_.db())
        return;
    for (KindSection& section : sections_) {
        section.archived = section.kind->repo(*state_.db()).watchArchived(this);
        KindSection* target = &section;
        connect(section.archived.get(), &data::LiveQueryBase::updated, this, [this, target] {
            show(*target);
            showEmptyNote();
        });
    }
}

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

void ArchiveScreen::show(KindSection& section)
{
    while (QLayoutItem* item = section.rows->takeAt(0)) {
        if (QWidget* widget = item->widget())
            widget->deleteLater();
        delete item;
    }
    const data::RecordList rows = section.archived->value().value_or(data::RecordList());
    section.box->setVisible(!rows.empty());
    if (rows.empty())
        return;
    const models::TableItemKind* kind = section.kind;
    section.rows->addWidget(listHeading(kind->plural() + QStringLiteral(" (") + QString::number(rows.size()) + QLatin1Char(')')));
    for (const data::Record& row : rows) {
        const QString id = row.value(QStringLiteral("id")).toString();
        auto* tile = new ListTile(itemTitle(*kind, row), detailLine(row));
        tile->setObjectName(QStringLiteral("archived-") + id);
        if (models::isLostOrStolen(row))
            tile->setWarning(trimmedText(row, "dispositionReason"));
        section.rows->addWidget(tile);
        QPushButton* restoreButton = textButton(QStringLiteral("Restore"));
        restoreButton->setObjectName(QStringLiteral("restore-") + id);
        tile->setTrailing(restoreButton);
        connect(tile, &QAbstractButton::clicked, this, [this, kind, id] {
            if (Navigator* navigator = Navigator::of(this))
                navigator->push(new ItemDetailScreen(state_, *kind, id));
        });
        connect(restoreButton, &QPushButton::clicked, this, [this, kind, row] { runDetached(restore(kind, row)); });
    }
}

QCoro::Task<> ArchiveScreen::restore(const models::TableItemKind* kind, data::Record row)
{
    QPointer<ArchiveScreen> self(this);
    const QPointer<SnackHost> messenger = messengerOf(this);
    services::UndoSnapshot snapshot;
    snapshot.kind = kind;
    snapshot.rows.push_back(row);
    const QString title = itemTitle(*kind, row);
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
    undoTimer_.reset();
    pendingUndo_ = snapshot;
    undoText_->setText(title + QStringLiteral(" is back in your collection"));
    undoBar_->show();
    undoTimer_ = state_.scheduler().schedule(undoWindow, [self] {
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
