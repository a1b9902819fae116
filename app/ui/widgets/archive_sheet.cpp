/*
 * Builds the sheet's form and turns its outcome into an optional ArchiveChoice. The chips feed
 * reason_, which unlocks the confirm button; confirming closes the surrounding ModalPanel with the
 * choice wrapped in a QVariant. showArchiveSheet() waits for that variant and unwraps it, taking a
 * result of another type as no choice.
 */
#include "app/ui/widgets/archive_sheet.h"

#include "app/ui/kit/buttons.h"
#include "app/ui/kit/theme.h"
#include "app/ui/shell/modal.h"
#include "app/ui/widgets/reason_chips.h"

#include <QCoroFuture>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

// Makes the struct known to QVariant, which carries it through the modal panel. The macro has to
// stand outside the namespace and before the first use of the type.
Q_DECLARE_METATYPE(ui::ArchiveChoice)

namespace ui {

ArchiveSheet::ArchiveSheet(const QString& title, bool showDetails, QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("archive-sheet"));
    auto* column = new QVBoxLayout(this);
    column->setSpacing(12);
    auto* heading = new QLabel(QStringLiteral("Archive ") + title);
    heading->setWordWrap(true);
    setTextStyle(heading, TextStyle::titleLarge);
    column->addWidget(heading);
    auto* note = new QLabel(QStringLiteral("It leaves your lists but its record is kept (Archived)."));
    note->setWordWrap(true);
    column->addWidget(note);
    auto* reasonHeading = new QLabel(QStringLiteral("Reason"));
    setTextStyle(reasonHeading, TextStyle::titleSmall);
    column->addWidget(reasonHeading);
    auto* chips = new ReasonChips(std::nullopt);
    column->addWidget(chips);
    if (showDetails) {
        details_ = new QPlainTextEdit;
        details_->setObjectName(QStringLiteral("archive-details"));
        details_->setPlaceholderText(QStringLiteral("Who, where, police report #..."));
        details_->setAccessibleName(QStringLiteral("Details (optional)"));
        details_->setTabChangesFocus(true);
        // Room for four lines of the current font plus 16 pixels: a line spacing of 17 gives 4 *
        // 17 + 16 = 84.
        details_->setFixedHeight(details_->fontMetrics().lineSpacing() * 4 + 16);
        auto* label = new QLabel(QStringLiteral("Details (optional)"));
        label->setBuddy(details_);
        column->addWidget(label);
        column->addWidget(details_);
    }
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    QPushButton* cancel = textButton(QStringLiteral("Cancel"));
    cancel->setObjectName(QStringLiteral("archive-cancel"));
    confirm_ = filledButton(QStringLiteral("Archive item"));
    confirm_->setObjectName(QStringLiteral("archive-confirm"));
    // The chips start without a reason, so there is nothing to confirm yet; their changed signal
    // switches the button on, and off again if the reason is taken back.
    confirm_->setEnabled(false);
    buttons->addWidget(cancel);
    buttons->addWidget(confirm_);
    column->addLayout(buttons);

    connect(chips, &ReasonChips::changed, this, [this](const std::optional<QString>& reason) {
        reason_ = reason;
        confirm_->setEnabled(reason_.has_value());
    });
    connect(cancel, &QPushButton::clicked, this, [this] {
        if (ModalPanel* panel = ModalPanel::of(this))
            panel->close();
    });
    connect(confirm_, &QPushButton::clicked, this, [this] {
        ModalPanel* panel = ModalPanel::of(this);
        // The check on reason_ guards the dereference below, whatever state the button is in.
        if (!panel || !reason_)
            return;
        panel->close(QVariant::fromValue(ArchiveChoice{details(), *reason_}));
    });
}

std::optional<QString> ArchiveSheet::details() const
{
    if (!details_)
        return std::nullopt;
    const QString text = details_->toPlainText().trimmed();
    if (text.isEmpty())
        return std::nullopt;
    return text;
}

QCoro::Task<std::optional<ArchiveChoice>> showArchiveSheet(QWidget* context, bool showDetails, QString title)
{
    auto* sheet = new ArchiveSheet(title, showDetails);
    const QVariant result = co_await showBottomSheet(context, sheet);
    // Cancelling closes the panel without a choice. Without this check, value() would turn such a
    // result into a default ArchiveChoice with an empty reason, which the caller would take for a
    // confirmation.
    if (result.metaType() != QMetaType::fromType<ArchiveChoice>())
        co_return std::nullopt;
    co_return result.value<ArchiveChoice>();
}

} // namespace ui

#include "moc_archive_sheet.cpp"
