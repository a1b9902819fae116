/*
 * Gives a page an Enter key action through an event filter. The page is the filter's parent, so
 * the filter lives as long as the page, while the QPointer allows the button to be deleted
 * earlier.
 */
#include "app/ui/enter_presses.h"

#include <QKeyEvent>
#include <QPointer>
#include <QPushButton>

namespace ui {

namespace {

class EnterPresses : public QObject {
public:
    EnterPresses(QPushButton* button, QObject* parent) : QObject(parent), button_(button) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent*>(event)->key();
            if (key == Qt::Key_Return || key == Qt::Key_Enter) {
                // A push button with the focus is pressed itself; otherwise the page's button.
                const auto* page = static_cast<QWidget*>(watched);
                auto* focused = qobject_cast<QPushButton*>(page->focusWidget());
                // A focused button that is disabled gives way to the page's button, which must
                // then be enabled itself.
                QPushButton* pressed = focused && focused->isEnabled() ? focused : button_.data();
                if (pressed && pressed->isEnabled()) {
                    pressed->click();
                    // Ends the event here; when nothing could be pressed, it goes on to the page
                    // as usual.
                    return true;
                }
            }
        }
        return QObject::eventFilter(watched, event);
    }

private:
    QPointer<QPushButton> button_;
};

} // namespace

void pressOnEnter(QWidget* page, QPushButton* button)
{
    page->installEventFilter(new EnterPresses(button, page));
}

} // namespace ui
