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
            if ((key == Qt::Key_Return || key == Qt::Key_Enter) && button_ && button_->isEnabled()) {
                button_->click();
                return true;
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
