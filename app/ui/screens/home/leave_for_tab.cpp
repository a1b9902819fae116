/*
 * Polls until the app is unlocked with no file dialog open, then clears the panels and pages above
 * the home page and selects the tab, guarding the widgets that may die during a wait.
 */
#include "app/ui/screens/home/leave_for_tab.h"

#include "app/app_state.h"
#include "app/ui/screens/home/home_screen.h"
#include "app/ui/shell/modal.h"
#include "app/ui/shell/navigator.h"

#include <QApplication>
#include <QCoroTimer>
#include <QFileDialog>

#include <chrono>

namespace ui {

namespace {

constexpr auto waitStep = std::chrono::milliseconds(100);

bool mustWait(const AppState& state)
{
    return state.status() != AppStatus::unlocked || fileDialogOpen();
}

// The visible panels over the navigator's pages, the top one first.
QList<ModalPanel*> openPanels(const Navigator& navigator)
{
    QList<ModalPanel*> panels;
    for (ModalPanel* panel : navigator.findChildren<ModalPanel*>(Qt::FindDirectChildrenOnly))
        if (panel->isVisible())
            panels.prepend(panel);
    return panels;
}

} // namespace

bool fileDialogOpen()
{
    for (QWidget* top : QApplication::topLevelWidgets())
        if (qobject_cast<QFileDialog*>(top) && top->isVisible())
            return true;
    return false;
}

QCoro::Task<> leaveForTab(QPointer<HomeScreen> home, AppState* state, int tab)
{
    // Both conditions are tested again after each 100 ms step, home first, so the wait also ends
    // when the home page is destroyed.
    while (home && mustWait(*state)) {
        QTimer timer;
        timer.setSingleShot(true);
        timer.start(waitStep);
        co_await timer;
    }
    if (!home)
        co_return;
    if (QPointer<Navigator> navigator = Navigator::of(home)) {
        for (ModalPanel* panel : openPanels(*navigator))
            panel->close();
        // Depth 1 is the home page alone: from depth 3, two agreed pops reach it. The navigator is
        // tested again because it may be gone after the await.
        while (navigator && navigator->depth() > 1) {
            const bool left = co_await navigator->maybePop();
            if (!left)
                break;
        }
    }
    if (home)
        home->selectTab(tab);
}

} // namespace ui
