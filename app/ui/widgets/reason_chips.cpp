/*
 * Lets the user pick one listed reason or type another, and reports each change. A tap or an edit
 * ends in report(), which stores the value, brings the chips and the text field in line with it,
 * then emits changed. The state is value_ together with other_, and other_ must be set before
 * report() is called because refresh() reads it.
 */
#include "app/ui/widgets/reason_chips.h"

#include "app/models/field_catalogue.h"
#include "app/ui/kit/chip.h"
#include "app/ui/widgets/flow_layout.h"

#include <QLineEdit>
#include <QVBoxLayout>

namespace ui {

namespace {

const QString otherLabel = QStringLiteral("Other");

} // namespace

const QStringList& ReasonChips::reasons()
{
    static const QStringList list =
        models::findField(models::firearmFields(), QStringLiteral("dispositionReason"))->options;
    return list;
}

ReasonChips::ReasonChips(std::optional<QString> value, QWidget* parent) : QWidget(parent), value_(std::move(value))
{
    // A value off the list, such as "Lent out" were it not listed, opens as Other; no value leaves
    // every chip clear.
    other_ = value_ && !reasons().contains(*value_);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    auto* chipsBox = new QWidget;
    auto* flow = new FlowLayout(chipsBox);
    for (const QString& reason : reasons()) {
        auto* chip = new Chip(reason);
        chip->setObjectName(QStringLiteral("reason-") + reason);
        connect(chip, &Chip::clicked, this, [this, reason] { chooseReason(reason); });
        flow->addWidget(chip);
        chips_.push_back(chip);
    }
    otherChip_ = new Chip(otherLabel);
    otherChip_->setObjectName(QStringLiteral("reason-Other"));
    connect(otherChip_, &Chip::clicked, this, &ReasonChips::chooseOther);
    flow->addWidget(otherChip_);
    column->addWidget(chipsBox);

    otherField_ = new QLineEdit;
    otherField_->setObjectName(QStringLiteral("archive-other-reason"));
    otherField_->setPlaceholderText(QStringLiteral("Other reason"));
    otherField_->setAccessibleName(QStringLiteral("Other reason"));
    // The bare label is what otherText() gives for an empty field, so it is not put back as typed
    // text.
    if (other_ && *value_ != otherLabel)
        otherField_->setText(*value_);
    connect(otherField_, &QLineEdit::textEdited, this, [this] { report(otherText()); });
    column->addWidget(otherField_);
    refresh();
}

void ReasonChips::chooseReason(const QString& reason)
{
    // Read before other_ is cleared: typed text that equals a reason does not count as that chip
    // being chosen already.
    const bool again = !other_ && value_ == reason;
    other_ = false;
    report(again ? std::nullopt : std::optional<QString>(reason));
}

void ReasonChips::chooseOther()
{
    if (other_) {
        other_ = false;
        report(std::nullopt);
        return;
    }
    other_ = true;
    // Before setFocus, since this shows the field and a hidden one cannot take the focus.
    report(otherText());
    otherField_->setFocus();
}

QString ReasonChips::otherText() const
{
    const QString text = otherField_->text().trimmed();
    return text.isEmpty() ? otherLabel : text;
}

void ReasonChips::report(std::optional<QString> reason)
{
    value_ = std::move(reason);
    // The chips are settled before listeners hear of the change.
    refresh();
    emit changed(value_);
}

void ReasonChips::refresh()
{
    for (Chip* chip : chips_)
        chip->setChecked(!other_ && value_ == chip->text());
    otherChip_->setChecked(other_);
    otherField_->setVisible(other_);
}

} // namespace ui

#include "moc_reason_chips.cpp"
