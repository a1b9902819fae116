/*
 * Turns Enter and Return into button clicks with two event filters. One watches a page and sees
 * the key presses that reach the page widget itself; the other watches the application, sees keys
 * ahead of their receivers and acts only on a focused button. A key that causes a click is
 * consumed.
 */
#include "app/ui/shell/enter_presses.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPointer>
#include <QPushButton>
#include <QToolButton>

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
                // A disabled focused button counts as none, so the page's own button is tried
                // instead.
                QPushButton* pressed = focused && focused->isEnabled() ? focused : button_.data();
                if (pressed && pressed->isEnabled()) {
                    pressed->click();
                    return true;
                }
            }
        }
        return QObject::eventFilter(watched, event);
    }

private:
    // Becomes null if the button is destroyed first; Enter then passes on.
    QPointer<QPushButton> button_;
};

class FocusedButtonPresses : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::KeyPress)
            return false;
        const auto* key = static_cast<QKeyEvent*>(event);
        // Enter on the number pad carries KeypadModifier, so that one is masked out; Ctrl+Enter
        // still goes through untouched.
        if ((key->key() != Qt::Key_Return && key->key() != Qt::Key_Enter) ||
            (key->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier)
            return false;
        auto* button = qobject_cast<QAbstractButton*>(watched);
        // Application filters also see keys passed up to parent widgets, hence the focus test.
        if (!button || !button->hasFocus() || !button->isEnabled() || button->isCheckable())
            return false;
        auto* tool = qobject_cast<QToolButton*>(button);
        if (!(qobject_cast<QPushButton*>(button) || (tool && !tool->menu())))
            return false;
        button->click();
        return true;
    }
};

} // namespace

void pressOnEnter(QWidget* page, QPushButton* button)
{
    page->installEventFilter(new EnterPresses(button, page));
}

void pressFocusedButtonsOnEnter(QObject* owner)
{
    qApp->installEventFilter(new FocusedButtonPresses(owner));
}

} // namespace ui
