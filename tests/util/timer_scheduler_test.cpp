/*
 * Takes one handle through its life on a real timer: a restart puts off a pending call, a restart
 * after a run makes it run again, and destroying the handle drops what is pending.
 */
#include "app/util/scheduler.h"

#include <QTest>
#include <gtest/gtest.h>

using namespace std::chrono_literals;

TEST(TimerSchedulerTest, restart_postponesAPendingCallAndRunsOneThatRanAgain)
{
    int runs = 0;
    std::unique_ptr<ScheduledCall> call = timerScheduler()->schedule(10ms, [&runs] { ++runs; });
    call->restart(1h);
    QTest::qWait(100);
    EXPECT_EQ(runs, 0) << "the restart moved the call out of reach";

    call->restart(0ms);
    ASSERT_TRUE(QTest::qWaitFor([&runs] { return runs == 1; }, 5000));
    call->restart(0ms);
    ASSERT_TRUE(QTest::qWaitFor([&runs] { return runs == 2; }, 5000)) << "a call that ran runs again";

    call->restart(0ms);
    call.reset();
    QTest::qWait(50);
    EXPECT_EQ(runs, 2) << "dropping the handle cancels it";
}
