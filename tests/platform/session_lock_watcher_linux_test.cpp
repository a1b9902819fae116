/*
 * Checks which D-Bus signals the lock watcher turns into its own sessionLocked signal. The fixture
 * opens three connections to a private bus: one owns the login service's name, one sends without
 * owning it, and one is given to the watcher. Each bus test builds its watcher and a signal spy
 * before it sends anything, since a signal sent earlier would reach nobody. The spy then runs the
 * event loop until the signals arrive or the time limit passes.
 */
#include "app/platform/session_lock_watcher.h"

#include "support/private_bus.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

namespace {

const QString sessionPath = QStringLiteral("/org/freedesktop/login1/session/_3test");

// A bus of the test's own stands in for the system bus: one connection takes the name
// org.freedesktop.login1, another does not. Tests running side by side never share the name.
class SessionLockWatcherTest : public ::testing::Test {
protected:
    // A fatal assertion here ends the set-up and skips the test's body, yet TearDown still runs
    // and has to cope with whatever was opened.
    void SetUp() override
    {
        address = bus.address();
        ASSERT_FALSE(address.isEmpty()) << "dbus-daemon could not be started";
        // Qt keeps connections by name for the whole process, and asking for a known name returns
        // the existing one. The three different names give three separate peers on the bus.
        logind = QDBusConnection::connectToBus(address, QStringLiteral("fake-logind"));
        stranger = QDBusConnection::connectToBus(address, QStringLiteral("stranger"));
        watcherBus = QDBusConnection::connectToBus(address, QStringLiteral("watcher"));
        ASSERT_TRUE(logind.isConnected() && stranger.isConnected() && watcherBus.isConnected());
        ASSERT_TRUE(logind.registerService(platform::SessionLockWatcher::logindService));
    }
    void TearDown() override
    {
        // Without an address no connection was opened, so there is nothing to release.
        if (address.isEmpty())
            return;
        logind.unregisterService(platform::SessionLockWatcher::logindService);
        for (const char* name : {"fake-logind", "stranger", "watcher"})
            QDBusConnection::disconnectFromBus(QString::fromLatin1(name));
    }

    // The message names no sender; the bus itself stamps it with the connection that sent it. The
    // same call made through logind and through stranger therefore differs only in its origin.
    static void emitSignal(QDBusConnection& bus, const QString& path, const QString& interface,
                           const QString& name, const QVariantList& arguments = {})
    {
        QDBusMessage message = QDBusMessage::createSignal(path, interface, name);
        message.setArguments(arguments);
        bus.send(message);
    }

    // Declared before the connections, so it is destroyed after them.
    PrivateBus bus;
    QString address;
    // The type has no default constructor, so an unnamed, unconnected object holds the place until
    // SetUp assigns the real one.
    QDBusConnection logind{QString()};
    QDBusConnection stranger{QString()};
    QDBusConnection watcherBus{QString()};
};

TEST_F(SessionLockWatcherTest, lockFromLogind_isReported)
{
    platform::SessionLockWatcher watcher(watcherBus, sessionPath, watcherBus);
    ASSERT_TRUE(watcher.watchesLogind());
    QSignalSpy locked(&watcher, &platform::SessionLockWatcher::sessionLocked);
    emitSignal(logind, sessionPath, QStringLiteral("org.freedesktop.login1.Session"), QStringLiteral("Lock"));
    EXPECT_TRUE(locked.wait(5000));
    EXPECT_EQ(locked.count(), 1);
}

TEST_F(SessionLockWatcherTest, lockFromAnyoneElse_isIgnored)
{
    platform::SessionLockWatcher watcher(watcherBus, sessionPath, watcherBus);
    QSignalSpy locked(&watcher, &platform::SessionLockWatcher::sessionLocked);
    emitSignal(stranger, sessionPath, QStringLiteral("org.freedesktop.login1.Session"), QStringLiteral("Lock"));
    // The genuine signal sent after it arrives; the forged one before it must not have counted.
    emitSignal(logind, sessionPath, QStringLiteral("org.freedesktop.login1.Session"), QStringLiteral("Lock"));
    EXPECT_TRUE(locked.wait(5000));
    // The wait above returns at the first report, so events already queued get a turn before the
    // count is taken.
    QTest::qWait(0);
    EXPECT_EQ(locked.count(), 1);
}

TEST_F(SessionLockWatcherTest, lockOfAnotherSession_isIgnored)
{
    platform::SessionLockWatcher watcher(watcherBus, sessionPath, watcherBus);
    QSignalSpy locked(&watcher, &platform::SessionLockWatcher::sessionLocked);
    // Comes from the rightful owner of the name and differs from the next signal only in its
    // object path, so the path alone has to rule it out.
    emitSignal(logind, QStringLiteral("/org/freedesktop/login1/session/other"),
               QStringLiteral("org.freedesktop.login1.Session"), QStringLiteral("Lock"));
    emitSignal(logind, sessionPath, QStringLiteral("org.freedesktop.login1.Session"), QStringLiteral("Lock"));
    EXPECT_TRUE(locked.wait(5000));
    EXPECT_EQ(locked.count(), 1);
}

TEST_F(SessionLockWatcherTest, screensaver_reportsOnlyBecomingActive)
{
    // An unconnected first bus leaves the screen saver as the one source. Its signals are sent by
    // the stranger and still count: here no particular sender is required, unlike for the login
    // service.
    platform::SessionLockWatcher watcher(QDBusConnection(QString()), QString(), watcherBus);
    EXPECT_FALSE(watcher.watchesLogind());
    ASSERT_TRUE(watcher.watchesScreenSaver());
    QSignalSpy locked(&watcher, &platform::SessionLockWatcher::sessionLocked);
    const struct {
        const char* interface;
        bool active;
    } signals_[] = {{"org.freedesktop.ScreenSaver", false}, {"org.gnome.ScreenSaver", false},
                    {"org.freedesktop.ScreenSaver", true}, {"org.gnome.ScreenSaver", true}};
    for (const auto& s : signals_)
        emitSignal(stranger, QStringLiteral("/ScreenSaver"), QString::fromLatin1(s.interface),
                   QStringLiteral("ActiveChanged"), {s.active});
    // A plain wait on the spy would end at the first report, so this one waits for a count of two.
    // Of the four signals, the two carrying true are expected to be reported, one for each
    // interface.
    EXPECT_TRUE(QTest::qWaitFor([&] { return locked.count() >= 2; }, 5000));
    EXPECT_EQ(locked.count(), 2);
}

TEST(SessionLockWatcherNoBusTest, withoutAnyBus_watchesNothing)
{
    // A session path alone is not enough: with both buses unconnected there is nothing to
    // subscribe to, and construction still has to succeed.
    platform::SessionLockWatcher watcher(QDBusConnection(QString()), sessionPath, QDBusConnection(QString()));
    EXPECT_FALSE(watcher.isWatching());
}

} // namespace
