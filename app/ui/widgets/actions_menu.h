#pragma once

#include "app/ui/kit/icons.h"

#include <QString>
#include <QToolButton>

#include <functional>
#include <vector>

class QMenu;

namespace ui {

// One entry of an "Actions" menu; id is also the entry's object name.
struct MenuAction {
    QString id;
    Icon icon;
    QString label;
    std::function<void()> onTap;
    bool enabled = true;
    bool destructive = false;
};

// The outlined "Actions" button of an app bar with its pop-up menu below it, in the program's
// label font, opened inside the window (towards the window's side away from the edge it is near).
class ActionsMenuButton : public QToolButton {
    Q_OBJECT
public:
    explicit ActionsMenuButton(const QString& label, QWidget* parent = nullptr);

    // Replaces the entries, in list order.
    void setActions(std::vector<MenuAction> actions);
    QMenu* actionsMenu() const { return menu_; }
    // Opens the menu under the button (above it when the window has no room below), kept inside
    // the window.
    void openMenu();

private:
    QMenu* menu_;
    std::vector<MenuAction> actions_;
};

} // namespace ui
