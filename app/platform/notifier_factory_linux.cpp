/*
 * Picks the notification service once, when it is made: makeNotifier() gathers the session bus,
 * the reminder folder and the running program's path and arguments, and chooseNotifier() asks
 * whether a user service manager is present. A manager that appears or goes later does not change
 * the choice.
 */
#include "app/platform/notifier_factory.h"

#include "app/platform/freedesktop_notifier.h"
#include "app/platform/notifier_choice.h"
#include "app/platform/reminder_timers.h"
#include "app/platform/systemd_timer_notifier.h"
#include "app/platform/user_service_manager.h"

#include <QCoreApplication>

namespace platform {

std::shared_ptr<LocalNotifier> chooseNotifier(QDBusConnection bus, QString folder, QString program, QStringList arguments,
                                              Clock clock, std::shared_ptr<Scheduler> scheduler)
{
    if (UserServiceManager(bus).present())
        return std::make_shared<SystemdTimerNotifier>(bus, std::move(folder), std::move(program), std::move(arguments),
                                                      std::move(clock));
    ReminderTimers::removeWithoutManager(folder);
    return std::make_shared<FreedesktopNotifier>(bus, std::move(clock), std::move(scheduler));
}

std::shared_ptr<LocalNotifier> makeNotifier(Clock clock, std::shared_ptr<Scheduler> scheduler)
{
    // mid(1) drops the program's own name, since its path is passed separately.
    return chooseNotifier(QDBusConnection::sessionBus(), reminderFolder(), QCoreApplication::applicationFilePath(),
                          QCoreApplication::arguments().mid(1), std::move(clock), std::move(scheduler));
}

} // namespace platform
