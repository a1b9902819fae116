/*
 * Builds the card from a record and keeps two reasons apart: the stored one, read afresh from row_
 * through saved(), and the chosen one in reason_. A choice in the chips goes into reason_ and then
 * to refresh(), which shows Cancel and Save while the two differ. The buttons for saving, undoing
 * and restoring emit signals and change no record themselves. After a save, the owner passes the
 * newer record to setRow(), and the edit buttons go once both reasons match.
 */
#include "app/ui/widgets/archive_banner.h"

#include "app/ui/format.h"
#include "app/ui/kit/buttons.h"
#include "app/ui/kit/icons.h"
#include "app/ui/kit/theme.h"
#include "app/ui/widgets/reason_chips.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace ui {

namespace {

// An empty stored text counts as no reason, so a record with an empty field and one without it
// compare as equal in setRow() and refresh().
std::optional<QString> storedReason(const data::Record& row)
{
    const std::optional<QString> text = row.value(QStringLiteral("dispositionReason")).text();
    if (!text || text->isEmpty())
        return std::nullopt;
    return text;
}

QString archivedLine(const data::Record& row)
{
    // Without a date from the record the line still says that the item is archived.
    const std::optional<QDateTime> when = dateFromJson(row.value(QStringLiteral("archivedAt")));
    if (!when)
        return QStringLiteral("Archived - not shown in your lists");
    return QStringLiteral("Archived ") + formatDate(*when) + QStringLiteral(" - not shown in your lists");
}

} // namespace

ArchiveBanner::ArchiveBanner(data::Record row, QWidget* parent) : QFrame(parent), row_(std::move(row))
{
    setObjectName(QStringLiteral("archive-banner"));
    const ColorScheme& scheme = currentTheme().scheme;
    setStyleSheet(QStringLiteral("QFrame#archive-banner { background: %1; border-radius: 12px; } "
                                 "QFrame#archive-banner QLabel { color: %2; }")
                      .arg(scheme.secondaryContainer.name(), scheme.onSecondaryContainer.name()));
    reason_ = saved();
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(16, 12, 16, 12);
    auto* top = new QHBoxLayout;
    top->addWidget(iconLabel(Icon::archive, 20, scheme.onSecondaryContainer));
    heading_ = new QLabel;
    heading_->setWordWrap(true);
    setTextStyle(heading_, TextStyle::titleSmall);
    top->addWidget(heading_, 1);
    column->addLayout(top);
    auto* reasonHeading = new QLabel(QStringLiteral("Reason"));
    setTextStyle(reasonHeading, TextStyle::labelLarge);
    column->addWidget(reasonHeading);
    chipsHolder_ = new QVBoxLayout;
    column->addLayout(chipsHolder_);

    editButtons_ = new QWidget;
    auto* edit = new QHBoxLayout(editButtons_);
    edit->setContentsMargins(0, 0, 0, 0);
    edit->addStretch(1);
    QPushButton* cancel = textButton(QStringLiteral("Cancel"));
    cancel->setObjectName(QStringLiteral("cancel-reason"));
    QPushButton* save = filledButton(QStringLiteral("Save reason"));
    save->setObjectName(QStringLiteral("save-reason"));
    edit->addWidget(cancel);
    edit->addWidget(save);
    column->addWidget(editButtons_);

    auto* note = new QLabel(QStringLiteral("Buyer, price and transfer details go under Edit > Disposition (or use "
                                           "Bill of Sale > Save this sale to the item)."));
    note->setWordWrap(true);
    setTextStyle(note, TextStyle::bodySmall);
    column->addWidget(note);

    auto* actions = new QHBoxLayout;
    actions->addStretch(1);
    undo_ = textButton(QStringLiteral("Undo"));
    undo_->setObjectName(QStringLiteral("undo-archive"));
    undo_->hide();
    QPushButton* restore = outlinedButton(QStringLiteral("Restore to collection"));
    restore->setObjectName(QStringLiteral("restore-item"));
    actions->addWidget(undo_);
    actions->addWidget(restore);
    column->addLayout(actions);

    connect(cancel, &QPushButton::clicked, this, [this] {
        reason_ = saved();
        resetChips();
    });
    connect(save, &QPushButton::clicked, this, [this] { emit saveReasonRequested(reason_); });
    connect(undo_, &QPushButton::clicked, this, &ArchiveBanner::undoRequested);
    connect(restore, &QPushButton::clicked, this, &ArchiveBanner::restoreRequested);
    // Comes last because it fills chipsHolder_ and its refresh() uses heading_ and editButtons_.
    resetChips();
}

std::optional<QString> ArchiveBanner::saved() const
{
    return storedReason(row_);
}

void ArchiveBanner::setRow(data::Record row)
{
    const std::optional<QString> before = saved();
    row_ = std::move(row);
    const std::optional<QString> after = saved();
    // Compares the choice with the old stored reason, so the old one is read before row_ is
    // replaced. With "Sold" stored and shown, a record saying "Lost" switches the chips to "Lost".
    // If the user had picked "Gift" meanwhile, "Gift" stays. When that "Gift" has just been saved,
    // the choice already equals the new record, and refresh() alone hides the edit buttons.
    if (after != before && reason_ == before) {
        reason_ = after;
        resetChips();
        return;
    }
    refresh();
}

void ArchiveBanner::setUndoOffered(bool offered)
{
    undo_->setVisible(offered);
}

// Replaces the chips instead of changing them, since they take their starting reason in the
// constructor. The old ones live on until the event loop deletes them, so resets_ numbers the
// object names and the two sets can be told apart in between: banner-reasons-0, then
// banner-reasons-1.
void ArchiveBanner::resetChips()
{
    if (chips_)
        chips_->deleteLater();
    chips_ = new ReasonChips(reason_);
    chips_->setObjectName(QStringLiteral("banner-reasons-") + QString::number(resets_++));
    connect(chips_, &ReasonChips::changed, this, [this](const std::optional<QString>& reason) {
        reason_ = reason;
        refresh();
    });
    chipsHolder_->addWidget(chips_);
    refresh();
}

void ArchiveBanner::refresh()
{
    heading_->setText(archivedLine(row_));
    editButtons_->setVisible(reason_ != saved());
}

} // namespace ui

#include "moc_archive_banner.cpp"
