#include "app/platform/linux_host.h"

#include "app/platform/method_channel.h"
#include "app/platform/native_log.h"
#include "app/platform/session_lock_watcher.h"
#include "app/platform/window_events.h"
#include "support/data_home.h"

#include <QCoreApplication>
#include <QFile>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// A session-lock source that the test fires itself.
class FakeSessionLock : public platform::SessionLockWatcher {
public:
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
    ASSERT_EQ(lines.size(), 2);
    EXPECT_TRUE(lines[0].contains(" native session-lock events are unavailable")) << lines[0].constData();
}

} // namespace
