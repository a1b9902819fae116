/*
 * Keeps one idle timer and turns window events into calls of lock_. noteActivity starts or
 * restarts the timer; when it runs out, idleExpired locks, or begins a new period while a hold is
 * on.
 */
#include "app/state/auto_lock.h"

AutoLock::AutoLock(std::shared_ptr<Scheduler> scheduler, std::function<bool()> isUnlocked, std::function<void()> lock)
    : scheduler_(std::move(scheduler)), isUnlocked_(std::move(isUnlocked)), lock_(std::move(lock))
{
}

void AutoLock::noteActivity()
{
    if (!idleActive_ || idleMinutes_ <= 0 || !isUnlocked_()) {
        idleTimer_.reset();
        return;
    }
    // One timer, started again on every input event.
    if (idleTimer_)
        idleTimer_->restart(std::chrono::minutes(idleMinutes_));
    else
        idleTimer_ = scheduler_->schedule(std::chrono::minutes(idleMinutes_), [this] { idleExpired(); });
}

void AutoLock::idleExpired()
{
    // Cleared first, so noteActivity below schedules a new call instead of restarting the one that
    // has fired.
    idleTimer_.reset();
    if (!isUnlocked_())
        return;
    if (holds_ < 1)
        lock_();
    else
        noteActivity();
}

void AutoLock::onLeftApp()
{
    if (holds_ < 1 && !heldUntilResume_)
        lock_();
}

void AutoLock::onMinimized()
{
    // Holds do not stop this lock.
    if (lockOnMinimize_)
        lock_();
}

void AutoLock::onSessionLocked()
{
    if (lockOnSessionLock_)
        lock_();
}
