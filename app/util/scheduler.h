#pragma once

#include <chrono>
#include <functional>
#include <memory>

// A call waiting to run once; destroying the handle cancels it.
class ScheduledCall {
public:
    virtual ~ScheduledCall() = default;
    // Waits again from now for the delay, then runs the call once, also when it has run already.
    // Costs no more than moving the time, so it may be called on every input event.
    virtual void restart(std::chrono::milliseconds delay) = 0;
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
