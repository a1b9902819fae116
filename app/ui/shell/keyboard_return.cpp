#include "app/ui/shell/keyboard_return.h"

#include <QEvent>
#include <QPointer>
#include <QWidget>

namespace ui {

namespace {

// Not hidden in its window (which itself may not be shown yet).
bool shown(const QWidget* widget)
{
    return widget->isVisibleTo(widget->window());
}

// Waits on the control it belongs to until the control is enabled, then gives it the keyboard
// if the keyboard is still on park.
class KeyboardReturn : public QObject {
public:
    KeyboardReturn(QWidget* control, QWidget* park, Qt::FocusReason reason)
        : QObject(control), control_(control), park_(park), reason_(reason)
    {
        control->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == control_ && event->type() == QEvent::EnabledChange && control_->isEnabled()) {
            if (park_ && park_->window()->focusWidget() == park_ && shown(control_))
                control_->setFocus(reason_);
            control_->removeEventFilter(this);
            deleteLater();
        }
        return false;
    }

private:
    QWidget* control_;
    QPointer<QWidget> park_;
    Qt::FocusReason reason_;
};

} // namespace

void giveKeyboardBack(QWidget* control, QWidget* park, Qt::FocusReason reason)
{
    if (!control || !shown(control))
        return;
    if (control->isEnabled()) {
        control->setFocus(reason);
        return;
    }
    if (!park || !shown(park) || !park->isEnabled())
        return;
    park->setFocus(reason);
    new KeyboardReturn(control, park, reason);
}

} // namespace ui
