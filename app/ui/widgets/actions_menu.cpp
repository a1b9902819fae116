#include "app/ui/widgets/actions_menu.h"

#include "app/ui/kit/theme.h"

#include <QMenu>

#include <algorithm>

namespace ui {

ActionsMenuButton::ActionsMenuButton(const QString& label, QWidget* parent) : QToolButton(parent)
{
    setObjectName(QStringLiteral("actions-menu"));
    setText(label);
    setToolTip(label);
    setIcon(makeIcon(Icon::moreVert, currentTheme().scheme.onSurface));
    setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    setPopupMode(QToolButton::InstantPopup);
    setProperty("outlinedTool", true);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    // A menu is a window of its own, which takes no font from the button: it is given the label
    // style of the program's buttons.
    menu_ = new QMenu(this);
    menu_->setObjectName(QStringLiteral("actions-menu-list"));
    setTextStyle(menu_, TextStyle::labelLarge);
    connect(this, &QToolButton::clicked, this, &ActionsMenuButton::openMenu);
}

void ActionsMenuButton::openMenu()
{
    const QSize size = menu_->sizeHint();
    const QRect button(mapToGlobal(QPoint(0, 0)), this->size());
    const QRect inside(window()->mapToGlobal(QPoint(0, 0)), window()->size());
    // Aligned with the button's end, kept within the window's width.
    const int x = std::clamp(button.right() + 1 - size.width(), inside.left(), std::max(inside.left(), inside.right() + 1 - size.width()));
    int y = button.bottom() + 1;
    if (y + size.height() > inside.bottom() + 1)
        y = std::max(inside.top(), button.top() - size.height());
    menu_->popup(QPoint(x, y));
}

void ActionsMenuButton::setActions(std::vector<MenuAction> actions)
{
    actions_ = std::move(actions);
    menu_->clear();
    const ColorScheme& scheme = currentTheme().scheme;
    for (const MenuAction& entry : actions_) {
        QAction* action = menu_->addAction(makeIcon(entry.icon, entry.destructive ? scheme.error : scheme.onSurface),
                                           entry.label);
        action->setObjectName(entry.id);
        action->setEnabled(entry.enabled);
        action->setProperty("destructive", entry.destructive);
        const QString id = entry.id;
        connect(action, &QAction::triggered, this, [this, id] {
            for (const MenuAction& candidate : actions_) {
                if (candidate.id == id && candidate.enabled && candidate.onTap) {
                    // The entry's action may replace the entries; it runs on a copy.
                    const std::function<void()> run = candidate.onTap;
                    run();
                    return;
                }
            }
        });
    }
}

} // namespace ui

#include "moc_actions_menu.cpp"
