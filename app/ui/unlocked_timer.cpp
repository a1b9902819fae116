/*
 * Counts the delay down only while the state is not locked: follow() runs at construction and at
 * each AppState::changed, and either stores what remains and drops the scheduled call, or
 * schedules one for the rest.
 */
#include "app/ui/unlocked_timer.h"

#include "app/app_state.h"

#include <algorithm>
#include <utility>

namespace ui {

UnlockedTimer::UnlockedTimer(AppState* state, std::chrono::milliseconds delay, std::function<void()> callback)
    : state_(state), left_(delay), callback_(std::move(callback))
{
    if (state_)
        connect(state_, &AppState::changed, this, &UnlockedTimer::follow);
    follow();
}

UnlockedTimer::~UnlockedTimer() = default;

QDateTime UnlockedTimer::now() const
{
    return state_ ? state_->clock()() : QDateTime::currentDateTime();
}

void UnlockedTimer::follow()
{
    // Empty once the call has run, so later state changes start nothing.
    if (!callback_)
        return;
    const bool locked = state_ && state_->status() == AppStatus::locked;
    if (locked && call_) {
        call_.reset();
        // With 5000 ms left and a lock 2000 ms after since_, 3000 ms remain; a clock set back
        // counts as 0 ms.
        const auto ran = std::chrono::milliseconds(std::max<qint64>(0, since_.msecsTo(now())));
        left_ = std::max(std::chrono::milliseconds(0), left_ - ran);
    } else if (!locked && !call_) {
        since_ = now();
        Scheduler& scheduler = state_ ? state_->scheduler() : *timerScheduler();
        call_ = scheduler.schedule(left_, [this] {
            // The call may end this object: it is taken out first.
            const std::function<void()> due = std::exchange(callback_, {});
            due();
        });
    }
}

} // namespace ui

#include "moc_unlocked_timer.cpp"
