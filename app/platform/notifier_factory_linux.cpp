#include "app/platform/notifier_factory.h"

#include "app/platform/freedesktop_notifier.h"
#include "app/platform/reminder_timers.h"
#include "app/platform/systemd_timer_notifier.h"
#include "app/platform/user_service_manager.h"

#include <QCoreApplication>
#include <QDBusConnection>

namespace platform {

std::shared_ptr<LocalNotifier> makeNotifier(Clock clock, std::shared_ptr<Scheduler> scheduler)
{
    const QDBusConnection bus = QDBusConnection::sessionBus();
    // The user's service manager keeps the reminders while the program is closed. Without one the
    // program shows them itself, while it runs; timers an earlier run handed to a manager are
    // taken back, so that no reminder comes twice.
    if (UserServiceManager(bus).present())
        return std::make_shared<SystemdTimerNotifier>(bus, reminderFolder(), QCoreApplication::applicationFilePath(),
                                                      QCoreApplication::arguments().mid(1), std::move(clock));
    ReminderTimers::removeWithoutManager(reminderFolder());
    return std::make_shared<FreedesktopNotifier>(bus, std::move(clock), std::move(scheduler));
}

} // namespace platform
