#include "app/platform/notifier_factory.h"

#include "app/platform/freedesktop_notifier.h"
#include "app/platform/reminder_timers.h"
#include "app/platform/reminder_units.h"
#include "app/platform/systemd_timer_notifier.h"
#include "support/data_home.h"
#include "support/manual_scheduler.h"
#include "support/scoped_env.h"
#include "support/service_manager_stand_in.h"
#include "support/temp_dir.h"

#include <QDBusConnection>
#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

namespace {

// The program's choice of its reminders' road, on the session bus of the test run.
class NotifierFactoryTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Skipping returns from SetUp() before anything is written, and the test body is then not
        // run.
        if (!QDBusConnection::sessionBus().isConnected())
            GTEST_SKIP() << "needs the private D-Bus session of the test run";
        // Units an earlier run handed to a manager, linked into its folder of units.
        const platform::ReminderUnits units = platform::reminderUnits(
            QStringLiteral("/opt/quelbrook/bin/quelbrook"),
            platform::NotificationRequest{1000, QStringLiteral("Quelbrook: cleaning reminder"),
                                          QStringLiteral("1 item is due for cleaning."), QStringLiteral("cleaning"),
                                          QDateTime::currentDateTimeUtc().addDays(1), {}});
        ASSERT_TRUE(QDir().mkpath(platform::reminderFolder()));
        ASSERT_TRUE(QDir().mkpath(managerUnits.filePath(QStringLiteral("timers.target.wants"))));
        for (const auto& [file, text] : {std::pair(units.serviceFile(), units.service), std::pair(units.timerFile(), units.timer)}) {
            QFile unit(QDir(platform::reminderFolder()).filePath(file));
            ASSERT_TRUE(unit.open(QIODevice::WriteOnly));
            unit.write(text);
            // Closing flushes the text, so the unit is complete on disk before the link to it is
            // made and the notifier looks at it.
            unit.close();
            ASSERT_TRUE(QFile::link(unit.fileName(), managerUnits.filePath(file)));
        }
        ASSERT_TRUE(QFile::link(QDir(platform::reminderFolder()).filePath(units.timerFile()),
                                managerUnits.filePath(QStringLiteral("timers.target.wants/") + units.timerFile())));
    }
    QStringList leftOver() const { return QDir(platform::reminderFolder()).entryList(QDir::Files); }

    DataHome home;
    TempDir config;
    // Must follow config, whose path it reads; managerUnits below is systemd/user under the same
    // folder, where a user's manager looks for units.
    ScopedEnv configHome{"XDG_CONFIG_HOME", QFile::encodeName(config.dir.path())};
    QDir managerUnits{config.path(QStringLiteral("systemd/user"))};
    std::shared_ptr<ManualScheduler> scheduler = std::make_shared<ManualScheduler>();
};

// With no service manager the program shows its reminders itself, while it runs; the timers an
// earlier run handed to one are taken back, or a reminder would come from both.
TEST_F(NotifierFactoryTest, withoutAServiceManager_theProgramShowsItsReminders_andTakesBackTheTimersOfEarlierRuns)
{
    const std::shared_ptr<platform::LocalNotifier> notifier = platform::makeNotifier(scheduler->clock(), scheduler);
    // The cast also gives null for a null notifier, so this fails as well when nothing was made.
    EXPECT_NE(dynamic_cast<platform::FreedesktopNotifier*>(notifier.get()), nullptr);
    EXPECT_TRUE(leftOver().isEmpty()) << leftOver().join(u' ').toStdString();
    EXPECT_TRUE(managerUnits.entryList(QDir::Files | QDir::System).isEmpty());
    // The listing above takes in files only and does not go into subfolders, so the link under
    // timers.target.wants needs a check of its own.
    EXPECT_TRUE(QDir(managerUnits.filePath(QStringLiteral("timers.target.wants"))).entryList(QDir::Files | QDir::System).isEmpty());
}

TEST_F(NotifierFactoryTest, withAServiceManager_theReminderTimersAreHandedToIt)
{
    // Has to be on the session bus before makeNotifier() is called, as the choice is made there.
    // Declared ahead of the notifier, it also outlives the test's hold on it.
    ServiceManagerStandIn manager(qEnvironmentVariable("DBUS_SESSION_BUS_ADDRESS"));
    // Fatal, because without the name on the bus the checks below would be testing the other case.
    ASSERT_TRUE(manager.isRegistered());
    const std::shared_ptr<platform::LocalNotifier> notifier = platform::makeNotifier(scheduler->clock(), scheduler);
    EXPECT_NE(dynamic_cast<platform::SystemdTimerNotifier*>(notifier.get()), nullptr);
    EXPECT_EQ(leftOver().size(), 2);
}

} // namespace
