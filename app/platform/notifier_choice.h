#pragma once

#include "app/platform/local_notifier.h"
#include "app/util/clock.h"
#include "app/util/scheduler.h"

#include <QDBusConnection>
#include <QString>
#include <QStringList>

#include <memory>

namespace platform {

// The choice of the Linux program's notification service, which makeNotifier makes on the session
// bus: where the user's service manager answers on the bus, its timers (SystemdTimerNotifier,
// with the reminders' units in the folder, running the program at the path, which was started
// with the arguments); otherwise the program's own road (FreedesktopNotifier), which shows the
// reminders while it runs, after taking back the timers an earlier run handed to a manager, so
// that no reminder comes twice.
std::shared_ptr<LocalNotifier> chooseNotifier(QDBusConnection bus, QString folder, QString program, QStringList arguments,
                                              Clock clock, std::shared_ptr<Scheduler> scheduler);

} // namespace platform
