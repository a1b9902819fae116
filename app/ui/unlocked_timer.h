#pragma once

#include "app/util/scheduler.h"

#include <QDateTime>
#include <QObject>

#include <chrono>
#include <functional>
#include <memory>

class AppState;

namespace ui {

// Runs a call once, after its delay has passed while the program was unlocked: the time the lock
// screen covers the window does not count, and after the unlock it runs on from where it stood. An
// undo offer keeps this way the time it promised, however long the lock. It starts at once
// (waiting for the unlock when made while locked), on the scheduler and the clock of the state;
// without a state it runs on the program's timers. Destroying it cancels the call, also from
// inside the call.
class UnlockedTimer : public QObject {
    Q_OBJECT
public:
    UnlockedTimer(AppState* state, std::chrono::milliseconds delay, std::function<void()> callback);
    ~UnlockedTimer() override;

private:
    // Stops the time at a lock and starts it again at the unlock.
    void follow();
    QDateTime now() const;

    AppState* state_;
    std::chrono::milliseconds left_;
    std::function<void()> callback_;
    // Set while the time runs: when it last started, and the call due when it runs out.
    QDateTime since_;
    std::unique_ptr<ScheduledCall> call_;
};

} // namespace ui
