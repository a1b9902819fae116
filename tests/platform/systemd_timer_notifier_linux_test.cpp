#include "app/platform/systemd_timer_notifier.h"

#include "app/platform/reminder_units.h"
#include "app/platform/user_service_manager.h"
#include "app/services/reminders.h"
#include "app/util/errors.h"
#include "support/data_home.h"
#include "support/diagnostic_log_text.h"
#include "support/manual_scheduler.h"
#include "support/scoped_env.h"
#include "support/service_manager_bus_test.h"
#include "support/temp_dir.h"
#include "support/wait_for.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace std::chrono_literals;
using platform::NotificationRequest;
using platform::SystemdTimerNotifier;

namespace {

constexpr auto userOnlyFile = QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser | QFile::WriteUser;
constexpr auto userOnlyFolder = userOnlyFile | QFile::ExeOwner | QFile::ExeUser;

// Runs on a bus of its own, with a stand-in for the user's service manager, a manual clock and
// the reminders' folder in a temporary folder.
class SystemdTimerNotifierTest : public ServiceManagerBusTest {
protected:
    void SetUp() override
    {
        ServiceManagerBusTest::SetUp();
        if (!ready())
            return;
        notifier = makeNotifier({});
        await(notifier->initialize({}));
    }
    void TearDown() override
    {
        notifier.reset();
        ServiceManagerBusTest::TearDown();
    }
    std::shared_ptr<SystemdTimerNotifier> makeNotifier(QStringList arguments)
    {
        return std::make_shared<SystemdTimerNotifier>(bus, folder(), program, std::move(arguments), scheduler->clock());
    }

    QString folder() const { return top.path(QStringLiteral("reminders")); }
    NotificationRequest request(int id, std::chrono::minutes fromNow, const char* payload = "cleaning") const
    {
        return NotificationRequest{id, QStringLiteral("Title %1").arg(id), QStringLiteral("Body %1").arg(id),
                                   QString::fromLatin1(payload), scheduler->now.addSecs(fromNow.count() * 60), {}};
    }
    platform::ReminderUnits unitsOf(const NotificationRequest& made) const { return platform::reminderUnits(program, made); }
    void schedule(const NotificationRequest& made) { await(notifier->schedule(made)); }
    std::vector<int> pendingIds()
    {
        std::vector<int> ids;
        for (const NotificationRequest& pending : await(notifier->pendingRequests()))
            ids.push_back(pending.id);
        return ids;
    }
    QStringList files() const { return QDir(folder()).entryList(QDir::Files, QDir::Name); }
    static QStringList filesOf(const platform::ReminderUnits& units) { return {units.serviceFile(), units.timerFile()}; }
    // What taking back the units does at the manager.
    static QStringList takenBack(const platform::ReminderUnits& units)
    {
        return {QStringLiteral("StopUnit ") + units.timerFile(), QStringLiteral("StopUnit ") + units.serviceFile(),
                QStringLiteral("CleanUnit ") + units.timerFile(),
                QStringLiteral("DisableUnitFiles ") + units.timerFile() + u',' + units.serviceFile()};
    }
    QStringList added(const platform::ReminderUnits& units) const
    {
        return {QStringLiteral("EnableUnitFiles ") + QDir(folder()).filePath(units.timerFile()) + u','
                    + QDir(folder()).filePath(units.serviceFile()),
                QStringLiteral("StartUnit ") + units.timerFile()};
    }

    static inline const QString program = QStringLiteral("/opt/quelbrook/bin/quelbrook");
    TempDir top;
    std::shared_ptr<ManualScheduler> scheduler = std::make_shared<ManualScheduler>();
    std::shared_ptr<SystemdTimerNotifier> notifier;
};

} // namespace

TEST_F(SystemdTimerNotifierTest, schedule_writesUnitsOnlyTheUserMayRead_andHandsTheTimerToTheManager)
{
    const NotificationRequest made = request(1000, 3 * 24h);
    schedule(made);

    const platform::ReminderUnits units = unitsOf(made);
    EXPECT_EQ(QFileInfo(folder()).permissions(), userOnlyFolder);
    ASSERT_EQ(files(), filesOf(units));
    for (const QString& file : files()) {
        EXPECT_EQ(QFileInfo(QDir(folder()).filePath(file)).permissions(), userOnlyFile) << file.toStdString();
        QFile text(QDir(folder()).filePath(file));
        ASSERT_TRUE(text.open(QIODevice::ReadOnly));
        EXPECT_EQ(text.readAll(), file.endsWith(QLatin1String(".timer")) ? units.timer : units.service);
    }
    EXPECT_EQ(manager->log(), added(units));
    const ServiceManagerStandIn::Call enable = manager->callsOf(QStringLiteral("EnableUnitFiles")).front();
    EXPECT_EQ(enable.arguments.value(1), QVariant(false)) << "kept for every boot, not this one alone";
    EXPECT_EQ(enable.arguments.value(2), QVariant(true)) << "replacing links of the same names";

    const std::vector<NotificationRequest> pending = await(notifier->pendingRequests());
    ASSERT_EQ(pending.size(), 1u);
    EXPECT_EQ(pending.front().id, 1000);
    EXPECT_EQ(pending.front().title, made.title);
    EXPECT_EQ(pending.front().body, made.body);
    EXPECT_EQ(pending.front().payload, made.payload);
    EXPECT_EQ(pending.front().at, made.at);
}

// A reminder whose time has come is on show (the manager runs it), no longer pending.
TEST_F(SystemdTimerNotifierTest, pending_areListedEarliestFirst_untilTheirTimeComes)
{
    schedule(request(1001, 120min));
    schedule(request(1000, 60min));
    schedule(request(900, 180min, "backup"));
    EXPECT_EQ(pendingIds(), (std::vector<int>{1000, 1001, 900}));

    scheduler->advance(90min);
    EXPECT_EQ(pendingIds(), (std::vector<int>{1001, 900}));
    EXPECT_EQ(files().size(), 6) << "the units of one on show stay until it ends";
}

// Cancelling takes back every reminder of the id, the one on show too, whose service the manager
// stops (which takes its notification away, as cancelling one on show does elsewhere).
TEST_F(SystemdTimerNotifierTest, cancel_takesBackEveryReminderOfTheId_andNoOther)
{
    const NotificationRequest shown = request(900, 10min, "backup");
    schedule(shown);
    scheduler->advance(20min);
    schedule(request(1000, 60min));
    const NotificationRequest backup = request(900, 24h, "backup");
    schedule(backup);
    ASSERT_EQ(files().size(), 6);
    manager->calls.clear();

    await(notifier->cancel(900));
    EXPECT_EQ(pendingIds(), std::vector<int>{1000});
    EXPECT_EQ(files(), filesOf(unitsOf(request(1000, 60min))));
    QStringList expected = takenBack(unitsOf(shown)) + takenBack(unitsOf(backup));
    QStringList log = manager->log();
    std::sort(expected.begin(), expected.end());
    std::sort(log.begin(), log.end());
    EXPECT_EQ(log, expected);

    manager->calls.clear();
    await(notifier->cancel(1234));
    EXPECT_TRUE(manager->calls.empty()) << "an id with nothing pending is no fault";
}

// Taking a reminder back had the manager forget the timer's last run while the timer's stop still
// ran: the manager refused (18 times in 63), and the timer's stamp stayed in its folder. Each step
// now waits for the job before it to end.
TEST_F(SystemdTimerNotifierTest, takingAReminderBack_asksTheNextStepOnlyOnceTheStopsHaveEnded)
{
    const NotificationRequest made = request(1000, 60min);
    manager->jobTime = 200ms;
    schedule(made);
    EXPECT_EQ(manager->calls.back().method, QStringLiteral("StartUnit"));
    manager->calls.clear();

    await(notifier->cancel(1000));
    EXPECT_EQ(manager->log(), takenBack(unitsOf(made)));
    for (const ServiceManagerStandIn::Call& call : manager->calls)
        EXPECT_EQ(call.jobsRunning, 0) << call.method.toStdString() << " while a job ran";
    EXPECT_TRUE(files().isEmpty());
}

// The manager's refusal to forget a timer's last run left a stack of the program's in the log,
// thirteen lines each time. A timer that keeps nothing is no fault, and a busy one is noted in
// one line; the reminder is taken back either way.
TEST_F(SystemdTimerNotifierTest, aRefusalToForgetTheLastRun_stillTakesTheReminderBack_andLogsNoStack)
{
    const DataHome home;
    for (const QString& refusal : {QStringLiteral("org.freedesktop.systemd1.NothingToClean"),
                                  QStringLiteral("org.freedesktop.systemd1.UnitBusy")}) {
        manager->refused.clear();
        const NotificationRequest made = request(1000, 60min);
        schedule(made);
        manager->calls.clear();
        manager->refused = QStringList{QStringLiteral("CleanUnit")};
        manager->refusal = refusal;
        await(notifier->cancel(1000));
        EXPECT_EQ(manager->log(), takenBack(unitsOf(made))) << refusal.toStdString();
        EXPECT_TRUE(files().isEmpty()) << refusal.toStdString();
    }
    QStringList entries = diagnosticLogText().split(QStringLiteral("---\n"), Qt::SkipEmptyParts);
    ASSERT_EQ(entries.size(), 1) << entries.join(u'|').toStdString();
    QStringList lines = entries.front().split(u'\n', Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 2) << "a stack went with the manager's answer: " << entries.front().toStdString();
    EXPECT_TRUE(lines[1].contains(QStringLiteral("CleanUnit"))) << lines[1].toStdString();
}

// Scheduling an id again replaces its pending reminder; one on show stays, and an unchanged one
// is left as it is.
TEST_F(SystemdTimerNotifierTest, schedulingAgain_replacesThePendingOneOfThatId_only)
{
    const NotificationRequest shown = request(900, 10min, "backup");
    schedule(shown);
    scheduler->advance(20min);
    const NotificationRequest first = request(900, 24h, "backup");
    schedule(first);
    manager->calls.clear();

    schedule(first);
    EXPECT_EQ(manager->log(), added(unitsOf(first))) << "the same reminder is not taken back";

    manager->calls.clear();
    const NotificationRequest second = request(900, 48h, "backup");
    schedule(second);
    EXPECT_EQ(manager->log(), takenBack(unitsOf(first)) + added(unitsOf(second)));
    QStringList expected = filesOf(unitsOf(shown)) + filesOf(unitsOf(second));
    expected.sort();
    EXPECT_EQ(files(), expected);
    const std::vector<NotificationRequest> pending = await(notifier->pendingRequests());
    ASSERT_EQ(pending.size(), 1u);
    EXPECT_EQ(pending.front().at, second.at);
}

TEST_F(SystemdTimerNotifierTest, aTimeThatIsPastOrInvalid_isRefused_andTheManagerIsNotAsked)
{
    schedule(request(1000, 60min));
    manager->calls.clear();
    EXPECT_THROW(await(notifier->schedule(request(1000, -1min))), ArgumentError);
    EXPECT_THROW(await(notifier->schedule(request(1000, 0min))), ArgumentError);
    NotificationRequest invalid = request(1000, 60min);
    invalid.at = QDateTime();
    EXPECT_THROW(await(notifier->schedule(invalid)), ArgumentError);
    EXPECT_TRUE(manager->calls.empty());
    EXPECT_EQ(pendingIds(), std::vector<int>{1000});
}

// A program whose path the manager will not run: every reminder was written, and none ever came,
// without a word. The reminders cannot be turned on, and the reason names the path once.
TEST_F(SystemdTimerNotifierTest, aProgramThatTheManagerCannotRun_refusesTheReminders_namingItsPath)
{
    const QString odd = QStringLiteral("/home/jo/Jo's apps/quelbrook");
    const std::shared_ptr<SystemdTimerNotifier> refusing =
        std::make_shared<SystemdTimerNotifier>(bus, folder(), odd, QStringList(), scheduler->clock());
    manager->calls.clear();
    try {
        await(refusing->initialize({}));
        ADD_FAILURE() << "the reminders were not refused";
    } catch (const platform::NotifierError& refusal) {
        EXPECT_EQ(QString::fromUtf8(refusal.what()),
                  QStringLiteral("Reminders cannot be set while Quelbrook lies at %1: the service manager runs no "
                                 "program whose path holds a quotation mark, an apostrophe or a backslash. Move "
                                 "Quelbrook to another folder to have reminders.")
                      .arg(odd));
    }
    EXPECT_THROW(await(refusing->schedule(request(1000, 60min))), ArgumentError);
    EXPECT_TRUE(manager->calls.empty());
    EXPECT_TRUE(files().isEmpty());
}

// The same refusal, through the reminders' service: every plan asked again and put it in the log
// with a stack of thirteen lines, and the switch that turns reminders on said only that they
// could not be. The sentence naming the path is the service's to tell, and the log has it once,
// in one line.
TEST_F(SystemdTimerNotifierTest, aRefusalNamingThePath_reachesTheLogOnce_withoutAStack_andIsToldWhereRemindersAreTurnedOn)
{
    const DataHome home;
    const QString odd = QStringLiteral("/home/jo/C:\\apps/quelbrook");
    services::ReminderNotifications reminders(
        [] {}, std::make_shared<SystemdTimerNotifier>(bus, folder(), odd, QStringList(), scheduler->clock()));
    EXPECT_FALSE(await(reminders.requestPermission()));
    const std::optional<QString> refusal = reminders.refusal();
    ASSERT_TRUE(refusal.has_value());
    EXPECT_TRUE(refusal->startsWith(QStringLiteral("Reminders cannot be set while Quelbrook lies at %1:").arg(odd)))
        << refusal->toStdString();
    // The plans after it, each a try again.
    const QDateTime at = scheduler->now.addDays(1).toLocalTime();
    for (int plan = 0; plan < 3; ++plan) {
        await(reminders.schedule({services::ReminderPlan{at, 1}}));
        await(reminders.scheduleBackupReminder(at, QStringLiteral("You have not saved a backup of your collection yet.")));
    }
    EXPECT_FALSE(await(reminders.requestPermission()));
    EXPECT_EQ(reminders.refusal(), refusal);
    EXPECT_TRUE(files().isEmpty());

    const QStringList entries = diagnosticLogText().split(QStringLiteral("---\n"), Qt::SkipEmptyParts);
    ASSERT_EQ(entries.size(), 1) << entries.join(u'|').toStdString();
    const QStringList lines = entries.front().split(u'\n', Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 2) << "a stack went with the refusal: " << entries.front().toStdString();
    EXPECT_TRUE(lines[1].contains(*refusal)) << lines[1].toStdString();
}

// A timer the manager will not start leaves nothing behind that could come later.
TEST_F(SystemdTimerNotifierTest, aTimerTheManagerRefuses_leavesNoUnitsBehind)
{
    manager->refused = QStringList{QStringLiteral("StartUnit")};
    const NotificationRequest made = request(1000, 60min);
    EXPECT_THROW(await(notifier->schedule(made)), platform::NotifierError);
    EXPECT_TRUE(files().isEmpty()) << files().join(u' ').toStdString();
    EXPECT_EQ(manager->log(), added(unitsOf(made)) + takenBack(unitsOf(made)));
    EXPECT_TRUE(pendingIds().empty());
}

TEST_F(SystemdTimerNotifierTest, withoutAManagerOnTheBus_initializingFails)
{
    EXPECT_TRUE(platform::UserServiceManager(bus).present());
    manager.reset();
    EXPECT_FALSE(platform::UserServiceManager(bus).present());
    EXPECT_THROW(await(makeNotifier({})->initialize({})), platform::NotifierError);
}

// The program started from an opened reminder learns its payload from its arguments.
TEST_F(SystemdTimerNotifierTest, launchPayload_isThatOfTheOpenedReminderThatStartedTheProgram)
{
    EXPECT_EQ(await(makeNotifier({QStringLiteral("--opened-reminder"), QStringLiteral("cleaning")})->launchPayload()),
              QStringLiteral("cleaning"));
    EXPECT_EQ(await(makeNotifier({QStringLiteral("--opened-reminder"), QStringLiteral("backup")})->launchPayload()),
              QStringLiteral("backup"));
    EXPECT_EQ(await(makeNotifier({})->launchPayload()), std::nullopt);
    EXPECT_EQ(await(makeNotifier({QStringLiteral("cleaning")})->launchPayload()), std::nullopt);
}

// The reminders' service over the manager: cleaning reminders are numbered from 1000 and a
// reschedule replaces them all; switching them off leaves the backup reminder.
TEST_F(SystemdTimerNotifierTest, theRemindersService_schedulesAndCancelsThroughTheManager)
{
    services::ReminderNotifications reminders([] {}, notifier);
    const QDateTime at = scheduler->now.addDays(1).toLocalTime();
    await(reminders.scheduleBackupReminder(at.addDays(1), QStringLiteral("You have not saved a backup of your collection yet.")));
    await(reminders.schedule({services::ReminderPlan{at, 1}, services::ReminderPlan{at.addDays(7), 2}}));
    EXPECT_EQ(pendingIds(), (std::vector<int>{1000, 900, 1001}));
    const QStringList firstRun = files();

    // A start of the program plans the same again: the same units, none twice.
    await(reminders.schedule({services::ReminderPlan{at, 1}, services::ReminderPlan{at.addDays(7), 2}}));
    EXPECT_EQ(files(), firstRun);

    await(reminders.cancelAll());
    EXPECT_EQ(pendingIds(), std::vector<int>{900});
    EXPECT_EQ(files().size(), 2);
}

// A kill while a reminder's units were written left an empty or cut file, or one of the pair
// alone, which no later start removed. The next start takes back what holds no reminder, through
// the manager, and leaves the reminders whole.
TEST_F(SystemdTimerNotifierTest, aStart_takesBackUnitsThatHoldNoReminder_andKeepsTheReminders)
{
    const NotificationRequest kept = request(900, 60min, "backup");
    schedule(kept);
    const auto write = [&](const QString& file, const QByteArray& text) {
        QFile unit(QDir(folder()).filePath(file));
        ASSERT_TRUE(unit.open(QIODevice::WriteOnly));
        unit.write(text);
    };
    const platform::ReminderUnits cut = unitsOf(request(1000, 60min));
    write(cut.serviceFile(), cut.service.left(cut.service.size() / 2));
    write(cut.timerFile(), cut.timer);
    const platform::ReminderUnits empty = unitsOf(request(1001, 60min));
    write(empty.serviceFile(), empty.service);
    write(empty.timerFile(), QByteArray());
    const platform::ReminderUnits timerAlone = unitsOf(request(1002, 60min));
    write(timerAlone.timerFile(), timerAlone.timer);
    const platform::ReminderUnits serviceAlone = unitsOf(request(1003, 60min));
    write(serviceAlone.serviceFile(), serviceAlone.service);
    manager->calls.clear();

    notifier = makeNotifier({});
    await(notifier->initialize({}));
    await(notifier->cancel(1234));
    EXPECT_EQ(files(), filesOf(unitsOf(kept)));
    QStringList expected;
    for (const platform::ReminderUnits& broken : {cut, empty, timerAlone, serviceAlone})
        expected += takenBack(broken);
    QStringList log = manager->log();
    std::sort(expected.begin(), expected.end());
    std::sort(log.begin(), log.end());
    EXPECT_EQ(log.join(u'\n').toStdString(), expected.join(u'\n').toStdString());
    EXPECT_EQ(pendingIds(), std::vector<int>{900});
}

// A pipe under a unit's name in the reminders' folder, or a link to one or to a device: a start
// read it on the UI thread to learn whether it held a reminder, and the open of a pipe waits for a
// writer for good, so the window never came (and an end signal could no longer end the program).
// Only plain files are opened there; anything else under a unit's name holds no reminder and is
// taken back, leaving what a link names alone.
TEST_F(SystemdTimerNotifierTest, aPipeOrALinkUnderAUnitsName_isNeverOpened_andIsTakenBack)
{
    const NotificationRequest kept = request(900, 60min, "backup");
    schedule(kept);
    const QDir units(folder());
    const auto write = [&](const QString& file, const QByteArray& text) {
        QFile unit(units.filePath(file));
        ASSERT_TRUE(unit.open(QIODevice::WriteOnly));
        unit.write(text);
    };
    const QString pipeElsewhere = top.path(QStringLiteral("elsewhere.fifo"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(pipeElsewhere).constData(), 0600), 0);
    const platform::ReminderUnits piped = unitsOf(request(1000, 60min));
    const QString pipe = units.filePath(piped.serviceFile());
    ASSERT_EQ(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    write(piped.timerFile(), piped.timer);
    const platform::ReminderUnits linkedToAPipe = unitsOf(request(1001, 60min));
    write(linkedToAPipe.serviceFile(), linkedToAPipe.service);
    ASSERT_TRUE(QFile::link(pipeElsewhere, units.filePath(linkedToAPipe.timerFile())));
    const platform::ReminderUnits linkedToADevice = unitsOf(request(1002, 60min));
    ASSERT_TRUE(QFile::link(QStringLiteral("/dev/null"), units.filePath(linkedToADevice.serviceFile())));
    write(linkedToADevice.timerFile(), linkedToADevice.timer);
    manager->calls.clear();

    // A writer meets whatever opens a pipe to read, so that an open that waits goes on.
    std::atomic<bool> done = false;
    std::atomic<bool> opened = false;
    std::thread writer([&] {
        while (!done) {
            for (const QString& path : {pipe, pipeElsewhere}) {
                const int handle = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
                if (handle >= 0) {
                    opened = true;
                    ::close(handle);
                }
            }
            std::this_thread::sleep_for(5ms);
        }
    });
    notifier = makeNotifier({});
    await(notifier->initialize({}));
    await(notifier->cancel(1234));
    const std::vector<int> pending = pendingIds();
    done = true;
    writer.join();

    EXPECT_FALSE(opened) << "a pipe was opened to be read";
    EXPECT_EQ(units.entryList(QDir::Files | QDir::System, QDir::Name), filesOf(unitsOf(kept)));
    QStringList expected;
    for (const platform::ReminderUnits& broken : {piped, linkedToAPipe, linkedToADevice})
        expected += takenBack(broken);
    QStringList log = manager->log();
    std::sort(expected.begin(), expected.end());
    std::sort(log.begin(), log.end());
    EXPECT_EQ(log.join(u'\n').toStdString(), expected.join(u'\n').toStdString());
    EXPECT_EQ(pending, std::vector<int>{900});
    EXPECT_TRUE(QFileInfo::exists(pipeElsewhere));
}

TEST_F(SystemdTimerNotifierTest, withoutAManager_theUnitsAndTheirLinksAreRemoved_andNothingElse)
{
    schedule(request(1000, 60min));
    schedule(request(900, 60min, "backup"));
    // The links the manager made in its folder of units, beside a unit of someone else's.
    TempDir config;
    const ScopedEnv configHome("XDG_CONFIG_HOME", QFile::encodeName(config.dir.path()));
    const QDir units(config.path(QStringLiteral("systemd/user")));
    ASSERT_TRUE(units.mkpath(QStringLiteral("timers.target.wants")));
    for (const QString& file : files()) {
        ASSERT_TRUE(QFile::link(QDir(folder()).filePath(file), units.filePath(file)));
        if (file.endsWith(QLatin1String(".timer"))) {
            ASSERT_TRUE(QFile::link(QDir(folder()).filePath(file), units.filePath(QStringLiteral("timers.target.wants/") + file)));
        }
    }
    QFile other(units.filePath(QStringLiteral("backup-tool.timer")));
    ASSERT_TRUE(other.open(QIODevice::WriteOnly));
    other.close();
    QFile stranger(QDir(folder()).filePath(QStringLiteral("notes.txt")));
    ASSERT_TRUE(stranger.open(QIODevice::WriteOnly));
    stranger.close();

    platform::ReminderTimers::removeWithoutManager(folder());
    EXPECT_EQ(files(), QStringList{QStringLiteral("notes.txt")});
    EXPECT_EQ(units.entryList(QDir::Files | QDir::System), QStringList{QStringLiteral("backup-tool.timer")});
    EXPECT_TRUE(QDir(units.filePath(QStringLiteral("timers.target.wants"))).entryList(QDir::Files | QDir::System).isEmpty());
}
