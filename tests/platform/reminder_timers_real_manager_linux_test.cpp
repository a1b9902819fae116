#include "app/platform/reminder_units.h"
#include "app/platform/running_copy.h"
#include "app/platform/systemd_timer_notifier.h"
#include "support/notification_server.h"
#include "support/private_service_manager.h"
#include "support/scoped_env.h"
#include "support/wait_for.h"

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QCoreApplication>
#include <QDBusVariant>
#include <QProcess>
#include <QDir>
#include <QFileInfo>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

using platform::NotificationRequest;

namespace {

// The reminders handed to the user's real service manager, one of the test's own, which runs
// the program itself at a reminder's time. Skipped where systemd cannot run as a user's manager.
class RealServiceManagerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        manager = std::make_unique<PrivateServiceManager>(offscreen());
        if (!manager->ready())
            GTEST_SKIP() << "no service manager of the test's own: " << manager->whyNotReady().toStdString();
        connect();
    }
    void TearDown() override
    {
        notifier.reset();
        server.reset();
        if (manager && manager->ready())
            QDBusConnection::disconnectFromBus(connectionName);
        manager.reset();
    }
    static QProcessEnvironment offscreen()
    {
        QProcessEnvironment extra;
        extra.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        return extra;
    }
    // The bus of the manager as it runs now; a manager started again brings a new one.
    void connect()
    {
        QDBusConnection::disconnectFromBus(connectionName);
        bus = QDBusConnection::connectToBus(manager->busAddress(), connectionName);
        ASSERT_TRUE(bus.isConnected());
        notifier = std::make_shared<platform::SystemdTimerNotifier>(bus, folder(), QStringLiteral(QUELBROOK_PROGRAM),
                                                                    QStringList(), systemClock());
        await(notifier->initialize({}));
    }
    void showNotifications()
    {
        server = std::make_unique<NotificationServer>(manager->busAddress());
        ASSERT_TRUE(server->isRegistered());
    }
    // The program's data folder as the program finds it when the manager runs it.
    QString dataFolder() const { return QDir(manager->path("data")).filePath(QStringLiteral("com.oxvale/Quelbrook")); }
    QString folder() const { return QDir(dataFolder()).filePath(QStringLiteral("reminders")); }
    QString unitLink(const QString& file) const
    {
        return QDir(manager->path("config")).filePath(QStringLiteral("systemd/user/") + file);
    }
    QString stampOf(const QString& timer) const
    {
        return QDir(manager->path("data")).filePath(QStringLiteral("systemd/timers/stamp-") + timer);
    }

    QDBusMessage managerCall(const QString& method, const QVariantList& arguments) const
    {
        QDBusMessage call = QDBusMessage::createMethodCall(
            QStringLiteral("org.freedesktop.systemd1"), QStringLiteral("/org/freedesktop/systemd1"),
            QStringLiteral("org.freedesktop.systemd1.Manager"), method);
        call.setArguments(arguments);
        return bus.call(call);
    }
    QVariant unitProperty(const QString& unit, const QString& interface, const QString& property) const
    {
        const QDBusMessage loaded = managerCall(QStringLiteral("LoadUnit"), {unit});
        if (loaded.type() != QDBusMessage::ReplyMessage)
            return {};
        QDBusMessage get = QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.systemd1"),
                                                          loaded.arguments().value(0).value<QDBusObjectPath>().path(),
                                                          QStringLiteral("org.freedesktop.DBus.Properties"),
                                                          QStringLiteral("Get"));
        get.setArguments({interface, property});
        return bus.call(get).arguments().value(0).value<QDBusVariant>().variant();
    }
    // The program the manager will run for the service, and the arguments it will run it with
    // (the first naming the program), as it read them from its unit.
    struct Command {
        QString program;
        QStringList arguments;
    };
    Command commandOf(const QString& service) const
    {
        const QVariant value = unitProperty(service, QStringLiteral("org.freedesktop.systemd1.Service"),
                                            QStringLiteral("ExecStart"));
        const QDBusArgument argument = value.value<QDBusArgument>();
        Command command;
        argument.beginArray();
        while (!argument.atEnd()) {
            bool ignoreFailure = false;
            qulonglong times[4] = {};
            uint pid = 0;
            int code = 0;
            int status = 0;
            argument.beginStructure();
            argument >> command.program >> command.arguments >> ignoreFailure >> times[0] >> times[1] >> times[2] >> times[3] >> pid >> code
                >> status;
            argument.endStructure();
        }
        argument.endArray();
        return command;
    }

    static inline const QString connectionName = QStringLiteral("real-service-manager-client");
    std::unique_ptr<PrivateServiceManager> manager;
    QDBusConnection bus{QString()};
    std::shared_ptr<platform::SystemdTimerNotifier> notifier;
    std::unique_ptr<NotificationServer> server;
};

// The process's control groups, a line for each hierarchy.
std::string controlGroupsOf(qint64 process)
{
    QFile file(QStringLiteral("/proc/%1/cgroup").arg(process));
    return file.open(QIODevice::ReadOnly) ? file.readAll().toStdString() : std::string();
}

// A user's manager moves every process of the control group it starts in into a scope of its
// own: started in the test's, it took the test and the terminal's shell with it. It runs in a
// group of its own below the test's, and the test's processes stay where they were.
TEST(PrivateServiceManagerTest, runsInAControlGroupOfItsOwn_andMovesNoProcessOfTheTests)
{
    QProcess sibling;
    sibling.start(QStringLiteral("sleep"), {QStringLiteral("60")});
    ASSERT_TRUE(sibling.waitForStarted(10000));
    const std::string own = controlGroupsOf(QCoreApplication::applicationPid());
    ASSERT_EQ(controlGroupsOf(sibling.processId()), own);

    PrivateServiceManager manager;
    if (!manager.ready())
        GTEST_SKIP() << "no service manager of the test's own: " << manager.whyNotReady().toStdString();
    EXPECT_EQ(controlGroupsOf(QCoreApplication::applicationPid()), own);
    EXPECT_EQ(controlGroupsOf(sibling.processId()), own);
    const std::string managers = controlGroupsOf(manager.processId());
    // Below the test's group in the hierarchies that track processes: "0::/path" and, where both
    // are kept, "N:name=systemd:/path".
    for (const QString& line : QString::fromStdString(own).split(u'\n')) {
        if (!line.startsWith(QLatin1String("0::")) && !line.contains(QLatin1String(":name=systemd:")))
            continue;
        const QString group = line.section(u':', 2);
        const QString below = line.section(u':', 0, 1) + u':' + (group == QLatin1String("/") ? QString() : group)
            + QStringLiteral("/quelbrook-test-manager-");
        EXPECT_NE(managers.find(below.toStdString()), std::string::npos) << managers;
    }
    sibling.kill();
    sibling.waitForFinished(5000);
}

// The manager's bus starts none of the services installed on the machine: a notification daemon
// there would show the reminders in the test's place, or fail to start.
TEST_F(RealServiceManagerTest, theManagersBus_startsNoServiceOfTheMachines)
{
    QStringList names = bus.interface()->activatableServiceNames().value();
    names.sort();
    EXPECT_EQ(names.join(u' ').toStdString(), "org.freedesktop.DBus");
}

// Whatever a reminder's text holds, the manager runs the program with it as it stands, one
// argument each, and with the units' own name; cancelling leaves nothing of them with the manager.
TEST_F(RealServiceManagerTest, theManagerRunsTheProgramWithTheReminderAsWritten_andCancellingLeavesNothing)
{
    const QDateTime at = QDateTime::currentDateTimeUtc().addSecs(3600);
    const NotificationRequest request{1000,
                                      QStringLiteral("Due: \"Model 70\" 100% %h ${HOME} $USER ; `id` \\x41"),
                                      QStringLiteral("line one\nline two\t\x01 -- [Service]"),
                                      QStringLiteral("cleaning"),
                                      QDateTime::fromSecsSinceEpoch(at.toSecsSinceEpoch(), Qt::UTC),
                                      {}};
    await(notifier->schedule(request));
    const platform::ReminderUnits units = platform::reminderUnits(QStringLiteral(QUELBROOK_PROGRAM), request);

    // The manager keeps "$$" as written until it runs the command, when it becomes one "$" (the
    // reminder that comes at its time below shows what the program is given).
    QString title = request.title;
    title.replace(u'$', QStringLiteral("$$"));
    EXPECT_EQ(commandOf(units.serviceFile()).arguments.join(u'|').toStdString(),
              (QStringList{QStringLiteral(QUELBROOK_PROGRAM), QStringLiteral("--show-reminder"), units.name,
                           request.payload, title, request.body})
                  .join(u'|')
                  .toStdString());
    EXPECT_EQ(unitProperty(units.timerFile(), QStringLiteral("org.freedesktop.systemd1.Timer"),
                           QStringLiteral("NextElapseUSecRealtime"))
                  .toULongLong(),
              qulonglong(request.at.toMSecsSinceEpoch()) * 1000);
    EXPECT_EQ(unitProperty(units.timerFile(), QStringLiteral("org.freedesktop.systemd1.Unit"), QStringLiteral("ActiveState")),
              QVariant(QStringLiteral("active")));
    EXPECT_TRUE(QFileInfo(unitLink(QStringLiteral("timers.target.wants/") + units.timerFile())).isSymLink())
        << "the timer comes back at the next login";
    EXPECT_TRUE(QFileInfo::exists(stampOf(units.timerFile())));
    EXPECT_EQ(await(notifier->pendingRequests()).size(), 1u);

    await(notifier->cancel(1000));
    EXPECT_TRUE(await(notifier->pendingRequests()).empty());
    EXPECT_TRUE(QDir(folder()).entryList(QDir::Files).isEmpty());
    for (const QString& link : {unitLink(units.timerFile()), unitLink(units.serviceFile()),
                                unitLink(QStringLiteral("timers.target.wants/") + units.timerFile())})
        EXPECT_FALSE(QFileInfo(link).isSymLink()) << link.toStdString();
    EXPECT_FALSE(QFileInfo::exists(stampOf(units.timerFile()))) << "the manager forgot the timer's last run";
    EXPECT_NE(unitProperty(units.timerFile(), QStringLiteral("org.freedesktop.systemd1.Unit"), QStringLiteral("LoadState")),
              QVariant(QStringLiteral("loaded")));
}

// A program under a folder whose name holds what the manager reads its own way (a "$", a "%",
// blanks): the manager was given "$$" for "$" in the program's path, which it does not read
// there, so it looked for a program that is not there, and the reminder never came.
TEST_F(RealServiceManagerTest, aProgramUnderAFolderOfAnyName_isWhatTheManagerRuns_andItsReminderComes)
{
    showNotifications();
    const QString folder = manager->path("home") + QStringLiteral("/Apps $HOME ${USER} $$ 100% %h ;`id`");
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString program = folder + QStringLiteral("/quelbrook");
    ASSERT_TRUE(QFile::link(QStringLiteral(QUELBROOK_PROGRAM), program));
    platform::SystemdTimerNotifier odd(bus, this->folder(), program, QStringList(), systemClock());
    await(odd.initialize({}));

    const QDateTime soon = QDateTime::fromSecsSinceEpoch(QDateTime::currentSecsSinceEpoch() + 3, Qt::UTC);
    const NotificationRequest request{1000, QStringLiteral("Quelbrook: cleaning reminder"),
                                      QStringLiteral("1 item is due for cleaning."), QStringLiteral("cleaning"), soon, {}};
    await(odd.schedule(request));
    const Command command = commandOf(platform::reminderUnits(program, request).serviceFile());
    EXPECT_EQ(command.program.toStdString(), program.toStdString());
    // Its own name is an argument, whose "$$" becomes "$" as the manager runs it.
    EXPECT_EQ(command.arguments.value(0).toStdString(), QString(program).replace(u'$', QStringLiteral("$$")).toStdString());
    ASSERT_TRUE(QTest::qWaitFor([&] { return !server->shown.empty(); }, 30000)) << "the reminder never came";
    EXPECT_EQ(server->shown.front().title, request.title);
    server->close(server->shown.front().serverId);
    EXPECT_TRUE(QTest::qWaitFor([&] { return QDir(this->folder()).entryList(QDir::Files).isEmpty(); }, 10000));
}

// What a kill left while units were written (an empty timer, a service without its timer) is
// taken back at the next start; the manager answers each step of it.
TEST_F(RealServiceManagerTest, unitsLeftByAKill_areTakenBackAtTheNextStart)
{
    const QDateTime at = QDateTime::fromSecsSinceEpoch(QDateTime::currentSecsSinceEpoch() + 3600, Qt::UTC);
    const NotificationRequest kept{900, QStringLiteral("Quelbrook: time to back up"), QStringLiteral("Back up."),
                                   QStringLiteral("backup"), at, {}};
    await(notifier->schedule(kept));
    const platform::ReminderUnits empty = platform::reminderUnits(
        QStringLiteral(QUELBROOK_PROGRAM), NotificationRequest{1000, QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("cleaning"), at, {}});
    const platform::ReminderUnits alone = platform::reminderUnits(
        QStringLiteral(QUELBROOK_PROGRAM), NotificationRequest{1001, QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("cleaning"), at, {}});
    for (const auto& [file, text] : {std::pair{empty.serviceFile(), empty.service}, std::pair{empty.timerFile(), QByteArray()},
                                     std::pair{alone.serviceFile(), alone.service}}) {
        QFile unit(QDir(folder()).filePath(file));
        ASSERT_TRUE(unit.open(QIODevice::WriteOnly));
        unit.write(text);
    }

    connect();
    await(notifier->cancel(1234));
    const platform::ReminderUnits keptUnits = platform::reminderUnits(QStringLiteral(QUELBROOK_PROGRAM), kept);
    QStringList expected{keptUnits.serviceFile(), keptUnits.timerFile()};
    expected.sort();
    EXPECT_EQ(QDir(folder()).entryList(QDir::Files, QDir::Name).join(u' ').toStdString(), expected.join(u' ').toStdString());
    EXPECT_EQ(await(notifier->pendingRequests()).size(), 1u);
}

// At its time the manager runs the program, which shows the reminder with the program closed;
// opening it starts the program, which hands the payload and the click's activation token to the
// running copy; then the reminder's units are gone.
TEST_F(RealServiceManagerTest, aReminderComesAtItsTime_andOpeningItHandsThePayloadToTheRunningCopy)
{
    showNotifications();
    const ScopedEnv dataHome("XDG_DATA_HOME", QFile::encodeName(manager->path("data")));
    const ScopedEnv runtime("XDG_RUNTIME_DIR", QFile::encodeName(manager->path("runtime")));
    ASSERT_TRUE(QDir().mkpath(dataFolder()));
    const std::unique_ptr<platform::RunningCopy> running = platform::RunningCopy::claim(dataFolder());
    ASSERT_NE(running, nullptr);
    QSignalSpy handedOver(running.get(), &platform::RunningCopy::comeForwardAsked);

    const QDateTime soon = QDateTime::fromSecsSinceEpoch(QDateTime::currentSecsSinceEpoch() + 3, Qt::UTC);
    // A title the manager would read otherwise, unless written for it, comes as it stands.
    const QString title = QStringLiteral("Quelbrook: cleaning reminder \"%h\" ${HOME} $USER ; \\n");
    await(notifier->schedule(NotificationRequest{1000, title, QStringLiteral("2 items are due for cleaning."),
                                                 QStringLiteral("cleaning"), soon, {}}));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !server->shown.empty(); }, 30000)) << "the reminder never came";
    const NotificationServer::Notification shown = server->shown.front();
    EXPECT_EQ(shown.appName, QStringLiteral("Quelbrook"));
    EXPECT_EQ(shown.title, title);
    EXPECT_EQ(shown.body, QStringLiteral("2 items are due for cleaning."));
    EXPECT_EQ(shown.hints.value(QStringLiteral("x-quelbrook-id")).toInt(), 1000);
    EXPECT_TRUE(await(notifier->pendingRequests()).empty()) << "one on show is no longer pending";

    server->click(shown.serverId, QStringLiteral("default"), QStringLiteral("token-of-the-click_TIME1234"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !handedOver.isEmpty(); }, 30000))
        << "the program started from the reminder did not reach the running copy";
    EXPECT_EQ(handedOver.front(), (QList<QVariant>{QStringLiteral("cleaning"), QStringLiteral("token-of-the-click_TIME1234")}));
    EXPECT_TRUE(QTest::qWaitFor([&] { return QDir(folder()).entryList(QDir::Files).isEmpty(); }, 10000))
        << "the units of the shown reminder stay";
    EXPECT_EQ(server->shown.size(), 1u) << "the reminder came more than once";
}

// A reminder whose time came while the user was logged out (the manager was not running) comes
// when the manager starts again at the next login, once.
TEST_F(RealServiceManagerTest, aReminderMissedWhileLoggedOut_comesAtTheNextLogin_once)
{
    const QDateTime soon = QDateTime::fromSecsSinceEpoch(QDateTime::currentSecsSinceEpoch() + 3, Qt::UTC);
    await(notifier->schedule(NotificationRequest{900, QStringLiteral("Quelbrook: time to back up"),
                                                 QStringLiteral("You have not saved a backup of your collection yet."),
                                                 QStringLiteral("backup"), soon, {}}));
    notifier.reset();
    QDBusConnection::disconnectFromBus(connectionName);
    manager->stop();
    ASSERT_TRUE(QTest::qWaitFor([&] { return QDateTime::currentDateTimeUtc() > soon.addSecs(2); }, 10000));

    ASSERT_TRUE(manager->start());
    connect();
    showNotifications();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !server->shown.empty(); }, 60000)) << "the missed reminder never came";
    EXPECT_EQ(server->shown.front().title, QStringLiteral("Quelbrook: time to back up"));
    server->close(server->shown.front().serverId);
    EXPECT_TRUE(QTest::qWaitFor([&] { return QDir(folder()).entryList(QDir::Files).isEmpty(); }, 10000));

    // Another login: nothing comes again.
    notifier.reset();
    server.reset();
    QDBusConnection::disconnectFromBus(connectionName);
    manager->stop();
    ASSERT_TRUE(manager->start());
    connect();
    showNotifications();
    QTest::qWait(3000);
    EXPECT_TRUE(server->shown.empty());
}

} // namespace
