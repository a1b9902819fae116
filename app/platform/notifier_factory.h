#pragma once

#include "app/platform/local_notifier.h"
#include "app/util/clock.h"
#include "app/util/scheduler.h"

#include <memory>

namespace platform {

// This system's notification service, timing its notifications with the clock and scheduler.
// One definition per system.
std::shared_ptr<LocalNotifier> makeNotifier(Clock clock, std::shared_ptr<Scheduler> scheduler);

} // namespace platform
