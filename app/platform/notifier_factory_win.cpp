/*
 * Makes the tray notifier with the application's window icon as set at the time of this call.
 */
#include "app/platform/notifier_factory.h"

#include "app/platform/tray_notifier.h"

#include <QGuiApplication>

namespace platform {

std::shared_ptr<LocalNotifier> makeNotifier(Clock clock, std::shared_ptr<Scheduler> scheduler)
{
    return std::make_shared<TrayNotifier>(QGuiApplication::windowIcon(), std::move(clock), std::move(scheduler));
}

} // namespace platform
