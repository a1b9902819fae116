/*
 * Checks that a process dying by SIGABRT first appends a line to its log and still ends by that
 * signal. Each test forks a child that installs the handler and aborts, while the parent reads the
 * child's wait status and then the log file. The handler is installed in the child only, so the
 * test process keeps its own signal handling.
 */
#include "host/abort_handler_linux.h"

#include "app/platform/native_log.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTimeZone>
#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Three ways for SIGABRT to arrive: from the C library's abort(), sent by the thread to itself,
// and sent to the whole process.
enum class Trigger { abortCall, raiseCall, killCall };

// Runs the trigger in a forked child that has installed the abort handler over the log; returns
// the child's wait status.
int statusOfChild(const QByteArray& logPath, Trigger trigger)
{
    const pid_t child = fork();
    if (child == 0) {
        // Only calls that are safe after fork in a process with threads.
        host::installAbortHandler(logPath.constData());
        switch (trigger) {
        case Trigger::abortCall:
            std::abort();
        case Trigger::raiseCall:
            raise(SIGABRT);
            break;
        case Trigger::killCall:
            kill(getpid(), SIGABRT);
            break;
        }
        // Reached only if the signal did not end the child. The parent then sees a normal exit
        // with 7, and _exit keeps the child from running the rest of the test program.
        _exit(7);
    }
    int status = 0;
    waitpid(child, &status, 0);
    return status;
}

QByteArray readAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

TEST(AbortHandlerTest, everyAbort_appendsTheAbortLineAndEndsTheProcessBySigabrt)
{
    const struct {
        const char* name;
        Trigger trigger;
    } cases[] = {{"abort()", Trigger::abortCall}, {"raise", Trigger::raiseCall}, {"kill", Trigger::killCall}};
    for (const auto& c : cases) {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("diagnostic.log"));
        QFile earlier(path);
        ASSERT_TRUE(earlier.open(QIODevice::WriteOnly));
        // An earlier line shows that the handler appends and does not truncate.
        earlier.write("2026-01-01T00:00:00 native apply child size 800 x 600\n");
        // Closing writes out the buffer, so the line is in the file before the child adds its own.
        earlier.close();

        const int status = statusOfChild(path.toLocal8Bit(), c.trigger);
        EXPECT_TRUE(WIFSIGNALED(status)) << c.name << ": exited with " << WEXITSTATUS(status);
        if (WIFSIGNALED(status)) {
            EXPECT_EQ(WTERMSIG(status), SIGABRT) << c.name;
        }
        const QByteArray log = readAll(path);
        EXPECT_TRUE(log.startsWith("2026-01-01T00:00:00 native apply child size 800 x 600\n")) << c.name;
        // The leading line feed in the pattern demands that the abort line starts on a line of its
        // own.
        EXPECT_TRUE(QRegularExpression(QStringLiteral(
                        "\\n\\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\d native abort \\(SIGABRT\\)\\. Last lines "
                        "above are the resize that led here\\.\\n$"))
                        .match(QString::fromUtf8(log))
                        .hasMatch())
            << c.name << ": " << log.constData();
    }
}

TEST(AbortHandlerTest, logThatCannotBeOpened_stillEndsTheProcessBySigabrt)
{
    QTemporaryDir dir;
    // The parent folder is missing, so opening the log fails, and the handler must not let that
    // stop the process from ending.
    const QString path = dir.filePath(QStringLiteral("no such folder/diagnostic.log"));
    const int status = statusOfChild(path.toLocal8Bit(), Trigger::killCall);
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGABRT);
    EXPECT_FALSE(QFileInfo::exists(path));
}

TEST(AbortHandlerTest, stamp_usesTheOffsetOfTheLastLine_andTheNewFileIsPrivate)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("diagnostic.log"));
    const int savedOffset = platform::utcOffsetOfLastLine.load();
    // An offset no machine has, so the stamp cannot come from the local time zone.
    platform::utcOffsetOfLastLine.store(-11 * 3600 - 1800);
    // Taken on both sides of the child's run, these bound the time its stamp may show.
    const qint64 before = QDateTime::currentSecsSinceEpoch();
    const int status = statusOfChild(path.toLocal8Bit(), Trigger::abortCall);
    const qint64 after = QDateTime::currentSecsSinceEpoch();
    // The offset is shared by the whole process, so it is put back before an assertion can leave
    // the test early.
    platform::utcOffsetOfLastLine.store(savedOffset);

    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGABRT);
    const QByteArray log = readAll(path);
    ASSERT_GE(log.size(), 19);
    const QDateTime stamp = QDateTime::fromString(QString::fromLatin1(log.left(19)), Qt::ISODate);
    // Reads the stamp as UTC and takes the offset of -41400 seconds back out. An abort at 12:00:00
    // UTC is stamped 00:30:00, and adding 11 h 30 min gives 12:00:00 again.
    const qint64 shifted = QDateTime(stamp.date(), stamp.time(), QTimeZone::utc()).toSecsSinceEpoch() + 11 * 3600 + 1800;
    EXPECT_GE(shifted, before);
    EXPECT_LE(shifted, after);
    // Qt keeps permissions in hexadecimal digits, so the mask is 0x0077 and not octal 077: neither
    // group nor others may have access.
    EXPECT_EQ(QFileInfo(path).permissions() & 0x0077, 0);
}

} // namespace
