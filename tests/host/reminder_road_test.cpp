#include "app/platform/running_copy.h"
#include "support/data_home.h"
#include "support/end_process.h"
#include "support/notification_server.h"
#include "support/service_manager_bus_test.h"
#include "support/temp_dir.h"

#include <QDBusConnectionInterface>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

#include <signal.h>

namespace {

// The program run as the service manager runs it at a reminder's time, on a bus of its own with
// stand-ins for the desktop's notification service and the service manager, with a data home of
// its own where a copy of the program (this test) runs the collection.
class ReminderRoadTest : public ServiceManagerBusTest {
protected:
    void SetUp() override
    {
        ServiceManagerBusTest::SetUp();
        if (!ready())
            return;
        // Not a real manager: the program started from the reminder stays where it is.
        manager->refused = QStringList{QStringLiteral("StartTransientUnit")};
        ASSERT_TRUE(QDir().mkpath(home.appFile(QStringLiteral("reminders"))));
        for (const QString& file : unitFiles()) {
            QFile unitFile(file);
            ASSERT_TRUE(unitFile.open(QIODevice::WriteOnly));
        }
    }
    void TearDown() override
    {
        // The stand-ins it waits for as it ends answer from this thread's event loop.
        if (road.state() != QProcess::NotRunning) {
            road.terminate();
            (void)QTest::qWaitFor([&] { return road.state() == QProcess::NotRunning; }, 10000);
        }
        endProcess(road);
        // A program the reminder started that did not end by itself.
        for (const ServiceManagerStandIn::Call& call : manager ? manager->callsOf(QStringLiteral("StartTransientUnit"))
                                                               : std::vector<ServiceManagerStandIn::Call>{}) {
            const qint64 pid = call.arguments.value(0).toString().section(u'-', -1).section(u'.', 0, 0).toLongLong();
            if (pid > 0)
                ::kill(pid_t(pid), SIGKILL);
        }
        ServiceManagerBusTest::TearDown();
    }
    void showNotifications()
    {
        server = std::make_unique<NotificationServer>(privateBus.address());
        ASSERT_TRUE(server->isRegistered());
    }
    QStringList unitFiles() const
    {
        return {home.appFile(QStringLiteral("reminders/") + unit + QStringLiteral(".service")),
                home.appFile(QStringLiteral("reminders/") + unit + QStringLiteral(".timer"))};
    }
    void startRoad(const QString& payload)
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), privateBus.address());
        env.insert(QStringLiteral("XDG_DATA_HOME"), home.root());
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        // What the manager's environment may hold from another start: never handed on.
        env.insert(QStringLiteral("XDG_ACTIVATION_TOKEN"), QStringLiteral("stale-token"));
        road.setProcessEnvironment(env);
        road.setProcessChannelMode(QProcess::ForwardedChannels);
        road.start(QStringLiteral(QUELBROOK_PROGRAM),
                   {QStringLiteral("--show-reminder"), unit, payload, QStringLiteral("Quelbrook: cleaning reminder"),
                    QStringLiteral("2 items are due for cleaning.")});
        ASSERT_TRUE(road.waitForStarted(10000));
    }
    bool shown() const
    {
        return QTest::qWaitFor([&] { return server && !server->shown.empty(); }, 30000);
    }
    // The road has ended with code 0.
    bool endedWell()
    {
        const bool ended = QTest::qWaitFor([&] { return road.state() == QProcess::NotRunning; }, 30000);
        return ended && road.exitStatus() == QProcess::NormalExit && road.exitCode() == 0;
    }
    // What the road asked of the manager as it ended: its timer stopped, its last run forgotten,
    // both units unlinked; the service is its own and ends with it.
    void expectUnitsRemoved() const
    {
        const QString timer = unit + QStringLiteral(".timer");
        const QString service = unit + QStringLiteral(".service");
        QStringList log = manager->log();
        log.removeIf([](const QString& line) { return line.startsWith(QLatin1String("StartTransientUnit")); });
        EXPECT_EQ(log, (QStringList{QStringLiteral("StopUnit ") + timer, QStringLiteral("CleanUnit ") + timer,
                                    QStringLiteral("DisableUnitFiles ") + timer + u',' + service}));
        for (const QString& file : unitFiles())
            EXPECT_FALSE(QFile::exists(file)) << file.toStdString();
    }

    const QString unit = QStringLiteral("quelbrook-reminder-1000-0123456789abcdef");
    DataHome home;
    std::unique_ptr<NotificationServer> server;
    QProcess road;
};

// The whole way of a reminder opened while the program runs: shown by the program run for it,
// opened with the desktop's token for the click, the program started again hands the payload and
// that token to the running copy.
TEST_F(ReminderRoadTest, openingTheReminder_startsTheProgram_whichHandsThePayloadAndTokenToTheRunningCopy)
{
    showNotifications();
    const std::unique_ptr<platform::RunningCopy> running = platform::RunningCopy::claim(home.appFolder());
    ASSERT_NE(running, nullptr);
    QSignalSpy handedOver(running.get(), &platform::RunningCopy::comeForwardAsked);

    startRoad(QStringLiteral("cleaning"));
    ASSERT_TRUE(shown()) << "the reminder was not shown";
    const NotificationServer::Notification notification = server->shown.front();
    EXPECT_EQ(notification.appName, QStringLiteral("Quelbrook"));
    EXPECT_EQ(notification.title, QStringLiteral("Quelbrook: cleaning reminder"));
    EXPECT_EQ(notification.body, QStringLiteral("2 items are due for cleaning."));
    EXPECT_EQ(notification.hints.value(QStringLiteral("x-quelbrook-id")).toInt(), 1000);
    EXPECT_TRUE(notification.actions.contains(QStringLiteral("default")));

    server->click(notification.serverId, QStringLiteral("other-action"));
    server->click(notification.serverId + 1, QStringLiteral("default"), QStringLiteral("token-of-another-click"));
    server->click(notification.serverId, QStringLiteral("default"), QStringLiteral("token-of-the-click_TIME1234"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !handedOver.isEmpty(); }, 30000))
        << "the program started from the reminder did not reach the running copy";
    EXPECT_EQ(handedOver.front(), (QList<QVariant>{QStringLiteral("cleaning"), QStringLiteral("token-of-the-click_TIME1234")}));
    EXPECT_TRUE(endedWell());
    ASSERT_EQ(manager->callsOf(QStringLiteral("StartTransientUnit")).size(), 1u);
    EXPECT_TRUE(manager->callsOf(QStringLiteral("StartTransientUnit"))
                    .front()
                    .arguments.value(0)
                    .toString()
                    .startsWith(QLatin1String("app-com.oxvale.Quelbrook-")))
        << "the program started is not moved out of the reminder's service";
    expectUnitsRemoved();
    EXPECT_EQ(handedOver.size(), 1);
}

TEST_F(ReminderRoadTest, aReminderClosedUnopened_endsWithoutStartingTheProgram)
{
    showNotifications();
    startRoad(QStringLiteral("backup"));
    ASSERT_TRUE(shown());
    server->close(server->shown.front().serverId + 1);
    server->close(server->shown.front().serverId);
    EXPECT_TRUE(endedWell());
    EXPECT_TRUE(manager->callsOf(QStringLiteral("StartTransientUnit")).empty());
    expectUnitsRemoved();
}

// The program takes a reminder back (or the user logs out): the manager stops its service, and
// its notification goes with it.
TEST_F(ReminderRoadTest, whenTheManagerStopsIt_theReminderTakesItsNotificationAway)
{
    showNotifications();
    startRoad(QStringLiteral("backup"));
    ASSERT_TRUE(shown());
    road.terminate();
    EXPECT_TRUE(endedWell());
    ASSERT_TRUE(QTest::qWaitFor([&] { return !server->closed.empty(); }, 10000));
    EXPECT_EQ(server->closed, std::vector<uint>{server->shown.front().serverId});
    expectUnitsRemoved();
}

// The session's end (SIGHUP), or Ctrl+C where the road was started by hand (SIGINT), killed the road
// and left its notification on show with nothing behind it. The road hears every signal that asks
// the program to end, as the program's window does, and ends as the manager's stop has it end.
TEST_F(ReminderRoadTest, theSessionsEndOrCtrlC_endTheReminderAsTheManagersStopDoes)
{
    showNotifications();
    for (const int signal : {SIGHUP, SIGINT}) {
        SCOPED_TRACE(signal);
        for (const QString& file : unitFiles()) {
            QFile unitFile(file);
            ASSERT_TRUE(unitFile.open(QIODevice::WriteOnly));
        }
        manager->calls.clear();
        const std::size_t shownBefore = server->shown.size();
        const std::size_t closedBefore = server->closed.size();
        startRoad(QStringLiteral("backup"));
        ASSERT_TRUE(QTest::qWaitFor([&] { return server->shown.size() > shownBefore; }, 30000));
        ::kill(pid_t(road.processId()), signal);
        EXPECT_TRUE(endedWell());
        ASSERT_TRUE(QTest::qWaitFor([&] { return server->closed.size() > closedBefore; }, 10000));
        EXPECT_EQ(server->closed.back(), server->shown.back().serverId);
        expectUnitsRemoved();
    }
}

// A reminder missed while the user was logged out comes as the manager starts at the next login,
// maybe before the desktop's notification service: it waits for the service.
TEST_F(ReminderRoadTest, aNotificationServiceThatComesLater_stillShowsTheReminder)
{
    startRoad(QStringLiteral("cleaning"));
    QTest::qWait(1500);
    ASSERT_EQ(road.state(), QProcess::Running) << "the reminder gave up without a notification service";
    showNotifications();
    ASSERT_TRUE(shown());
    EXPECT_EQ(server->shown.front().title, QStringLiteral("Quelbrook: cleaning reminder"));
}

// Where the bus starts a notification daemon on demand, the daemon started before the desktop's
// display exists fails: the reminder ended at once, deleted its units, and the service that came
// a few seconds later never showed it. It is asked again and waited for, as one not there yet.
TEST_F(ReminderRoadTest, aNotificationServiceThatCannotStartYet_isAskedAgain_andOneThatComesLaterShowsTheReminder)
{
    TempDir scratch;
    const QString tries = scratch.path(QStringLiteral("tries"));
    const QString daemon = scratch.path(QStringLiteral("notification-daemon"));
    QFile script(daemon);
    ASSERT_TRUE(script.open(QIODevice::WriteOnly));
    script.write(QStringLiteral("#!/bin/sh\necho 'cannot open display' >&2\necho tried >> '%1'\nexit 1\n").arg(tries).toUtf8());
    script.close();
    ASSERT_TRUE(script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    ASSERT_TRUE(privateBus.addActivation(NotificationServer::service, daemon));

    startRoad(QStringLiteral("cleaning"));
    const auto timesTried = [&] {
        QFile file(tries);
        return file.open(QIODevice::ReadOnly) ? file.readAll().count('\n') : 0;
    };
    ASSERT_TRUE(QTest::qWaitFor([&] { return timesTried() >= 2 || road.state() == QProcess::NotRunning; }, 30000));
    ASSERT_EQ(road.state(), QProcess::Running) << "the reminder gave up on a notification service that could not start";
    EXPECT_GE(timesTried(), 2) << "the service was not asked again";
    for (const QString& file : unitFiles())
        EXPECT_TRUE(QFile::exists(file)) << file.toStdString();

    showNotifications();
    ASSERT_TRUE(shown());
    EXPECT_EQ(server->shown.size(), 1u);
    EXPECT_EQ(server->shown.front().title, QStringLiteral("Quelbrook: cleaning reminder"));
    server->close(server->shown.front().serverId);
    EXPECT_TRUE(endedWell());
    expectUnitsRemoved();
}

// A notification service that refuses to show the reminder: the road ends, and the reminder's
// units stay for the program to plan it again, rather than nothing being left of it.
TEST_F(ReminderRoadTest, aReminderThatCouldNotBeShown_keepsItsUnits)
{
    showNotifications();
    server->refusesToShow = true;
    startRoad(QStringLiteral("backup"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return road.state() == QProcess::NotRunning; }, 30000));
    EXPECT_EQ(road.exitCode(), 1);
    EXPECT_TRUE(manager->calls.empty()) << manager->log().join(u'\n').toStdString();
    for (const QString& file : unitFiles())
        EXPECT_TRUE(QFile::exists(file)) << file.toStdString();
}

// The tests' own bus starts only the services the tests add: none of those installed on the
// machine, whose failure to start would change what a test sees.
TEST_F(ReminderRoadTest, theTestsBus_startsNoServiceOfTheMachines)
{
    const auto activatable = [&] {
        QStringList names = bus.interface()->activatableServiceNames().value();
        names.sort();
        return names.join(u' ').toStdString();
    };
    EXPECT_EQ(activatable(), "org.freedesktop.DBus");
    ASSERT_TRUE(privateBus.addActivation(QStringLiteral("com.oxvale.TestOnly"), QStringLiteral("/bin/false")));
    EXPECT_EQ(activatable(), "com.oxvale.TestOnly org.freedesktop.DBus");
}

} // namespace
