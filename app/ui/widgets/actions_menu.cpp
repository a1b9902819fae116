#include "app/ui/widgets/actions_menu.h"

#include "app/ui/theme.h"

#include <QMenu>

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
    menu_ = new QMenu(this);
    setMenu(menu_);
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
