#pragma once

#include <chrono>
#include <functional>
#include <memory>

// A call waiting to run once; destroying the handle cancels it.
class ScheduledCall {
public:
    virtual ~ScheduledCall() = default;
};

// Runs a callback once after a delay, on the thread that scheduled it. The application uses
// timers; tests use a manual scheduler, so idle and lockout periods pass without waiting.
class Scheduler {
public:
    virtual ~Scheduler() = default;
    virtual std::unique_ptr<ScheduledCall> schedule(std::chrono::milliseconds delay,
                                                    std::function<void()> callback) = 0;
};

// The scheduler of the running application: one single-shot timer per call.
std::shared_ptr<Scheduler> timerScheduler();
