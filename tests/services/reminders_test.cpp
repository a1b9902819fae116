/*
 * Tests the service that hands cleaning and backup reminders to the notifier, from scheduling to
 * delivery and the user's click. Time is moved by hand through the scheduler, and a test
 * notification server records what would be shown. Cleaning reminders take ids from 1000 up and
 * are replaced as a group, while the single backup reminder has id 900 and a life of its own. The
 * base class must be set up before the service is created, and the service must go before the base
 * is torn down.
 */
#include "app/services/reminders.h"

#include "app/diagnostics.h"
#include "support/data_home.h"
#include "support/file_contents.h"
#include "support/notification_bus_test.h"

#include <QSignalSpy>
#include <gtest/gtest.h>

using namespace std::chrono_literals;
using platform::NotificationRequest;
using services::ReminderNotifications;
using services::ReminderPlan;

TEST(ReminderTexts, cleaningBody_countsItems)
{
    // Only the count of 1 takes the singular, and large counts have no thousands separator.
    EXPECT_EQ(ReminderNotifications::cleaningBody(1), QStringLiteral("1 item is due for cleaning."));
    EXPECT_EQ(ReminderNotifications::cleaningBody(2), QStringLiteral("2 items are due for cleaning."));
    EXPECT_EQ(ReminderNotifications::cleaningBody(12), QStringLiteral("12 items are due for cleaning."));
    EXPECT_EQ(ReminderNotifications::cleaningBody(1234), QStringLiteral("1234 items are due for cleaning."));
}

namespace {

// Runs on a bus of its own, with a stand-in notification service and a pinned clock.
class ReminderNotificationsTest : public NotificationBusTest {
protected:
    void SetUp() override
    {
        NotificationBusTest::SetUp();
        // Created only when the base class reports ready; the callback counts clicks on cleaning
        // reminders.
        if (ready())
            reminders = std::make_unique<ReminderNotifications>([this] { ++cleaningTaps; }, notifier);
    }
    void TearDown() override
    {
        // Released first, because it was built on the notifier that the base class provides.
        reminders.reset();
        NotificationBusTest::TearDown();
    }
    void schedule(std::vector<ReminderPlan> plans) { await(reminders->schedule(std::move(plans))); }
    // Counts from the scheduler's clock, not the real one, so the same call gives a later time
    // after advance(). The result is in local time.
    QDateTime inHours(int hours) const { return scheduler->now.addSecs(hours * 3600).toLocalTime(); }

    std::unique_ptr<ReminderNotifications> reminders;
    int cleaningTaps = 0;
};

} // namespace

TEST_F(ReminderNotificationsTest, cleaningReminder_isDeliveredAtItsPlannedTime)
{
    // Ids follow the place in the list, so these plans get 1000, 1001 and 1002, and the middle one
    // lies an hour in the past.
    schedule({ReminderPlan{inHours(5), 1}, ReminderPlan{inHours(-1), 3}, ReminderPlan{inHours(29), 12}});
    EXPECT_TRUE(reminders->ready());

    // The plan in the past could not be scheduled; its id stays used up.
    const std::vector<NotificationRequest> waiting = pending();
    ASSERT_EQ(waiting.size(), 2u);
    EXPECT_EQ(waiting[0].id, 1000);
    EXPECT_EQ(waiting[0].title, QStringLiteral("Quelbrook: cleaning reminder"));
    EXPECT_EQ(waiting[0].body, QStringLiteral("1 item is due for cleaning."));
    EXPECT_EQ(waiting[0].payload, QStringLiteral("cleaning"));
    EXPECT_EQ(waiting[0].channel, (platform::NotificationChannel{"cleaning_reminders", "Cleaning reminders",
                                                                 "Reminds you when items are due for cleaning"}));
    EXPECT_EQ(waiting[0].at, inHours(5));
    // Comparing two QDateTime values compares the moment, so the local time above equals the
    // stored one; that it is kept in UTC needs this separate check.
    EXPECT_EQ(waiting[0].at.timeSpec(), Qt::UTC);
    EXPECT_EQ(waiting[1].id, 1002);
    EXPECT_EQ(waiting[1].body, QStringLiteral("12 items are due for cleaning."));

    // One second short of the planned time nothing may be shown; the next second makes it due.
    scheduler->advance(5h - 1s);
    settle();
    EXPECT_TRUE(server->shown.empty());
    scheduler->advance(1s);
    settle();
    ASSERT_EQ(server->shown.size(), 1u);
    // The server gives each notification an id of its own, so the app's id travels as a hint.
    EXPECT_EQ(server->shown[0].hints.value(QStringLiteral("x-quelbrook-id")).toInt(), 1000);
    EXPECT_EQ(server->shown[0].title, QStringLiteral("Quelbrook: cleaning reminder"));
    EXPECT_EQ(server->shown[0].body, QStringLiteral("1 item is due for cleaning."));
    EXPECT_EQ(server->shown[0].appName, QStringLiteral("Quelbrook"));

    // Attached before the click, as the spy records only signals sent after it is created.
    QSignalSpy opened(notifier.get(), &platform::LocalNotifier::opened);
    server->click(server->shown[0].serverId);
    ASSERT_TRUE(opened.wait(5000));
    EXPECT_EQ(cleaningTaps, 1);
}

TEST_F(ReminderNotificationsTest, rescheduleAndCancel_leaveTheBackupReminder)
{
    await(reminders->scheduleBackupReminder(inHours(48), ReminderNotifications::neverBackedUpBody));
    schedule({ReminderPlan{inHours(5), 1}, ReminderPlan{inHours(30), 2}, ReminderPlan{inHours(60), 2}});
    // Listed by time, which puts the backup reminder at 48 hours between the cleaning ones at 30
    // and 60.
    EXPECT_EQ(pendingIds(), (std::vector<int>{1000, 1001, 900, 1002}));

    schedule({ReminderPlan{inHours(7), 4}});
    // A new schedule replaces all three earlier cleaning reminders and starts again at 1000,
    // leaving 900 alone.
    EXPECT_EQ(pendingIds(), (std::vector<int>{1000, 900}));
    EXPECT_EQ(pending()[0].body, QStringLiteral("4 items are due for cleaning."));

    // Cancels the cleaning reminders only; the backup reminder has its own cancel call.
    await(reminders->cancelAll());
    const std::vector<NotificationRequest> left = pending();
    ASSERT_EQ(left.size(), 1u);
    EXPECT_EQ(left[0].id, 900);
    EXPECT_EQ(left[0].title, QStringLiteral("Quelbrook: time to back up"));
    EXPECT_EQ(left[0].body, QStringLiteral("You have not saved a backup of your collection yet."));
    EXPECT_EQ(left[0].payload, QStringLiteral("backup"));
    EXPECT_EQ(left[0].channel.id, QStringLiteral("backup_reminders"));
}

TEST_F(ReminderNotificationsTest, backupReminder_isReplacedAndCancelled)
{
    await(reminders->scheduleBackupReminder(inHours(48), ReminderNotifications::neverBackedUpBody));
    // Takes the place of the first, so one reminder waits, with the new text and time.
    await(reminders->scheduleBackupReminder(inHours(24), ReminderNotifications::backupOverdueBody));
    const std::vector<NotificationRequest> waiting = pending();
    ASSERT_EQ(waiting.size(), 1u);
    EXPECT_EQ(waiting[0].body, QStringLiteral("It has been a while since your last backup. Open the app to save one."));
    EXPECT_EQ(waiting[0].at, inHours(24));

    scheduler->advance(24h);
    settle();
    ASSERT_EQ(server->shown.size(), 1u);
    QSignalSpy opened(notifier.get(), &platform::LocalNotifier::opened);
    server->click(server->shown[0].serverId);
    ASSERT_TRUE(opened.wait(5000));
    // The click is reported, but a backup reminder must not run the cleaning callback.
    EXPECT_EQ(cleaningTaps, 0);

    await(reminders->scheduleBackupReminder(inHours(24), ReminderNotifications::backupOverdueBody));
    await(reminders->cancelBackupReminder());
    EXPECT_TRUE(pending().empty());
}

TEST_F(ReminderNotificationsTest, absentService_leavesNotReadyAndFailsNothing)
{
    // Holds the diagnostic log read further down, so it is set up before the service fails to
    // start.
    DataHome home;
    // With the server gone, the calls below must all finish without an exception and leave nothing
    // pending.
    server.reset();
    EXPECT_FALSE(await(reminders->requestPermission()));
    EXPECT_FALSE(reminders->ready());
    schedule({ReminderPlan{inHours(5), 1}});
    await(reminders->scheduleBackupReminder(inHours(5), ReminderNotifications::neverBackedUpBody));
    await(reminders->cancelAll());
    await(reminders->cancelBackupReminder());
    EXPECT_TRUE(pending().empty());
    // Log entries are written asynchronously, so the test waits for one of its own before it reads
    // the file.
    DiagnosticLog::record(QStringLiteral("Marker"), QString(), QString()).waitForFinished();
    EXPECT_TRUE(file_contents::of(home.appFile(QStringLiteral("logs/diagnostic.log")))
                    .contains("[passed over: starting the notification service]"))
        << "the failure leaves a trace";

    // A later attempt finds the service.
    server = std::make_unique<NotificationServer>(address);
    ASSERT_TRUE(server->isRegistered());
    // The earlier failure is not final: asking again starts the service once a server is on the
    // bus.
    EXPECT_TRUE(await(reminders->requestPermission()));
    EXPECT_TRUE(reminders->ready());
}
