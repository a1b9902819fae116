/*
 * Swaps the button's text for a centred progress circle while work runs. The label is kept apart
 * in label_, so it survives the blank text and can be changed meanwhile.
 */
#include "app/ui/widgets/busy_button.h"

#include "app/ui/kit/buttons.h"
#include "app/ui/kit/theme.h"
#include "app/ui/widgets/progress_circle.h"

namespace ui {

BusyButton::BusyButton(const QString& label, const char* variant, QWidget* parent)
    : QPushButton(label, parent), label_(label), circle_(new ProgressCircle(18, 2, this))
{
    applyButtonVariant(this, variant);
    circle_->setColor(currentTheme().scheme.onSurface);
    circle_->hide();
}

void BusyButton::setBusy(bool busy)
{
    busy_ = busy;
    setEnabled(!busy);
    setText(busy ? QString() : label_);
    circle_->setVisible(busy);
}

void BusyButton::setLabel(const QString& label)
{
    label_ = label;
    if (!busy_)
        setText(label);
}

void BusyButton::resizeEvent(QResizeEvent* event)
{
    QPushButton::resizeEvent(event);
    // Centres the circle anew at each size: a button 118 wide puts an 18 wide circle at x = 50.
    circle_->move((width() - circle_->width()) / 2, (height() - circle_->height()) / 2);
}

} // namespace ui

#include "moc_busy_button.cpp"
