/*
 * Checks when AppState locks and unlocks, with time moved by hand so that idle periods of many
 * minutes pass at once and end at an exact step. The fixture gives the state one scheduler as both
 * its clock and its timer source. A typical test switches idle tracking on, sets a PIN to get
 * unlocked, then advances time or sends a window event and compares the status. Holds, PIN entry,
 * leaving the app and the stored lock preferences are checked against the same state, and the
 * in-memory store lets a test read the saved text or make writes fail.
 */
#include "app/app_state.h"

#include "support/manual_scheduler.h"
#include "support/memory_key_value_store.h"

#include <QCoroFuture>
#include <QCoroTask>
#include <QPromise>
#include <QSignalSpy>
#include "support/task_failure.h"

#include <gtest/gtest.h>

using namespace std::chrono_literals;

namespace {

// The lock half of AppState over an in-memory key store and a manual clock. The status comes
// from setting the first PIN, which unlocks.
class AppStateLockTest : public ::testing::Test {
protected:
    // Members are built in the order they are declared and destroyed in reverse, so the store and
    // the scheduler must stay above the state that takes them in its options.
    std::shared_ptr<MemoryKeyValueStore> store = std::make_shared<MemoryKeyValueStore>();
    std::shared_ptr<ManualScheduler> scheduler = std::make_shared<ManualScheduler>();
    AppState state{AppState::Options{store, scheduler->clock(), scheduler, 1000}};

    void unlockWithIdleLock(int minutes = 10)
    {
        // Without this call no idle period runs, as idleLock_runsOnlyWhenTheHostTracksActivity
        // shows. Setting the PIN comes last because it unlocks, and by then the tracking and the
        // length of the period are in place.
        state.setIdleLockActive(true);
        await(state.setIdleLockMinutes(minutes));
        await(state.setInitialPin(QStringLiteral("1357")));
        ASSERT_EQ(state.status(), AppStatus::unlocked);
    }
};

TEST_F(AppStateLockTest, idleLock_locksAfterTheFullPeriodWithoutActivity)
{
    unlockWithIdleLock();
    // Traced: activity comes at minute 9, so minute 18 is only 9 minutes into the new period and
    // minute 19 completes its 10. A timer that ignored the activity would have locked at minute
    // 10.
    scheduler->advance(9min);
    state.noteActivity();
    scheduler->advance(9min);
    EXPECT_EQ(state.status(), AppStatus::unlocked) << "a key press restarts the full period";
    scheduler->advance(1min);
    EXPECT_EQ(state.status(), AppStatus::locked);
    EXPECT_FALSE(state.idleTimerRunning());
}

TEST_F(AppStateLockTest, inputEvents_restartTheOneIdleTimerInsteadOfMakingNewOnes)
{
    unlockWithIdleLock();
    // The scheduler's counter is compared before and after the events, so timers made while
    // unlocking do not count. One new timer at most may appear over 100 events.
    const int before = scheduler->scheduled;
    for (int event = 0; event < 100; ++event) {
        scheduler->advance(1s);
        state.noteActivity();
    }
    EXPECT_LE(scheduler->scheduled - before, 1);
    EXPECT_EQ(scheduler->pending(), 1);
    // The last activity falls on the last one-second step, so the period is measured from there:
    // one second short of 10 minutes is still unlocked, and the next second locks.
    scheduler->advance(10min - 1s);
    EXPECT_EQ(state.status(), AppStatus::unlocked);
    scheduler->advance(1s);
    EXPECT_EQ(state.status(), AppStatus::locked);
}

TEST_F(AppStateLockTest, idleLock_runsOnlyWhenTheHostTracksActivity)
{
    // The PIN is set without setIdleLockActive(true), so 60 minutes, six times the fallback period
    // of 10, pass without a lock.
    await(state.setInitialPin(QStringLiteral("1357")));
    scheduler->advance(60min);
    EXPECT_EQ(state.status(), AppStatus::unlocked);
}

TEST_F(AppStateLockTest, idleLockOff_stopsTheTimerAtOnce_andFiveRestartsIt)
{
    unlockWithIdleLock();
    // Zero means off. The running timer has to go when the setter is done, or the period begun at
    // the unlock would still lock 10 minutes after it.
    await(state.setIdleLockMinutes(0));
    EXPECT_FALSE(state.idleTimerRunning());
    scheduler->advance(120min);
    EXPECT_EQ(state.status(), AppStatus::unlocked);

    // A new non-zero choice starts a period from the moment it is set, without any activity: 4
    // minutes are not enough, the fifth locks.
    await(state.setIdleLockMinutes(5));
    scheduler->advance(4min);
    EXPECT_EQ(state.status(), AppStatus::unlocked);
    scheduler->advance(1min);
    EXPECT_EQ(state.status(), AppStatus::locked);
}

TEST_F(AppStateLockTest, setIdleLockMinutes_storesOnlyAllowedChoices)
{
    // A number that is not a choice becomes 10 and is not moved to the nearest choice: 60 gives
    // 10, not 30. The order of the rows matters too: -1 follows 0 and still gives 10, so the
    // fallback is not the value held before.
    const struct {
        int given;
        int kept;
    } cases[] = {{7, 10}, {5, 5}, {30, 30}, {0, 0}, {-1, 10}, {60, 10}};
    for (const auto& c : cases) {
        await(state.setIdleLockMinutes(c.given));
        EXPECT_EQ(state.idleLockMinutes(), c.kept) << c.given;
        EXPECT_EQ(store->values.value(QStringLiteral("pref_idle_lock_minutes")), QString::number(c.kept)) << c.given;
    }
}

TEST_F(AppStateLockTest, idleExpiryDuringAHold_startsANewPeriodInstead)
{
    unlockWithIdleLock();
    // The promise plays a dialog that stays open: the action awaits its future, so the hold lasts
    // until finish() is called.
    QPromise<void> release;
    release.start();
    // A QCoro task runs at once up to its first suspension, so the hold is already counted on the
    // next line although nothing has awaited the task yet.
    auto held = state.withoutAutoLock([dialog = release.future()]() -> QCoro::Task<> { co_await dialog; });
    EXPECT_EQ(state.autoLockHolds(), 1);
    // The period runs out at minute 10 while the hold is on, and a new one begins instead of a
    // lock. With the hold gone, the lock comes at minute 20.
    scheduler->advance(10min);
    EXPECT_EQ(state.status(), AppStatus::unlocked) << "the hold postpones the idle lock";
    release.finish();
    await(std::move(held));
    EXPECT_EQ(state.autoLockHolds(), 0);
    scheduler->advance(10min);
    EXPECT_EQ(state.status(), AppStatus::locked) << "locks when the period after the hold runs out";
}

TEST_F(AppStateLockTest, withoutAutoLock_releasesTheHoldWhenTheActionFails)
{
    // The unreachable co_return makes this lambda a coroutine. Without it the exception would
    // leave the plain call directly instead of being carried by the task, which is the path under
    // test.
    auto failing = state.withoutAutoLock([]() -> QCoro::Task<> {
        throw std::runtime_error("dialog failed");
        co_return;
    });
    EXPECT_TASK_THROW(std::move(failing), std::runtime_error);
    EXPECT_EQ(state.autoLockHolds(), 0);
    // The form with a type argument hands the action's result on to the caller. It also shows that
    // a failed action does not prevent the next one from running.
    const int value = await(state.withoutAutoLock<int>([]() -> QCoro::Task<int> { co_return 42; }));
    EXPECT_EQ(value, 42);
}

// The table below fills these members by position, so changing their order means changing each
// row.
struct WindowEventCase {
    const char* what;
    bool minimized;   // else session locked
    bool preference;  // the matching lock preference
    bool holdRunning; // a file dialog runs under withoutAutoLock
    AppStatus after;
};

TEST_F(AppStateLockTest, windowEvents_lockWhenTheirPreferenceIsOn_evenDuringAHold)
{
    const WindowEventCase cases[] = {
        {"minimized, on", true, true, false, AppStatus::locked},
        {"minimized, off", true, false, false, AppStatus::unlocked},
        {"minimized during a dialog", true, true, true, AppStatus::locked},
        {"session locked, on", false, true, false, AppStatus::locked},
        {"session locked, off", false, false, false, AppStatus::unlocked},
        {"session locked during a dialog", false, true, true, AppStatus::locked},
    };
    for (const auto& c : cases) {
        // Each row gets its own state, since a lock left by one row would decide the next. The
        // store is shared, but both preferences and the PIN are set again before the event.
        AppState s{AppState::Options{store, scheduler->clock(), scheduler, 1000}};
        // The preference that does not belong to the event is always on. A handler that looked at
        // the wrong one would therefore lock in the two "off" rows and fail them.
        await(s.setLockOnMinimize(c.minimized ? c.preference : true));
        await(s.setLockOnSessionLock(c.minimized ? true : c.preference));
        await(s.setInitialPin(QStringLiteral("1357")));
        QPromise<void> release;
        release.start();
        // Optional because only some rows start an action. It must outlive the event, so that the
        // hold is still on when the status is compared.
        std::optional<QCoro::Task<>> held;
        if (c.holdRunning)
            held.emplace(s.withoutAutoLock([dialog = release.future()]() -> QCoro::Task<> { co_await dialog; }));
        if (c.minimized)
            s.onMinimized();
        else
            s.onSessionLocked();
        EXPECT_EQ(s.status(), c.after) << c.what;
        // The promise must finish before the held task is awaited, as the action waits for it and
        // the await would otherwise never end.
        release.finish();
        if (held)
            await(std::move(*held));
    }
}

TEST_F(AppStateLockTest, lock_actsOnlyWhenUnlocked)
{
    // Neither init() nor a PIN has run, so the status is still loading. A lock from here would
    // skip start-up, so all three ways to ask for one leave the status alone and send no signal.
    QSignalSpy changed(&state, &AppState::changed);
    state.onMinimized();
    state.onSessionLocked();
    state.lock();
    EXPECT_EQ(state.status(), AppStatus::loading);
    EXPECT_EQ(changed.count(), 0);
}

TEST_F(AppStateLockTest, wrongPin_leavesLockedWithoutTimer_rightPinUnlocksAndStartsAPeriod)
{
    unlockWithIdleLock();
    state.lock();
    // The spy starts after lock(), so its count covers the PIN attempts alone: none for the wrong
    // PIN, one for the right one.
    QSignalSpy changed(&state, &AppState::changed);
    const auto wrong = await(state.unlockWithPin(QStringLiteral("0000")));
    EXPECT_EQ(wrong.check, security::PinCheck::wrong);
    EXPECT_EQ(state.status(), AppStatus::locked);
    EXPECT_FALSE(state.idleTimerRunning());
    EXPECT_EQ(changed.count(), 0);

    const auto right = await(state.unlockWithPin(QStringLiteral("1357")));
    EXPECT_EQ(right.check, security::PinCheck::ok);
    EXPECT_EQ(state.status(), AppStatus::unlocked);
    EXPECT_TRUE(state.idleTimerRunning());
    EXPECT_EQ(changed.count(), 1);
}

TEST_F(AppStateLockTest, activityWhileLocked_startsNoTimer)
{
    unlockWithIdleLock();
    state.lock();
    state.noteActivity();
    EXPECT_FALSE(state.idleTimerRunning());
}

TEST_F(AppStateLockTest, leavingTheApp_locksOnlyWithoutHolds)
{
    await(state.setInitialPin(QStringLiteral("1357")));
    // This hold covers one trip out of the app. onResumed() ends it, so leaving a second time
    // locks.
    state.holdLockUntilResume();
    state.onLeftApp();
    EXPECT_EQ(state.status(), AppStatus::unlocked);
    state.onResumed();
    EXPECT_FALSE(state.lockHeldUntilResume());
    state.onLeftApp();
    EXPECT_EQ(state.status(), AppStatus::locked);
}

TEST_F(AppStateLockTest, biometrics_areNotOfferedOnThisHost)
{
    // The refusal is the returned false, not an exception, and nothing reaches the store.
    EXPECT_FALSE(await(state.setBiometricsEnabled(true)));
    EXPECT_FALSE(await(state.unlockWithBiometrics()));
    EXPECT_FALSE(state.biometricsEnabled());
    EXPECT_FALSE(store->values.contains(QStringLiteral("pref_biometrics")));
}

TEST_F(AppStateLockTest, lockSetters_storeOneOrZeroAndNotify)
{
    QSignalSpy changed(&state, &AppState::changed);
    await(state.setLockOnMinimize(false));
    await(state.setLockOnSessionLock(false));
    EXPECT_EQ(store->values.value(QStringLiteral("pref_lock_minimize")), QStringLiteral("0"));
    EXPECT_EQ(store->values.value(QStringLiteral("pref_lock_session")), QStringLiteral("0"));
    EXPECT_EQ(changed.count(), 2);
}

TEST_F(AppStateLockTest, failedWrite_keepsTheNewValueWithoutNotifying)
{
    store->failing = true;
    QSignalSpy changed(&state, &AppState::changed);
    // The value changes in memory first, then comes the write, then the signal. A write that
    // throws therefore leaves the new value in place and the signal unsent.
    EXPECT_TASK_THROW(state.setLockOnMinimize(false), security::KeyStoreError);
    EXPECT_FALSE(state.lockOnMinimize());
    EXPECT_EQ(changed.count(), 0);
}

} // namespace
