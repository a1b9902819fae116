#pragma once

#include "app/util/scheduler.h"

#include <functional>
#include <memory>

// The automatic lock of the unlocked application: the idle period, restarted by every input
// event; the window events that lock at once when their preference is on; and the holds that keep
// the idle and leave locks off while the user works outside the window (a file dialog, a
// browser). It decides when to lock; the locking itself is its owner's.
class AutoLock {
public:
    // isUnlocked tells whether there is anything to lock; lock locks.
    AutoLock(std::shared_ptr<Scheduler> scheduler, std::function<bool()> isUnlocked, std::function<void()> lock);

    // Keeps the idle and leave locks off while it lives.
    class Hold {
    public:
        explicit Hold(AutoLock& lock) : lock_(&lock) { ++lock_->holds_; }
        ~Hold() { --lock_->holds_; }
        Hold(const Hold&) = delete;
        Hold& operator=(const Hold&) = delete;

    private:
        AutoLock* lock_;
    };
    Hold hold() { return Hold(*this); }
    int holds() const { return holds_; }

    // The idle period in minutes (0 = off), and whether this host reports input activity at all.
    int idleMinutes() const { return idleMinutes_; }
    void setIdleMinutes(int minutes) { idleMinutes_ = minutes; }
    bool idleActive() const { return idleActive_; }
    void setIdleActive(bool on) { idleActive_ = on; }
    bool idleTimerRunning() const { return idleTimer_ != nullptr; }
    // Starts the idle period again; stops the timer while there is nothing to lock.
    void noteActivity();
    void stopIdleTimer() { idleTimer_.reset(); }

    bool lockOnMinimize() const { return lockOnMinimize_; }
    void setLockOnMinimize(bool on) { lockOnMinimize_ = on; }
    bool lockOnSessionLock() const { return lockOnSessionLock_; }
    void setLockOnSessionLock(bool on) { lockOnSessionLock_ = on; }

    bool heldUntilResume() const { return heldUntilResume_; }
    void holdUntilResume() { heldUntilResume_ = true; }
    void onResumed() { heldUntilResume_ = false; }
    // The user left the application: locks unless a hold is on.
    void onLeftApp();
    void onMinimized();
    void onSessionLocked();

private:
    void idleExpired();

    std::shared_ptr<Scheduler> scheduler_;
    std::function<bool()> isUnlocked_;
    std::function<void()> lock_;
    int holds_ = 0;
    bool heldUntilResume_ = false;
    bool lockOnMinimize_ = true;
    bool lockOnSessionLock_ = true;
    int idleMinutes_ = 10;
    bool idleActive_ = false;
    std::unique_ptr<ScheduledCall> idleTimer_;
};
