/*
 * Closes on Alt+Left from whichever widget it filters. Keys pressed in the find box that move in
 * the list go to the list, Enter runs onEnter, and the rest stay with the box for typing. Hiding,
 * however it comes about, reports through onHidden.
 */
#include "app/ui/widgets/dropdown_menu.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListView>

#include <utility>

namespace ui {

DropdownMenu::DropdownMenu(QWidget* owner) : QFrame(owner, Qt::Popup)
{
    setObjectName(QStringLiteral("dropdownMenu"));
    setAttribute(Qt::WA_NoMouseReplay);
    setAttribute(Qt::WA_DeleteOnClose);
    setFrameShape(QFrame::StyledPanel);
}

void DropdownMenu::hideEvent(QHideEvent* event)
{
    QFrame::hideEvent(event);
    // Emptied before the call, so a second hide doesn't report again.
    if (onHidden)
        std::exchange(onHidden, nullptr)();
}

bool DropdownMenu::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::KeyPress)
        return QFrame::eventFilter(watched, event);
    auto* key = static_cast<QKeyEvent*>(event);
    if (key->key() == Qt::Key_Left && key->modifiers() == Qt::AltModifier) {
        close();
        return true;
    }
    if (watched == find && list) {
        switch (key->key()) {
        case Qt::Key_Up:
        case Qt::Key_Down:
        case Qt::Key_PageUp:
        case Qt::Key_PageDown:
            // Delivered straight to the list, so the keyboard focus stays in the find box.
            QCoreApplication::sendEvent(list, event);
            return true;
        case Qt::Key_Return:
        case Qt::Key_Enter:
            if (onEnter)
                onEnter();
            return true;
        default:
            break;
        }
    }
    return QFrame::eventFilter(watched, event);
}

} // namespace ui
