#include "app/platform/running_copy.h"
#include "app/util/file_lock.h"
#include "support/child_program.h"
#include "support/private_keyring.h"
#include "support/virtual_display.h"
#include "support/x_windows.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocalServer>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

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
    QString appFile(const char* name) const
    {
        return dataHome.filePath(QStringLiteral("com.oxvale/Quelbrook/") + QString::fromLatin1(name));
    }
    QString logPath() const { return appFile("logs/diagnostic.log"); }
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

// The main windows the program shows on the display, bottom to top.
QList<XWindow> programWindows(const VirtualDisplay& display)
{
    QList<XWindow> windows = shownXWindows(display.name());
    windows.removeIf([](const XWindow& window) { return window.title != "Quelbrook"; });
    return windows;
}

// Whether the window comes on top of the display's windows. (Whether it also takes the keyboard
// focus is the desktop's choice: with none running, the X server keeps it wherever it was given
// last, a program's own request for it coming with the time of the last input it saw.)
bool comesOnTop(const VirtualDisplay& display, quint32 window)
{
    return QTest::qWaitFor(
        [&] {
            const QList<XWindow> shown = shownXWindows(display.name());
            return !shown.isEmpty() && shown.last().id == window;
        },
        10000);
}

// Closes the program's window as the user does: whether a window was there to be closed, and
// the program's exit status, none while it still runs.
struct Closing {
    bool windowShown = false;
    std::optional<int> status;
};
Closing closeProgram(const VirtualDisplay& display, ChildProgram& program)
{
    // A request that comes while the window is still being mapped can go unheard; like a user, ask
    // again until the program has ended.
    Closing closing;
    for (int attempt = 0; attempt < 60 && !closing.status; ++attempt) {
        closing.windowShown = closeXWindow(display.name(), "Quelbrook") || closing.windowShown;
        closing.status = program.waitForEnd(500);
    }
    return closing;
}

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

    const auto [shown, status] = closeProgram(display, program);
    EXPECT_TRUE(shown) << "the main window titled Quelbrook was never shown";
    ASSERT_TRUE(status.has_value()) << "still running after its window was closed";
    EXPECT_TRUE(WIFEXITED(*status)) << "ended by signal " << WTERMSIG(*status) << "\n" << log().constData();
    EXPECT_EQ(WEXITSTATUS(*status), 0);
}

// Arguments that hold a reminder's option otherwise than the program writes them started the
// program as if there were none (a unit name with a line break at its end was even taken). They
// are turned down in one line, before the collection is touched. A wrong opened reminder's also
// wrote the start line, to the terminal and into a log it made first: every refusal is its one
// line and touches nothing. So was a payload the toolkit takes as its own: it was read again once
// the toolkit had taken it. A start turned down ended with code 2, which the program's start
// names nowhere: it ends with code 1, as a start that did not happen does.
TEST_F(HostProgramTest, malformedReminderArguments_areRefusedInOneLine_beforeTheCollectionIsTouched)
{
    const QString unit = QStringLiteral("quelbrook-reminder-900-0123456789abcdef");
    const QString show = QStringLiteral("Quelbrook: --show-reminder takes a reminder's unit name, its payload, its title "
                                        "and its body, and nothing else.\n");
    const QString opened = QStringLiteral("Quelbrook: --opened-reminder takes the payload of the reminder opened, and "
                                          "nothing else.\n");
    const struct {
        const char* name;
        QStringList arguments;
        QString line;
    } cases[] = {
        {"the option alone", {QStringLiteral("--show-reminder")}, show},
        {"a line break after the unit",
         {QStringLiteral("--show-reminder"), unit + u'\n', QStringLiteral("backup"), QStringLiteral("T"),
          QStringLiteral("B")},
         show},
        {"one short", {QStringLiteral("--show-reminder"), unit, QStringLiteral("backup"), QStringLiteral("T")}, show},
        {"no payload", {QStringLiteral("--opened-reminder")}, opened},
        {"an empty payload", {QStringLiteral("--opened-reminder"), QString()}, opened},
        {"one more",
         {QStringLiteral("--opened-reminder"), QStringLiteral("cleaning"), QStringLiteral("extra")},
         opened},
        {"a payload the toolkit takes", {QStringLiteral("--opened-reminder"), QStringLiteral("-reverse")}, opened},
        {"a payload the toolkit takes with its value",
         {QStringLiteral("--opened-reminder"), QStringLiteral("-platform")},
         opened},
        {"a payload the toolkit takes, joined to its value",
         {QStringLiteral("--opened-reminder"), QStringLiteral("--style=fusion")},
         opened},
        {"one more beside the toolkit's",
         {QStringLiteral("-style"), QStringLiteral("fusion"), QStringLiteral("--opened-reminder"),
          QStringLiteral("cleaning"), QStringLiteral("extra")},
         opened},
    };
    for (const auto& c : cases) {
        QProcess program;
        program.setProcessEnvironment(environment());
        program.start(QStringLiteral(QUELBROOK_PROGRAM), c.arguments);
        ASSERT_TRUE(program.waitForStarted(10000)) << c.name;
        const bool ended = program.waitForFinished(15000);
        if (!ended) {
            program.kill();
            program.waitForFinished(10000);
        }
        EXPECT_TRUE(ended) << c.name << ": the program started as if nothing were wrong";
        EXPECT_EQ(program.exitStatus(), QProcess::NormalExit) << c.name;
        EXPECT_EQ(program.exitCode(), 1) << c.name;
        const QString said = QString::fromLocal8Bit(program.readAllStandardError());
        EXPECT_TRUE(said.endsWith(c.line) && said.count(QStringLiteral("Quelbrook: ")) == 1)
            << c.name << ": " << said.toStdString();
        EXPECT_EQ(said.toStdString(), c.line.toStdString()) << c.name;
        EXPECT_FALSE(QFileInfo::exists(appFile("running.lock"))) << c.name;
        EXPECT_TRUE(QDir(dataHome.path()).isEmpty()) << c.name << ": the data folder or its log was made";
        // Each case is judged on what it made itself.
        QDir(dataHome.filePath(QStringLiteral("com.oxvale"))).removeRecursively();
    }
}

// The words of the toolkit beside a right opened reminder's turned the start down: the start goes
// on, the toolkit taking them.
TEST_F(HostProgramTest, anOpenedRemindersStart_withTheToolkitsOptionsBesideIt_goesOn)
{
    const QStringList opened{QStringLiteral("--opened-reminder"), QStringLiteral("cleaning")};
    const struct {
        const char* name;
        QStringList arguments;
    } cases[] = {
        {"after it", opened + QStringList{QStringLiteral("-style"), QStringLiteral("fusion")}},
        {"before it",
         QStringList{QStringLiteral("-reverse"), QStringLiteral("--platform"), QStringLiteral("offscreen")} + opened},
        {"around it",
         QStringList{QStringLiteral("--style=fusion")} + opened + QStringList{QStringLiteral("-widgetcount")}},
    };
    qsizetype run = 0;
    for (const auto& c : cases) {
        QProcess program;
        program.setProcessEnvironment(environment());
        program.start(QStringLiteral(QUELBROOK_PROGRAM), c.arguments);
        ASSERT_TRUE(program.waitForStarted(10000)) << c.name;
        // The window is made once its size is applied.
        EXPECT_TRUE(QTest::qWaitFor([&] { return log().count(" native apply child size ") > run; }, 30000))
            << c.name << ": " << program.readAllStandardError().toStdString();
        ++run;
        program.terminate();
        EXPECT_TRUE(program.waitForFinished(30000)) << c.name;
        EXPECT_EQ(program.exitStatus(), QProcess::NormalExit) << c.name;
        EXPECT_EQ(program.exitCode(), 0) << c.name;
        EXPECT_FALSE(program.readAllStandardError().contains("Quelbrook: ")) << c.name;
    }
}

// A start the collection's lock stands in the way of told the user why and ended with code 0, as
// if all had gone well; so did a start that found the collection held by a copy that could not
// be reached or did not answer. Each ends with code 1 once its message is closed.
TEST_F(HostProgramTest, aStartRefusedTheCollection_endsWithCodeOne_afterItsMessage)
{
    VirtualDisplay display;
    ASSERT_FALSE(display.name().isEmpty()) << "Xvfb could not be started";
    const QString folder = dataHome.filePath(QStringLiteral("com.oxvale/Quelbrook"));
    // What stands in the way of the start, kept while it runs.
    struct InTheWay {
        std::unique_ptr<FileLock> lock;
        QLocalServer listener;
    };
    const auto holdTheLock = [this](InTheWay& way) {
        way.lock = std::make_unique<FileLock>(appFile("running.lock"));
        return way.lock->take() == FileLock::Outcome::taken;
    };
    const struct {
        const char* name;
        std::function<bool(InTheWay&)> place;
    } cases[] = {
        {"a folder where the lock belongs", [this](InTheWay&) { return QDir().mkpath(appFile("running.lock")); }},
        {"a copy that cannot be reached", holdTheLock},
        // It listens, but never takes a request.
        {"a copy that does not answer",
         [&](InTheWay& way) { return holdTheLock(way) && way.listener.listen(platform::runningCopySocket(folder)); }},
    };
    for (const auto& c : cases) {
        ASSERT_TRUE(QDir().mkpath(folder)) << c.name;
        {
            InTheWay inTheWay;
            ASSERT_TRUE(c.place(inTheWay)) << c.name;
            QProcessEnvironment env = environment();
            env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
            env.insert(QStringLiteral("DISPLAY"), QString::fromLatin1(display.name()));
            ChildProgram program(QStringLiteral(QUELBROOK_PROGRAM), env);
            ASSERT_TRUE(program.started()) << c.name;

            const auto [shown, status] = closeProgram(display, program);
            EXPECT_TRUE(shown) << c.name << ": the message saying why was never shown";
            ASSERT_TRUE(status.has_value()) << c.name << ": still running after its message was closed";
            ASSERT_TRUE(WIFEXITED(*status)) << c.name << ": ended by signal " << WTERMSIG(*status);
            EXPECT_EQ(WEXITSTATUS(*status), 1) << c.name;
            EXPECT_FALSE(QFileInfo::exists(appFile("collection.db"))) << c.name;
        }
        ASSERT_TRUE(QDir(folder).removeRecursively()) << c.name;
    }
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

// Each signal that asks the program to end (a logout's SIGTERM, SIGHUP, Ctrl+C's SIGINT) ends it as
// closing its window does, with code 0; each killed it before.
TEST_F(HostProgramTest, sigtermSighupAndSigint_endTheProgramWithCodeZero)
{
    const std::vector<int> endSignals{SIGTERM, SIGHUP, SIGINT};
    for (std::size_t run = 0; run < endSignals.size(); ++run) {
        SCOPED_TRACE(endSignals[run]);
        ChildProgram program(QStringLiteral(QUELBROOK_PROGRAM), environment());
        ASSERT_TRUE(program.started());
        // The window is made once its size is applied: the handlers are in place by then.
        ASSERT_TRUE(QTest::qWaitFor([&] { return log().count(" native apply child size ") > qsizetype(run); }, 30000))
            << log().constData();
        kill(program.pid(), endSignals[run]);
        const std::optional<int> status = program.waitForEnd(30000);
        ASSERT_TRUE(status.has_value()) << "still running after the signal";
        EXPECT_TRUE(WIFEXITED(*status)) << "ended by signal " << WTERMSIG(*status);
        EXPECT_EQ(WEXITSTATUS(*status), 0);
    }
}

// Copies of the program on one collection, on a display and with a key store of their own, so that
// each opens the collection.
class OneCopyPerCollectionTest : public HostProgramTest {
protected:
    void SetUp() override
    {
        ASSERT_FALSE(display.name().isEmpty()) << "Xvfb could not be started";
        ASSERT_TRUE(keyring.ready()) << "the key store did not start";
    }
    QProcessEnvironment programEnvironment() const
    {
        QProcessEnvironment env = environment();
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        env.insert(QStringLiteral("DISPLAY"), QString::fromLatin1(display.name()));
        env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), keyring.busAddress());
        return env;
    }
    // The program's main window, once shown with its collection open; 0 when that never came.
    quint32 awaitOpenWindow(const ChildProgram& program) const
    {
        const QString database = appFile("collection.db");
        quint32 found = 0;
        (void)QTest::qWaitFor(
            [&] {
                for (const XWindow& window : programWindows(display))
                    if (window.pid == quint32(program.pid()))
                        found = window.id;
                return found != 0 && QFileInfo(database).size() > 0;
            },
            30000);
        return QFileInfo(database).size() > 0 ? found : 0;
    }
    // A later start ends at once with code 0, having brought the running copy's window to the top.
    void expectHandOverTo(quint32 window) const
    {
        ChildProgram later(QStringLiteral(QUELBROOK_PROGRAM), programEnvironment());
        ASSERT_TRUE(later.started());
        const std::optional<int> status = later.waitForEnd(30000);
        ASSERT_TRUE(status.has_value()) << "the later start is still running";
        EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0) << *status;
        EXPECT_TRUE(comesOnTop(display, window)) << "the running window was not brought forward";
    }
    // The program ends with code 0 when the user closes its window.
    void expectEndWhenClosed(ChildProgram& program) const
    {
        const std::optional<int> status = closeProgram(display, program).status;
        ASSERT_TRUE(status.has_value()) << "still running after its window was closed";
        EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0) << *status;
    }

    VirtualDisplay display;
    PrivateKeyring keyring{dataHome.path()};
};

TEST_F(OneCopyPerCollectionTest, aSecondStart_bringsTheRunningWindowForward_andEndsWithoutAWindowOfItsOwn)
{
    ChildProgram first(QStringLiteral(QUELBROOK_PROGRAM), programEnvironment());
    ASSERT_TRUE(first.started());
    const quint32 window = awaitOpenWindow(first);
    ASSERT_NE(window, 0u) << "the first start never showed its window over an open collection\n" << log().constData();
    // The user has turned to another program since.
    XCoverWindow cover(display.name(), "another program");
    ASSERT_EQ(shownXWindows(display.name()).last().id, cover.id());

    expectHandOverTo(window);
    const QList<XWindow> windows = programWindows(display);
    ASSERT_EQ(windows.size(), 1);
    EXPECT_EQ(windows.first().id, window);
    EXPECT_FALSE(first.waitForEnd(0).has_value()) << "the first copy ended";
    expectEndWhenClosed(first);
}

TEST_F(OneCopyPerCollectionTest, aCopyKilledWhileItRanTheCollection_doesNotStopTheNextStart_toWhichLaterStartsHandOver)
{
    {
        ChildProgram killed(QStringLiteral(QUELBROOK_PROGRAM), programEnvironment());
        ASSERT_TRUE(killed.started());
        ASSERT_NE(awaitOpenWindow(killed), 0u) << log().constData();
        kill(killed.pid(), SIGKILL);
        ASSERT_TRUE(killed.waitForEnd(30000).has_value());
    }
    // The kill left the copy's lock and socket behind.
    ASSERT_TRUE(QFileInfo::exists(appFile("running.lock")));
    ASSERT_TRUE(QFileInfo::exists(platform::runningCopySocket(dataHome.filePath(QStringLiteral("com.oxvale/Quelbrook")))));

    ChildProgram next(QStringLiteral(QUELBROOK_PROGRAM), programEnvironment());
    ASSERT_TRUE(next.started());
    const quint32 window = awaitOpenWindow(next);
    ASSERT_NE(window, 0u) << "the start after the kill never showed its window\n" << log().constData();
    XCoverWindow cover(display.name(), "another program");

    expectHandOverTo(window);
    expectEndWhenClosed(next);
}

} // namespace
