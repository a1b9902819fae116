/*
 * Checks which notifier chooseNotifier() picks on a bus with and without a service manager, and
 * what becomes of units left on disk. The fixture writes one reminder's service and timer files
 * into the reminder folder and links them into a folder of units under a temporary config home.
 * Each test then calls choose(), with the base fixture's manager either dropped or kept, and looks
 * at the type it got and the files that remain.
 */
#include "app/platform/notifier_choice.h"

#include "app/platform/freedesktop_notifier.h"
#include "app/platform/reminder_timers.h"
#include "app/platform/reminder_units.h"
#include "app/platform/systemd_timer_notifier.h"
#include "support/data_home.h"
#include "support/manual_scheduler.h"
#include "support/scoped_env.h"
#include "support/service_manager_bus_test.h"
#include "support/temp_dir.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

namespace {

// The program's choice of its reminders' road, on a bus of its own.
class NotifierChoiceTest : public ServiceManagerBusTest {
protected:
    void SetUp() override
    {
        // A skip or fatal failure in the base's SetUp() returns from that function alone, so
        // ready() has to be asked before files are written here.
        ServiceManagerBusTest::SetUp();
        if (!ready())
            return;
        // Units an earlier run handed to a manager, linked into its folder of units.
        const platform::ReminderUnits units = platform::reminderUnits(
            QStringLiteral("/opt/quelbrook/bin/quelbrook"),
            platform::NotificationRequest{1000, QStringLiteral("Quelbrook: cleaning reminder"),
                                          QStringLiteral("1 item is due for cleaning."), QStringLiteral("cleaning"),
                                          QDateTime::currentDateTimeUtc().addDays(1), {}});
        ASSERT_TRUE(QDir().mkpath(platform::reminderFolder()));
        // mkpath() makes the parents too, so this also creates the folder the two unit links below
        // go into.
        ASSERT_TRUE(QDir().mkpath(managerUnits.filePath(QStringLiteral("timers.target.wants"))));
        for (const auto& [file, text] : {std::pair(units.serviceFile(), units.service), std::pair(units.timerFile(), units.timer)}) {
            QFile unit(QDir(platform::reminderFolder()).filePath(file));
            ASSERT_TRUE(unit.open(QIODevice::WriteOnly));
            unit.write(text);
            unit.close();
            ASSERT_TRUE(QFile::link(unit.fileName(), managerUnits.filePath(file)));
        }
        // The timer alone is wanted by timers.target, as it is what starts the service; with this
        // there are three links to take back.
        ASSERT_TRUE(QFile::link(QDir(platform::reminderFolder()).filePath(units.timerFile()),
                                managerUnits.filePath(QStringLiteral("timers.target.wants/") + units.timerFile())));
    }
    QStringList leftOver() const { return QDir(platform::reminderFolder()).entryList(QDir::Files); }
    std::shared_ptr<platform::LocalNotifier> choose()
    {
        return platform::chooseNotifier(bus, platform::reminderFolder(), QStringLiteral("/opt/quelbrook/bin/quelbrook"), {},
                                        scheduler->clock(), scheduler);
    }

    DataHome home;
    TempDir config;
    // Reads config, so it must be declared after it; members are destroyed in reverse order, so it
    // also goes before the folder does.
    ScopedEnv configHome{"XDG_CONFIG_HOME", QFile::encodeName(config.dir.path())};
    QDir managerUnits{config.path(QStringLiteral("systemd/user"))};
    std::shared_ptr<ManualScheduler> scheduler = std::make_shared<ManualScheduler>();
};

// With no service manager the program shows its reminders itself, while it runs; the timers an
// earlier run handed to one are taken back, or a reminder would come from both.
TEST_F(NotifierChoiceTest, withoutAServiceManager_theProgramShowsItsReminders_andTakesBackTheTimersOfEarlierRuns)
{
    manager.reset();
    const std::shared_ptr<platform::LocalNotifier> notifier = choose();
    EXPECT_NE(dynamic_cast<platform::FreedesktopNotifier*>(notifier.get()), nullptr);
    EXPECT_TRUE(leftOver().isEmpty()) << leftOver().join(u' ').toStdString();
    // QDir::System makes the listing include links whose target is gone; without it, a link left
    // behind after its unit file was deleted would go unseen.
    EXPECT_TRUE(managerUnits.entryList(QDir::Files | QDir::System).isEmpty());
    EXPECT_TRUE(QDir(managerUnits.filePath(QStringLiteral("timers.target.wants"))).entryList(QDir::Files | QDir::System).isEmpty());
}

TEST_F(NotifierChoiceTest, withAServiceManager_theReminderTimersAreHandedToIt)
{
    const std::shared_ptr<platform::LocalNotifier> notifier = choose();
    EXPECT_NE(dynamic_cast<platform::SystemdTimerNotifier*>(notifier.get()), nullptr);
    // The service and the timer that SetUp() wrote: a choice that took them back would leave 0.
    EXPECT_EQ(leftOver().size(), 2);
}

} // namespace
