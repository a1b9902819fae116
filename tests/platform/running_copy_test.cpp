#include "app/platform/running_copy.h"
#include "app/util/run_on_worker.h"
#include "support/ended_lock_file.h"
#include "support/temp_dir.h"
#include "support/wait_for.h"

#include <QFile>
#include <QSignalSpy>

#include <gtest/gtest.h>

namespace {

using platform::ComeForwardAnswer;
using platform::RunningCopy;

ComeForwardAnswer askFromAnotherThread(const QString& folder)
{
    // The holder answers from this thread's event loop while the asking thread waits.
    return await(runOnWorker([folder] { return platform::askRunningCopyToComeForward(folder, QDeadlineTimer(10000)); }));
}

TEST(RunningCopyTest, oneCopyHoldsAFolder_untilItGoes_andFoldersAreHeldApart)
{
    TempDir one;
    TempDir other;
    std::unique_ptr<RunningCopy> first = RunningCopy::claim(one.dir.path());
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(RunningCopy::claim(one.dir.path()), nullptr);
    EXPECT_NE(RunningCopy::claim(other.dir.path()), nullptr);

    first.reset();
    EXPECT_NE(RunningCopy::claim(one.dir.path()), nullptr);
}

TEST(RunningCopyTest, aLaterStartsRequest_reachesTheHolder_whichAnswersEachOne)
{
    TempDir folder;
    const std::unique_ptr<RunningCopy> holder = RunningCopy::claim(folder.dir.path());
    ASSERT_NE(holder, nullptr);
    QSignalSpy asked(holder.get(), &RunningCopy::comeForwardAsked);

    EXPECT_EQ(askFromAnotherThread(folder.dir.path()), ComeForwardAnswer::cameForward);
    EXPECT_EQ(askFromAnotherThread(folder.dir.path()), ComeForwardAnswer::cameForward);
    EXPECT_EQ(asked.count(), 2);
}

TEST(RunningCopyTest, withNoCopyRunning_aRequestReachesNobody_evenWhereACopyRanBefore)
{
    TempDir folder;
    EXPECT_EQ(askFromAnotherThread(folder.dir.path()), ComeForwardAnswer::notReached);
    RunningCopy::claim(folder.dir.path()).reset();
    EXPECT_EQ(askFromAnotherThread(folder.dir.path()), ComeForwardAnswer::notReached);
}

// A copy killed while it ran leaves its lock file; one killed while writing it leaves it empty.
TEST(RunningCopyTest, theLockFileOfACopyThatWasKilled_isTakenOver)
{
    const QByteArray endedLock = lockFileOfEndedProcess();
    ASSERT_FALSE(endedLock.isEmpty());
    for (const QByteArray& left : {endedLock, QByteArray()}) {
        TempDir folder;
        QFile lock(folder.path(QStringLiteral("running.lock")));
        ASSERT_TRUE(lock.open(QIODevice::WriteOnly));
        lock.write(left);
        lock.close();

        const std::unique_ptr<RunningCopy> next = RunningCopy::claim(folder.dir.path());
        ASSERT_NE(next, nullptr) << left.constData();
        EXPECT_EQ(askFromAnotherThread(folder.dir.path()), ComeForwardAnswer::cameForward);
    }
}

} // namespace
