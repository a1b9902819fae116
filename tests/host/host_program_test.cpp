#include "support/child_program.h"
#include "support/close_x_window.h"
#include "support/virtual_display.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

namespace {

const QString stamp = QStringLiteral("\\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\d");

// The program itself, started as a child with a data home of its own and without any D-Bus, so it
// never touches the key store the other tests use (its collection then fails to open, which
// changes nothing here).
class HostProgramTest : public ::testing::Test {
protected:
    QProcessEnvironment environment() const
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("XDG_DATA_HOME"), dataHome.path());
        const QString noBus = QStringLiteral("unix:path=") + dataHome.filePath(QStringLiteral("no-bus"));
        env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), noBus);
        env.insert(QStringLiteral("DBUS_SYSTEM_BUS_ADDRESS"), noBus);
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        return env;
    }
    QString logPath() const { return dataHome.filePath(QStringLiteral("com.oxvale/Quelbrook/logs/diagnostic.log")); }
    QByteArray log() const
    {
        QFile file(logPath());
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    bool waitForLog(const QByteArray& text) const
    {
        return QTest::qWaitFor([&] { return log().contains(text); }, 30000);
    }

    QTemporaryDir dataHome;
};

TEST_F(HostProgramTest, startLineLandsInTheNewLogFolder_andClosingTheWindowEndsWithCodeZero)
{
    VirtualDisplay display;
    ASSERT_FALSE(display.name().isEmpty()) << "Xvfb could not be started";
    QProcessEnvironment env = environment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    env.insert(QStringLiteral("DISPLAY"), QString::fromLatin1(display.name()));
    ChildProgram program(QStringLiteral(QUELBROOK_PROGRAM), env);
    ASSERT_TRUE(program.started());

    ASSERT_TRUE(waitForLog(" native runner started\n")) << log().constData();
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^") + stamp + QStringLiteral(" native runner started\\n"))
                    .match(QString::fromUtf8(log()))
                    .hasMatch())
        << log().constData();
    for (const char* folder : {"com.oxvale", "com.oxvale/Quelbrook", "com.oxvale/Quelbrook/logs"}) {
        const QFileInfo info(dataHome.filePath(QString::fromLatin1(folder)));
        EXPECT_TRUE(info.isDir()) << folder;
        EXPECT_EQ(info.permissions() & 0x0077, 0) << folder;
    }
    EXPECT_EQ(QFileInfo(logPath()).permissions() & 0x0077, 0);

    // A request that comes while the window is still being mapped can go unheard; like a user, ask
    // again until the program has ended.
    bool shown = false;
    std::optional<int> status;
    for (int attempt = 0; attempt < 60 && !status; ++attempt) {
        shown = closeXWindow(display.name(), "Quelbrook") || shown;
        status = program.waitForEnd(500);
    }
    EXPECT_TRUE(shown) << "the main window titled Quelbrook was never shown";
    ASSERT_TRUE(status.has_value()) << "still running after its window was closed";
    EXPECT_TRUE(WIFEXITED(*status)) << "ended by signal " << WTERMSIG(*status) << "\n" << log().constData();
    EXPECT_EQ(WEXITSTATUS(*status), 0);
}

TEST_F(HostProgramTest, abort_endsTheLogWithTheAbortLineAfterTheResize_andKillsBySigabrt)
{
    ChildProgram program(QStringLiteral(QUELBROOK_PROGRAM), environment());
    ASSERT_TRUE(program.started());
    ASSERT_TRUE(waitForLog(" native apply child size ")) << log().constData();

    kill(program.pid(), SIGABRT);
    const std::optional<int> status = program.waitForEnd(30000);
    ASSERT_TRUE(status.has_value()) << "still running after SIGABRT";
    EXPECT_TRUE(WIFSIGNALED(*status));
    EXPECT_EQ(WTERMSIG(*status), SIGABRT);
    const QList<QByteArray> lines = log().trimmed().split('\n');
    ASSERT_GE(lines.size(), 3);
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^") + stamp
                                   + QStringLiteral(" native abort \\(SIGABRT\\)\\. Last lines above are the "
                                                    "resize that led here\\.$"))
                    .match(QString::fromUtf8(lines.last()))
                    .hasMatch())
        << log().constData();
    EXPECT_TRUE(log().contains(" native apply child size 1280 x 720\n")) << log().constData();
}

} // namespace
