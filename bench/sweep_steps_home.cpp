// The home screen's steps: the unlock, the tabs, the tiles.

#include "app/app_view.h"
#include "app/models/home_layout.h"
#include "app/ui/screens/home/home_grid.h"
#include "app/ui/screens/home/notifications_screen.h"
#include "app/ui/shell/oxvale_app.h"
#include "bench/sweep_driver.h"
#include "bench/sweep_step_actions.h"
#include "bench/sweep_step_helpers.h"

#include <QScopeGuard>

#include <memory>

namespace bench::sweep {

// Plays the unlock and the home screen's tabs as input on named widgets, ending each step with a
// wait for the state it should produce. enterPin is the shared start: unlock adds a wait for the
// notifications list to it, and the list steps use it again after locking the program. The steps
// that open a tab go through Window::homeTab, which first closes pages still open over the home
// screen. Widgets are looked up afresh in each step, so no pointer is kept from one to the next.
void enterPin(Window& window)
{
    QWidget* field = waitShown(window.root, QStringLiteral("pinEdit"));
    typeInto(field, window.pin);
    press(Qt::Key_Return, field);
    waitUntil(QStringLiteral("the unlocked program"), [&] { return window.root->screen() == ui::OxvaleApp::Screen::unlocked; });
}

void unlock(Window& window)
{
    enterPin(window);
    auto* notifications = window.root->findChild<ui::NotificationsScreen*>(QStringLiteral("notifications-screen"));
    // The screen is looked up once, before the wait; the null test keeps a missing one from being
    // dereferenced, and the wait then cannot succeed.
    waitUntil(QStringLiteral("the notifications tab's list"), [&] { return notifications && notifications->hasPair(); });
}

void tiles(Window& window)
{
    window.homeTab(QStringLiteral("collection"));
    auto* grid = window.root->findChild<ui::HomeGrid*>();
    if (!grid)
        throw SweepStepFailed("the home grid is not built");
    // The wait asks about the standard layout's sections, and a single one without a count holds
    // it back.
    waitUntil(QStringLiteral("every tile's count"), [&] {
        for (const models::HomeSection& section : models::HomeLayout::standard().sections)
            if (!grid->countOf(section.id))
                return false;
        return true;
    });
}

void notificationsTab(Window& window)
{
    window.homeTab(QStringLiteral("notifications"));
    auto* notifications = window.root->findChild<ui::NotificationsScreen*>(QStringLiteral("notifications-screen"));
    waitPainted(QStringLiteral("the notifications list"), notifications,
                [&] { return notifications->hasPair() && notifications->isVisible(); });
}

void notificationMarkCleaned(Window& window)
{
    auto* notifications = window.root->findChild<ui::NotificationsScreen*>(QStringLiteral("notifications-screen"));
    // -1 stands for no count signalled yet, so a count of 0 still passes the test below. The slot
    // holds its own share of the number.
    auto counted = std::make_shared<int>(-1);
    const QMetaObject::Connection counting = QObject::connect(
        notifications, &ui::NotificationsScreen::attentionCounted, notifications, [counted](int count) { *counted = count; });
    const auto disconnect = qScopeGuard([&counting] { QObject::disconnect(counting); });
    QWidget* button = nullptr;
    waitUntil(QStringLiteral("a Mark cleaned button on a notification"),
              [&] { return (button = findShownPrefixed(notifications, QStringLiteral("mark-cleaned-"))) != nullptr; });
    // The name is copied before the click because the button may be destroyed with its
    // notification; the wait then searches by name.
    const QString name = button->objectName();
    click(notifications, name);
    waitUntil(QStringLiteral("the notification gone"), [&] { return *counted >= 0 && !findShown(notifications, name); });
}

void adminTab(Window& window)
{
    window.homeTab(QStringLiteral("admin"));
    waitShown(window.root, QStringLiteral("admin-screen"));
}

void editTiles(Window& window)
{
    window.homeTab(QStringLiteral("collection"));
    click(window.root, QStringLiteral("edit-home"));
    click(window.root, QStringLiteral("home-done"));
    // The edit button showing again tells that the tiles have left their editing state.
    waitShown(window.root, QStringLiteral("edit-home"));
}

void settings(Window& window)
{
    window.homeTab(QStringLiteral("collection"));
    click(window.root, QStringLiteral("home-settings"));
    waitTop(window, QStringLiteral("settings-screen"));
}

} // namespace bench::sweep
