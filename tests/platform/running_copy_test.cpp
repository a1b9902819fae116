#include "app/platform/running_copy.h"
#include "app/util/run_on_worker.h"
#include "support/ended_lock_file.h"
#include "support/temp_dir.h"
#include "support/wait_for.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>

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

// However deep the data folder lies: a socket beside it could not take a path longer than the
// system allows (about 107 bytes), and a later start then waited in vain.
TEST(RunningCopyTest, aLaterStartsRequest_reachesTheHolder_whichAnswersEachOne_inAShallowOrDeepFolder)
{
    TempDir top;
    const QString deep = top.path(QString(60, u'd') + u'/' + QString(60, u'e') + u'/' + QString(60, u'f'));
    ASSERT_TRUE(QDir().mkpath(deep));
    for (const QString& folder : {top.dir.path(), deep}) {
        const std::unique_ptr<RunningCopy> holder = RunningCopy::claim(folder);
        ASSERT_NE(holder, nullptr);
        QSignalSpy asked(holder.get(), &RunningCopy::comeForwardAsked);

        EXPECT_EQ(askFromAnotherThread(folder), ComeForwardAnswer::cameForward) << folder.size();
        EXPECT_EQ(askFromAnotherThread(folder), ComeForwardAnswer::cameForward);
        EXPECT_EQ(asked.count(), 2);
    }
}

// The lock file, like every file of the data folder, is the user's alone: also one that an
// earlier version left open to others.
TEST(RunningCopyTest, theLockFileIsOpenToTheUserOnly)
{
    constexpr auto userOnly = QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser | QFile::WriteUser;
    for (const bool leftOpen : {false, true}) {
        TempDir folder;
        const QString path = folder.path(QStringLiteral("running.lock"));
        if (leftOpen) {
            QFile earlier(path);
            ASSERT_TRUE(earlier.open(QIODevice::WriteOnly));
            ASSERT_TRUE(earlier.setPermissions(userOnly | QFile::ReadGroup | QFile::ReadOther));
        }
        const std::unique_ptr<RunningCopy> holder = RunningCopy::claim(folder.dir.path());
        ASSERT_NE(holder, nullptr);
        EXPECT_EQ(QFileInfo(path).permissions(), userOnly) << leftOpen;
    }
}

// A copy that the system ended holds nothing, whatever process now has its number: here the lock
// file names this very process, a running copy of the same program. The file is never removed to
// take it, so a copy that is making it cannot lose it to a later start.
TEST(RunningCopyTest, aLockFileNamingALiveProcessOfTheProgram_isTakenWhenNoCopyHoldsIt_andIsNeverRemoved)
{
    QTemporaryDir model;
    QByteArray namingThisProcess;
    {
        QLockFile modelLock(model.filePath(QStringLiteral("model.lock")));
        ASSERT_TRUE(modelLock.tryLock(0));
        QFile written(model.filePath(QStringLiteral("model.lock")));
        ASSERT_TRUE(written.open(QIODevice::ReadOnly));
        namingThisProcess = written.readAll();
    }
    ASSERT_TRUE(namingThisProcess.startsWith(QByteArray::number(QCoreApplication::applicationPid()) + '\n'));
    TempDir folder;
    const QString path = folder.path(QStringLiteral("running.lock"));
    QFile lock(path);
    ASSERT_TRUE(lock.open(QIODevice::WriteOnly));
    lock.write(namingThisProcess);
    lock.close();

    const std::unique_ptr<RunningCopy> holder = RunningCopy::claim(folder.dir.path());
    ASSERT_NE(holder, nullptr);
    EXPECT_EQ(RunningCopy::claim(folder.dir.path()), nullptr);
    EXPECT_TRUE(QFileInfo::exists(path)) << "a refused start leaves the holder's file";
    EXPECT_EQ(askFromAnotherThread(folder.dir.path()), ComeForwardAnswer::cameForward);
}

// The lock is the system's: held by another process until that process is killed, then free.
TEST(RunningCopyTest, aLockHeldByAnotherProcess_isFreeOnceThatProcessIsKilled)
{
    TempDir folder;
    QProcess other;
    // One process that takes the file's lock with flock(1), as a running copy does, and keeps it.
    other.start(QStringLiteral("sh"), {QStringLiteral("-c"), QStringLiteral("exec 9>\"$0\"; flock -n 9 && echo held && exec sleep 60"),
                                      folder.path(QStringLiteral("running.lock"))});
    ASSERT_TRUE(other.waitForReadyRead(10000)) << "flock(1) did not start";
    EXPECT_EQ(RunningCopy::claim(folder.dir.path()), nullptr);

    other.kill();
    ASSERT_TRUE(other.waitForFinished(10000));
    EXPECT_NE(RunningCopy::claim(folder.dir.path()), nullptr);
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
