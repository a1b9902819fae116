#include "app/platform/linux_host.h"

#include "app/platform/method_channel.h"
#include "app/platform/native_log.h"
#include "app/platform/session_lock_watcher.h"
#include "app/platform/window_events.h"
#include "support/data_home.h"
#include "support/private_bus.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QFile>
#include <QTest>
#include <gtest/gtest.h>

#include <vector>

namespace {

// A session-lock source that the test fires itself.
class FakeSessionLock : public platform::SessionLockWatcher {
public:
    // Unconnected buses and an empty session path give the base class nothing to listen to, so the
    // signal comes only from fire().
    FakeSessionLock() : SessionLockWatcher(QDBusConnection(QString()), QString(), QDBusConnection(QString())) {}
    void fire() { emit sessionLocked(); }
};

class LinuxHostTest : public ::testing::Test {
protected:
    DataHome home;
    int minimized = 0;
    int sessionLocked = 0;

    void SetUp() override
    {
        platform::listenForWindowEvents([this] { ++minimized; }, [this] { ++sessionLocked; });
    }
    void TearDown() override
    {
        // The handlers capture this fixture, so they must be taken off before it is destroyed; a
        // later event would otherwise count into a dead object.
        platform::MethodChannel::setMethodCallHandler(platform::windowEventsChannel, nullptr);
    }
};

TEST_F(LinuxHostTest, minimisingTheWindow_sendsMinimizedFromTheEventLoop)
{
    QWidget window;
    platform::LinuxHost host(&window, static_cast<platform::SessionLockWatcher*>(nullptr));
    window.show();
    window.setWindowState(Qt::WindowMinimized);
    EXPECT_EQ(minimized, 0) << "the event is posted, not sent at once";
    EXPECT_TRUE(QTest::qWaitFor([this] { return minimized == 1; }, 5000));
    EXPECT_EQ(sessionLocked, 0);
}

TEST_F(LinuxHostTest, sessionLock_sendsSessionLocked)
{
    QWidget window;
    auto* source = new FakeSessionLock;
    platform::LinuxHost host(&window, source);
    source->fire();
    QCoreApplication::processEvents();
    EXPECT_EQ(sessionLocked, 1);
}

TEST_F(LinuxHostTest, eventsAfterTheHostIsGone_areDropped)
{
    QWidget window;
    auto* source = new FakeSessionLock;
    {
        platform::LinuxHost host(&window, source);
        // The event is posted while the host lives, but the loop runs only after the host is
        // destroyed, so the waiting event must not reach the handler.
        source->fire();
    }
    QCoreApplication::processEvents();
    EXPECT_EQ(sessionLocked, 0);
}

TEST_F(LinuxHostTest, withoutAnySessionLockSource_writesOneNativeLine)
{
    QWidget window;
    platform::LinuxHost host(&window, new FakeSessionLock);
    QFile log(platform::diagnosticLogPath());
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    const QList<QByteArray> lines = log.readAll().split('\n');
    // Two parts mean exactly one line, because the text after its closing line feed counts as an
    // empty second part.
    ASSERT_EQ(lines.size(), 2);
    EXPECT_TRUE(lines[0].contains(" native session-lock events are unavailable")) << lines[0].constData();
}

} // namespace

namespace {

using State = Qt::WindowStates;

TEST_F(LinuxHostTest, eachMinimiseGivesOneMinimized_restoringGivesNothing)
{
    // Only the step into the minimised state counts. In the last case the second state adds the
    // maximised flag while the minimised one stays set, so the count remains 1.
    const struct {
        const char* name;
        std::vector<State> states;
        int expected;
    } cases[] = {
        {"minimise", {Qt::WindowMinimized}, 1},
        {"minimise, restore", {Qt::WindowMinimized, Qt::WindowNoState}, 1},
        {"minimise, restore, minimise", {Qt::WindowMinimized, Qt::WindowNoState, Qt::WindowMinimized}, 2},
        {"maximise, restore", {Qt::WindowMaximized, Qt::WindowNoState}, 0},
        {"minimise, still minimised but maximised behind", {Qt::WindowMinimized, Qt::WindowMinimized | Qt::WindowMaximized}, 1},
    };
    for (const auto& c : cases) {
        // The cases share one fixture, so the count starts afresh for each.
        minimized = 0;
        QWidget window;
        platform::LinuxHost host(&window, static_cast<platform::SessionLockWatcher*>(nullptr));
        window.show();
        for (const State state : c.states) {
            window.setWindowState(state);
            // Lets the posted event arrive before the next change. A wait for a given count would
            // not do, since some cases expect no event.
            QTest::qWait(20);
        }
        EXPECT_EQ(minimized, c.expected) << c.name;
        EXPECT_EQ(sessionLocked, 0) << c.name;
    }
}

// Lines of the diagnostic log that contain text.
QList<QByteArray> logLinesWith(const QByteArray& text)
{
    QFile log(platform::diagnosticLogPath());
    QList<QByteArray> found;
    // A log that does not exist yet gives an empty list, so the tests can poll before the first
    // line is written.
    if (!log.open(QIODevice::ReadOnly))
        return found;
    for (const QByteArray& line : log.readAll().split('\n'))
        if (line.contains(text))
            found << line;
    return found;
}

TEST_F(LinuxHostTest, burstOfResizes_writesOneTraceLineWithTheFinalSize)
{
    QWidget window;
    window.resize(300, 200);
    window.show();
    QTest::qWait(20);
    // The host is made only after the window has been shown and has settled, which keeps the first
    // sizes out of the trace.
    platform::LinuxHost host(&window, static_cast<platform::SessionLockWatcher*>(nullptr));
    // Ten sizes from 410 x 305 to 500 x 350 follow each other without a turn of the event loop.
    for (int step = 1; step <= 10; ++step)
        window.resize(400 + step * 10, 300 + step * 5);
    EXPECT_TRUE(QTest::qWaitFor([] { return !logLinesWith(" native apply child size ").isEmpty(); }, 5000));
    // Waits a little longer, so that a second line for the same burst would be seen.
    QTest::qWait(50);
    QList<QByteArray> lines = logLinesWith(" native apply child size ");
    ASSERT_EQ(lines.size(), 1) << lines.join('\n').constData();
    // The log gives device pixels: at a ratio of 1.5, 500 x 350 is written as 750 x 525.
    const qreal ratio = window.devicePixelRatioF();
    const QByteArray expected = QStringLiteral(" native apply child size %1 x %2")
                                    .arg(qRound(500 * ratio)).arg(qRound(350 * ratio)).toUtf8();
    EXPECT_TRUE(lines[0].endsWith(expected)) << lines[0].constData();

    // The next burst gets its own line.
    window.resize(640, 480);
    window.resize(800, 600);
    EXPECT_TRUE(QTest::qWaitFor([] { return logLinesWith(" native apply child size ").size() == 2; }, 5000));
    EXPECT_TRUE(logLinesWith(" native apply child size ").last().endsWith(
        QStringLiteral(" %1 x %2").arg(qRound(800 * ratio)).arg(qRound(600 * ratio)).toUtf8()));
}

// A bus of the test's own stands in for the system bus, with a stand-in login service on it.
class LinuxHostSessionLockTest : public LinuxHostTest {
protected:
    void SetUp() override
    {
        LinuxHostTest::SetUp();
        ASSERT_FALSE(bus.address().isEmpty()) << "dbus-daemon could not be started";
        // Each connection needs a name of its own, because connectToBus returns the existing
        // connection for a name already in use, and all three would then be the same sender.
        logind = QDBusConnection::connectToBus(bus.address(), QStringLiteral("host-fake-logind"));
        stranger = QDBusConnection::connectToBus(bus.address(), QStringLiteral("host-stranger"));
        hostBus = QDBusConnection::connectToBus(bus.address(), QStringLiteral("host-watcher"));
        ASSERT_TRUE(logind.registerService(platform::SessionLockWatcher::logindService));
    }
    void TearDown() override
    {
        // Qt keeps connections by name for the whole process, so without this the next test would
        // be handed one to the bus of this test.
        for (const char* name : {"host-fake-logind", "host-stranger", "host-watcher"})
            QDBusConnection::disconnectFromBus(QString::fromLatin1(name));
        LinuxHostTest::TearDown();
    }
    static void sendLock(QDBusConnection& from, const QString& path)
    {
        from.send(QDBusMessage::createSignal(path, QStringLiteral("org.freedesktop.login1.Session"),
                                             QStringLiteral("Lock")));
    }

    const QString ownSession = QStringLiteral("/org/freedesktop/login1/session/_3own");
    PrivateBus bus;
    // QDBusConnection has no default constructor, so these start out unconnected until SetUp
    // replaces them.
    QDBusConnection logind{QString()};
    QDBusConnection stranger{QString()};
    QDBusConnection hostBus{QString()};
};

TEST_F(LinuxHostSessionLockTest, lockFromTheLoginServiceOfOurSession_sendsSessionLockedOnce)
{
    QWidget window;
    platform::LinuxHost host(&window, new platform::SessionLockWatcher(hostBus, ownSession, QDBusConnection(QString())));
    // Right session but wrong sender, then right sender but wrong session; only the third signal
    // matches in both.
    sendLock(stranger, ownSession);
    sendLock(logind, QStringLiteral("/org/freedesktop/login1/session/other"));
    sendLock(logind, ownSession);
    // Waiting for at least one lets a wrong count of two end the wait at once and fail at the
    // exact check below.
    EXPECT_TRUE(QTest::qWaitFor([this] { return sessionLocked >= 1; }, 5000));
    // The spoofed and the foreign lock went before the genuine one: had either counted, it
    // would be here by now.
    QTest::qWait(50);
    EXPECT_EQ(sessionLocked, 1);
    EXPECT_EQ(minimized, 0);
}

} // namespace
