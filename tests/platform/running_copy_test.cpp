#include "app/platform/running_copy.h"
#include "app/util/run_on_worker.h"
#include "app/util/user_error.h"
#include "support/ended_lock_file.h"
#include "support/scoped_env.h"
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
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include <pwd.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

using platform::ComeForwardAnswer;
using platform::RunningCopy;

ComeForwardAnswer askFromAnotherThread(const QString& folder, const platform::ComeForwardRequest& request = {})
{
    // The holder answers from this thread's event loop while the asking thread waits.
    return await(runOnWorker(
        [folder, request] { return platform::askRunningCopyToComeForward(folder, QDeadlineTimer(10000), request); }));
}

struct Ownership {
    uid_t owner;
    mode_t mode;
};
std::optional<Ownership> ownershipOf(const QString& path)
{
    struct stat info = {};
    if (::lstat(QFile::encodeName(path).constData(), &info) != 0)
        return std::nullopt;
    return Ownership{info.st_uid, mode_t(info.st_mode & 07777)};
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

// A payload of 4,070 characters or more made a request longer than the holder read, which it
// dropped: the later start waited, then said Quelbrook was already running. Payloads of many
// kilobytes are handed over whole.
TEST(RunningCopyTest, aLongPayload_isHandedOverWhole)
{
    TempDir folder;
    const std::unique_ptr<RunningCopy> holder = RunningCopy::claim(folder.dir.path());
    ASSERT_NE(holder, nullptr);
    QSignalSpy asked(holder.get(), &RunningCopy::comeForwardAsked);
    for (const QString& payload : {QString(4070, u'p'), QString(60000, u'p'),
                                   QString(20000, u'\x01') + QString(20000, u'\u00e9') + QStringLiteral("\"\\\n")}) {
        asked.clear();
        EXPECT_EQ(askFromAnotherThread(folder.dir.path(), {payload, QStringLiteral("token")}), ComeForwardAnswer::cameForward)
            << payload.size();
        ASSERT_EQ(asked.count(), 1) << payload.size();
        EXPECT_EQ(asked.front().front().toString(), payload);
    }
}

// A connection to the holder's socket made as a later start makes it, that says nothing; -1 when
// none could be made.
int silentConnection(const QString& folder)
{
    const QByteArray path = QFile::encodeName(platform::runningCopySocket(folder));
    sockaddr_un address = {};
    address.sun_family = AF_UNIX;
    if (path.size() >= qsizetype(sizeof(address.sun_path)))
        return -1;
    std::memcpy(address.sun_path, path.constData(), size_t(path.size()));
    const int handle = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (handle >= 0 && ::connect(handle, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) != 0) {
        ::close(handle);
        return -1;
    }
    return handle;
}

// Whether a later start reaches the holder before the time is up, asking again while it is not.
bool reachedWithin(const QString& folder, int milliseconds)
{
    return QTest::qWaitFor([&] { return askFromAnotherThread(folder) == ComeForwardAnswer::cameForward; }, milliseconds);
}

// Connections the holder could not take (the process out of open files) closed its server and
// deleted its socket for good: every later start then said Quelbrook was already running, and an
// opened reminder never reached the window. The server listens again.
TEST(RunningCopyTest, afterAConnectionItCouldNotTake_theHolderListensAgain_andLaterStartsReachIt)
{
    TempDir folder;
    const std::unique_ptr<RunningCopy> holder = RunningCopy::claim(folder.dir.path());
    ASSERT_NE(holder, nullptr);
    // Waiting to be taken while this thread runs no events.
    std::vector<int> waiting;
    for (int i = 0; i < 3; ++i) {
        waiting.push_back(silentConnection(folder.dir.path()));
        ASSERT_GE(waiting.back(), 0);
    }
    rlimit limit = {};
    ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &limit), 0);
    rlimit lowered = limit;
    lowered.rlim_cur = std::min<rlim_t>(limit.rlim_cur, 4096);
    ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &lowered), 0);
    std::vector<int> taken;
    for (int handle = ::dup(0); handle >= 0; handle = ::dup(0))
        taken.push_back(handle);
    // The holder finds the connections but can take none.
    QTest::qWait(200);
    for (const int handle : taken)
        ::close(handle);
    ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &limit), 0);
    for (const int handle : waiting)
        ::close(handle);

    EXPECT_TRUE(reachedWithin(folder.dir.path(), 10000)) << "the holder no longer listens";
    EXPECT_TRUE(reachedWithin(folder.dir.path(), 10000));
}

// A connection held open without a word is let go of after a while, so that a thousand of them do
// not use up the holder's open files.
TEST(RunningCopyTest, aConnectionThatSaysNothing_isDroppedAfterAWhile)
{
    TempDir folder;
    const std::unique_ptr<RunningCopy> holder = RunningCopy::claim(folder.dir.path());
    ASSERT_NE(holder, nullptr);
    const int silent = silentConnection(folder.dir.path());
    ASSERT_GE(silent, 0);
    const auto closedByTheHolder = [&] {
        char byte = 0;
        return ::recv(silent, &byte, 1, MSG_DONTWAIT) == 0;
    };
    QTest::qWait(500);
    EXPECT_FALSE(closedByTheHolder());
    EXPECT_TRUE(QTest::qWaitFor(closedByTheHolder, 10000));
    ::close(silent);
    EXPECT_TRUE(reachedWithin(folder.dir.path(), 10000));
}

// A start from an opened reminder hands the running copy the payload and the desktop's activation
// token for its window; a plain start hands on empty ones.
TEST(RunningCopyTest, aLaterStartsPayloadAndActivationToken_reachTheHolder)
{
    TempDir folder;
    const std::unique_ptr<RunningCopy> holder = RunningCopy::claim(folder.dir.path());
    ASSERT_NE(holder, nullptr);
    QSignalSpy asked(holder.get(), &RunningCopy::comeForwardAsked);

    EXPECT_EQ(askFromAnotherThread(folder.dir.path(), {QStringLiteral("cleaning"), QStringLiteral("token_TIME42")}),
              ComeForwardAnswer::cameForward);
    EXPECT_EQ(askFromAnotherThread(folder.dir.path()), ComeForwardAnswer::cameForward);
    ASSERT_EQ(asked.count(), 2);
    EXPECT_EQ(asked.at(0), (QList<QVariant>{QStringLiteral("cleaning"), QStringLiteral("token_TIME42")}));
    EXPECT_EQ(asked.at(1), (QList<QVariant>{QString(), QString()}));
}

// Something placed where the lock file belongs turned the guard off: the lock could not be taken,
// the start went on, and two copies opened one collection. The start now stops with a sentence
// that names the file and says what to do.
TEST(RunningCopyTest, somethingOtherThanAPlainFileAtTheLock_isRefusedWithASentenceNamingIt)
{
    const struct {
        const char* name;
        std::function<bool(const QString& lock, const QString& elsewhere)> place;
    } cases[] = {
        {"link to a file", [](const QString& lock, const QString& elsewhere) {
             return QFile(elsewhere).open(QIODevice::WriteOnly) && QFile::link(elsewhere, lock);
         }},
        {"link to nothing", [](const QString& lock, const QString& elsewhere) { return QFile::link(elsewhere, lock); }},
        {"folder", [](const QString& lock, const QString&) { return QDir().mkdir(lock); }},
        {"pipe", [](const QString& lock, const QString&) { return ::mkfifo(QFile::encodeName(lock).constData(), 0600) == 0; }},
    };
    for (const auto& c : cases) {
        TempDir folder;
        TempDir other;
        const QString lock = folder.path(QStringLiteral("running.lock"));
        const QString target = other.path(QStringLiteral("target"));
        ASSERT_TRUE(c.place(lock, target)) << c.name;
        const bool targetWasThere = QFileInfo::exists(target);
        try {
            (void)RunningCopy::claim(folder.dir.path());
            ADD_FAILURE() << c.name << ": the start was not refused";
        } catch (const UserError& refusal) {
            EXPECT_EQ(refusal.sentence(), QStringLiteral("Quelbrook cannot start because %1 is not a plain file. Remove "
                                                         "it, then start Quelbrook again.")
                                              .arg(lock))
                << c.name;
        }
        EXPECT_EQ(QFileInfo::exists(target), targetWasThere) << c.name << ": a file was made through the link";
    }
}

// The socket was named after the path as given, so the same folder reached through a link looked
// like another collection's: the later start waited in vain, then said Quelbrook was running.
TEST(RunningCopyTest, theSameFolderReachedThroughALink_isHeldAsOne_andHandsOver)
{
    TempDir top;
    const QString real = top.path(QStringLiteral("real"));
    const QString link = top.path(QStringLiteral("link"));
    ASSERT_TRUE(QDir().mkdir(real));
    ASSERT_TRUE(QFile::link(real, link));
    for (const auto& [held, asked] : {std::pair(real, link), std::pair(link, real)}) {
        const std::unique_ptr<RunningCopy> holder = RunningCopy::claim(held);
        ASSERT_NE(holder, nullptr);
        EXPECT_EQ(RunningCopy::claim(asked), nullptr);
        EXPECT_EQ(askFromAnotherThread(asked), ComeForwardAnswer::cameForward) << "held through " << held.toStdString();
        EXPECT_EQ(platform::runningCopySocket(asked), platform::runningCopySocket(held));
    }
}

// Without a runtime folder the toolkit can use (here its own fallback is taken by a file), the
// socket's name alone put it straight into the shared temporary folder, where another user could
// listen first. It goes into a folder of the user's own there instead, made open to nobody else;
// one that someone else made under that name is not used.
TEST(RunningCopyTest, withoutAUsableRuntimeFolder_theSocketLivesInAFolderOnlyTheUserMayEnter)
{
    TempDir temp;
    const ScopedEnv tempFolder("TMPDIR", QFile::encodeName(temp.dir.path()));
    const ScopedEnv noRuntime("XDG_RUNTIME_DIR", QByteArray());
    qunsetenv("XDG_RUNTIME_DIR");
    const passwd* user = ::getpwuid(::geteuid());
    ASSERT_NE(user, nullptr);
    QFile takenByAFile(temp.path(QStringLiteral("runtime-") + QString::fromLocal8Bit(user->pw_name)));
    ASSERT_TRUE(takenByAFile.open(QIODevice::WriteOnly));
    takenByAFile.close();
    // Someone else's folder of the name the program would make (only the system's administrator can
    // make one here).
    const QString ownName = QStringLiteral("quelbrook-") + QString::number(::geteuid());
    const bool foreignFolder = ::geteuid() == 0;
    if (foreignFolder) {
        ASSERT_TRUE(QDir(temp.dir.path()).mkdir(ownName));
        ASSERT_EQ(::chown(QFile::encodeName(temp.path(ownName)).constData(), 65534, 65534), 0);
    }

    TempDir data;
    const QString socket = platform::runningCopySocket(data.dir.path());
    ASSERT_FALSE(socket.isEmpty());
    const QString socketFolder = QFileInfo(socket).path();
    EXPECT_NE(QDir::cleanPath(socketFolder), QDir::cleanPath(temp.dir.path())) << "the socket is in the shared folder";
    if (foreignFolder) {
        EXPECT_NE(QDir::cleanPath(socketFolder), QDir::cleanPath(temp.path(ownName))) << "another user's folder is used";
    }
    const std::optional<Ownership> folder = ownershipOf(socketFolder);
    ASSERT_TRUE(folder.has_value());
    EXPECT_EQ(folder->owner, ::geteuid());
    EXPECT_EQ(folder->mode, mode_t(0700));

    const std::unique_ptr<RunningCopy> holder = RunningCopy::claim(data.dir.path());
    ASSERT_NE(holder, nullptr);
    EXPECT_EQ(askFromAnotherThread(data.dir.path()), ComeForwardAnswer::cameForward);
    EXPECT_TRUE(QFileInfo::exists(socket));
}

// A runtime folder whose path leaves no room for the socket's name (the system takes 107 bytes at
// most) gave no hand-over at all.
TEST(RunningCopyTest, aRuntimeFolderWithALongPath_stillGivesAHandOver)
{
    TempDir top;
    const QString base = top.dir.path() + u'/';
    const QString runtime = base + QString(100 - base.size(), u'r');
    ASSERT_EQ(QFile::encodeName(runtime).size(), 100);
    ASSERT_TRUE(QDir().mkdir(runtime));
    ASSERT_TRUE(QFile::setPermissions(runtime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    const ScopedEnv longRuntime("XDG_RUNTIME_DIR", QFile::encodeName(runtime));

    TempDir data;
    const QString socket = platform::runningCopySocket(data.dir.path());
    EXPECT_LE(QFile::encodeName(socket).size(), 107) << socket.toStdString();
    const std::unique_ptr<RunningCopy> holder = RunningCopy::claim(data.dir.path());
    ASSERT_NE(holder, nullptr);
    EXPECT_EQ(askFromAnotherThread(data.dir.path()), ComeForwardAnswer::cameForward);
}

} // namespace
