#include "app/util/progress_relay.h"

#include <QCoreApplication>
#include <QThread>
#include <QTest>

#include <gtest/gtest.h>

#include <thread>

// Reports sent from another thread arrive on the relay's own thread, in order. Those of steps
// between a stage's first and last that wait to be handed over are replaced by the next report, so
// a job that reports faster than the thread turns its event loop costs the thread a few calls, not
// one per report; the first and last report of each stage always arrive.
TEST(ProgressRelayTest, handsReportsToItsThreadInOrderReplacingWaitingStepsButNotAStagesEnds)
{
    std::vector<std::pair<qint64, qint64>> seen;
    bool onOwnThread = true;
    const ProgressRelay relay = [&](const JobProgress& progress) {
        onOwnThread = onOwnThread && QThread::currentThread() == qApp->thread();
        seen.emplace_back(progress.done, progress.total);
    };
    std::thread worker([relay] {
        for (qint64 i = 0; i <= 500; ++i)
            relay(JobProgress{i, 500, 0, 0});
        for (qint64 i = 0; i <= 3; ++i)
            relay(JobProgress{i, 3, 0, 0});
    });
    worker.join();
    EXPECT_TRUE(seen.empty()) << "nothing is called on the sending thread";
    ASSERT_TRUE(QTest::qWaitFor([&] { return !seen.empty() && seen.back() == std::pair<qint64, qint64>(3, 3); }, 5000));
    // Every report was sent before the thread turned its loop.
    EXPECT_EQ(seen, (std::vector<std::pair<qint64, qint64>>{{0, 500}, {500, 500}, {0, 3}, {3, 3}}));
    EXPECT_TRUE(onOwnThread);

    // Once handed over, a step's report is handed over on its own.
    relay(JobProgress{1, 3, 0, 0});
    ASSERT_TRUE(QTest::qWaitFor([&] { return seen.size() == 5; }, 5000));
    EXPECT_EQ(seen.back(), (std::pair<qint64, qint64>(1, 3)));
}
