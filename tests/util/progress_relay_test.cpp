#include "app/util/progress_relay.h"

#include <QCoreApplication>
#include <QThread>
#include <QTest>

#include <gtest/gtest.h>

#include <thread>

// Reports sent from another thread arrive on the relay's own thread, every one, in order.
TEST(ProgressRelayTest, handsEveryReportToItsThreadInOrder)
{
    std::vector<qint64> seen;
    bool onOwnThread = true;
    const ProgressRelay relay = [&](const JobProgress& progress) {
        onOwnThread = onOwnThread && QThread::currentThread() == qApp->thread();
        seen.push_back(progress.done);
    };
    std::thread worker([relay] {
        for (qint64 i = 1; i <= 500; ++i)
            relay(JobProgress{i, 500, 0, 0});
    });
    worker.join();
    EXPECT_TRUE(seen.empty()) << "nothing is called on the sending thread";
    ASSERT_TRUE(QTest::qWaitFor([&] { return seen.size() == 500; }, 5000));
    for (std::size_t i = 0; i < seen.size(); ++i)
        EXPECT_EQ(seen[i], qint64(i) + 1);
    EXPECT_TRUE(onOwnThread);
}
