/*
 * Runs delayed callbacks on Qt timers: each schedule() call gives a TimerCall that owns one
 * single-shot QTimer, which restart() reuses. The timer fires through the event loop of the thread
 * that called schedule(), so that thread needs one running.
 */
#include "app/util/scheduler.h"

#include <QTimer>

namespace {

class TimerCall : public ScheduledCall {
public:
    TimerCall(std::chrono::milliseconds delay, std::function<void()> callback) : timer_(new QTimer)
    {
        timer_->setSingleShot(true);
        QObject::connect(timer_, &QTimer::timeout, timer_, [callback = std::move(callback)] { callback(); });
        timer_->start(delay);
    }

    void restart(std::chrono::milliseconds delay) override { timer_->start(delay); }

    // The handle may be dropped by its own callback, while the timer is still delivering it.
    ~TimerCall() override
    {
        // Deletion waits for the event loop, so the timer is stopped first to keep the callback
        // from running after the handle is gone.
        timer_->stop();
        timer_->deleteLater();
    }

private:
    QTimer* timer_;
};

class TimerScheduler : public Scheduler {
public:
    std::unique_ptr<ScheduledCall> schedule(std::chrono::milliseconds delay,
                                            std::function<void()> callback) override
    {
        return std::make_unique<TimerCall>(delay, std::move(callback));
    }
};

} // namespace

std::shared_ptr<Scheduler> timerScheduler()
{
    static const auto scheduler = std::make_shared<TimerScheduler>();
    return scheduler;
}
