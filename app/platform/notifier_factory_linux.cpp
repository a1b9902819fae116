#include "app/platform/notifier_factory.h"

#include "app/platform/freedesktop_notifier.h"

#include <QDBusConnection>

namespace platform {

std::shared_ptr<LocalNotifier> makeNotifier(Clock clock, std::shared_ptr<Scheduler> scheduler)
{
    return std::make_shared<FreedesktopNotifier>(QDBusConnection::sessionBus(), std::move(clock), std::move(scheduler));
}

} // namespace platform
