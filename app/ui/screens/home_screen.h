#pragma once

#include "app/ui/navigator.h"

class AppState;
class QStackedWidget;
class QTabBar;

namespace ui {

// The first page of the navigator: the home shell with its three tabs (0 the collection, 1 the
// notifications, 2 the administration). Their contents come with the home screens; this shell
// already takes the tab that AppState asks for.
class HomeScreen : public Page {
    Q_OBJECT
public:
    explicit HomeScreen(AppState& state, QWidget* parent = nullptr);

    int selectedTab() const;
    void selectTab(int index);

private:
    // Takes AppState's pending tab when locked or unlocked; after this turn of the event loop it
    // closes the pages above the home page and selects that tab.
    void takePendingTab();

    AppState& state_;
    QTabBar* tabs_;
    QStackedWidget* contents_;
};

} // namespace ui
