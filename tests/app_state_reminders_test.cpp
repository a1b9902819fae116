/*
 * Checks that AppState plans cleaning and backup reminders from the live collection and reacts
 * when one is opened. A test puts preferences into the store, starts the state, saves items, and
 * waits for the live queries to deliver on the real event loop; only then does it advance the
 * manual clock past the one-second delay before cleaning reminders are planned. Planned requests
 * are looked up by id, 1000 for cleaning and 900 for backup. Mixing the two kinds of time in the
 * wrong order would run an old timer before the new data has arrived.
 */
#include "app/app_state.h"

#include "app/models/item_kind.h"
#include "app/services/cleaning_service.h"
#include "app/ui/screens/home/attention_list_model.h"
#include "app/ui/screens/home/notifications_screen.h"
#include "support/data_home.h"
#include "support/memory_key_value_store.h"
#include "support/notification_bus_test.h"

#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

using namespace std::chrono_literals;
using data::Record;
using platform::NotificationRequest;

namespace {

// Runs on a bus of its own, with a stand-in notification service, an in-memory key store and a
// manual clock.
class AppStateRemindersTest : public NotificationBusTest {
protected:
    // The state goes first, while the bus and the notifier of the base fixture are still there for
    // it.
    void TearDown() override
    {
        state.reset();
        NotificationBusTest::TearDown();
    }

    // Called by each test and not from SetUp, because init() reads the preferences and a test must
    // put them into the store, or take the server away, beforehand.
    void start()
    {
        state = std::make_unique<AppState>(AppState::Options{store, scheduler->clock(), scheduler, 1000, notifier});
        await(state->init());
        ASSERT_NE(state->db(), nullptr);
    }
    // Returns the id of the saved item, which a later save needs to change that same item. The
    // make is fixed, so a model "One" is shown as "Acme One".
    QString saveFirearm(Record record)
    {
        record.set("make", "Acme");
        return await(models::firearmKind().repo(*state->db()).save(std::move(record)));
    }
    // Counted back from the manual clock, not the real one, so an item stays exactly that many
    // days old for the state under test.
    qint64 daysAgo(int days) const { return scheduler->now.addDays(-days).toMSecsSinceEpoch(); }

    bool hasPending(int id)
    {
        const std::vector<int> ids = pendingIds();
        return std::find(ids.begin(), ids.end(), id) != ids.end();
    }
    // Lets the live queries deliver until the reminder timer has been (re)started.
    bool debounceStarted() { return QTest::qWaitFor([&] { return scheduler->pending() > 0; }, 10000); }

    std::shared_ptr<MemoryKeyValueStore> store = std::make_shared<MemoryKeyValueStore>();
    DataHome home;
    std::unique_ptr<AppState> state;
};

} // namespace

TEST_F(AppStateRemindersTest, dueItem_isRemindedOneSecondAfterTheLastChange)
{
    store->values.insert("pref_clean_reminders", "1");
    start();
    // Starting up already sets off the delay for the empty collection. Letting it run out here
    // means that the next pending timer belongs to a save.
    ASSERT_TRUE(debounceStarted());
    scheduler->advance(1s);
    EXPECT_TRUE(pendingIds().empty());

    // The default interval is 30 days, so cleanings 40 and 35 days ago are both due.
    saveFirearm(Record{{"model", "One"}, {"lastCleanedDate", daysAgo(40)}});
    ASSERT_TRUE(debounceStarted());
    scheduler->advance(500ms);
    saveFirearm(Record{{"model", "Two"}, {"lastCleanedDate", daysAgo(35)}});
    // The first save's timer is already pending, so debounceStarted() would return at once. The
    // item count of 2 shows that the second save has been delivered as well.
    ASSERT_TRUE(QTest::qWaitFor([&] { return scheduler->pending() == 1 && state->itemCount() == 2; }, 10000));
    // Traced: the second save arrives 500 ms after the first. At 999 ms more, 1499 ms have passed
    // since the first and nothing is planned yet; one more millisecond completes the second after
    // the last change.
    scheduler->advance(999ms);
    EXPECT_FALSE(hasPending(1000)) << "the timer starts again with every change";
    scheduler->advance(1ms);
    ASSERT_TRUE(QTest::qWaitFor([&] { return hasPending(1000); }, 10000));
    const NotificationRequest first = pending().front();
    EXPECT_EQ(first.body, QStringLiteral("2 items are due for cleaning."));
    EXPECT_EQ(first.title, QStringLiteral("Quelbrook: cleaning reminder"));
    EXPECT_EQ(first.at.toLocalTime().time(), QTime(9, 0));
}

// Opening a reminder brings the window forward, as a second start does, with the desktop's
// activation token; a cleaning reminder also asks for the notifications tab.
TEST_F(AppStateRemindersTest, openingACleaningReminder_bringsTheWindowForwardToTheNotificationsTab)
{
    store->values.insert("pref_clean_reminders", "1");
    start();
    saveFirearm(Record{{"model", "One"}, {"lastCleanedDate", daysAgo(40)}});
    // The count is waited for first, because a timer left from start-up could satisfy
    // debounceStarted() before the save has been seen.
    ASSERT_TRUE(QTest::qWaitFor([&] { return state->itemCount() == 1; }, 10000));
    ASSERT_TRUE(debounceStarted());
    scheduler->advance(1s);
    ASSERT_TRUE(QTest::qWaitFor([&] { return hasPending(1000); }, 10000));
    // Moves the clock exactly to the planned time of the reminder, when it becomes due to be
    // shown.
    scheduler->advance(std::chrono::milliseconds(scheduler->now.msecsTo(pending().front().at)));
    // Showing goes over the bus, so the round trips let the messages through before the server's
    // list is read.
    NotificationServer::roundTrip(bus);
    NotificationServer::roundTrip(bus);
    ASSERT_FALSE(server->shown.empty());
    // Both spies must exist before the click, since a spy records only signals sent after it was
    // made.
    QSignalSpy opened(notifier.get(), &platform::LocalNotifier::opened);
    QSignalSpy comeForward(state.get(), &AppState::comeForwardAsked);
    server->click(server->shown.front().serverId, QStringLiteral("default"), QStringLiteral("click-token"));
    ASSERT_TRUE(opened.wait(5000));
    // Tab 1 is the notifications tab. Taking it also clears the request.
    EXPECT_EQ(state->takePendingTab(), 1);
    ASSERT_EQ(comeForward.count(), 1);
    EXPECT_EQ(comeForward.front().front().toString(), QStringLiteral("click-token"));
}

// A reminder opened while the program runs, shown by the service manager's run of the program,
// reaches the running copy through a later start: as a click seen by the program itself, the
// window comes forward with the click's token, and only a cleaning reminder asks for the tab.
TEST_F(AppStateRemindersTest, aReminderOpenedThroughALaterStart_isTakenAsAClickOnIt)
{
    start();
    QSignalSpy comeForward(state.get(), &AppState::comeForwardAsked);

    // The kind of the reminder decides about the tab: "backup" only brings the window forward,
    // "cleaning" below also leaves tab 1 to be taken. The token is passed on unchanged in both
    // cases.
    state->openedFromNotification(QStringLiteral("backup"), QStringLiteral("backup-click"));
    ASSERT_EQ(comeForward.count(), 1);
    EXPECT_EQ(comeForward.at(0).front().toString(), QStringLiteral("backup-click"));
    EXPECT_EQ(state->takePendingTab(), std::nullopt);

    state->openedFromNotification(QStringLiteral("cleaning"), QStringLiteral("cleaning-click"));
    ASSERT_EQ(comeForward.count(), 2);
    EXPECT_EQ(comeForward.at(1).front().toString(), QStringLiteral("cleaning-click"));
    EXPECT_EQ(state->takePendingTab(), 1);
}

// The notifications tab and the cleaning reminders follow one cleaning watch of the default
// interval: a save is read once, and that one list is what the tab shows and what the reminders
// are planned from.
TEST_F(AppStateRemindersTest, theNotificationsTabAndTheCleaningRemindersReadASaveOnce)
{
    store->values.insert("pref_clean_reminders", "1");
    start();
    await(state->setInitialPin(QStringLiteral("2468")));
    ASSERT_EQ(state->status(), AppStatus::unlocked);
    // Asking for the same interval gives the watch that the reminders already use, not a new one.
    // The use count below depends on this.
    const std::shared_ptr<services::CleaningWatch> shared = state->cleaning().watchAll(state->defaultCleaningDays());
    QSignalSpy lists(shared.get(), &services::CleaningWatch::updated);
    ui::NotificationsScreen tab(*state);
    // The two checks for null come first, so the tab's list is followed only once both sides have
    // one.
    const auto tabShowsTheSharedList = [&] {
        return shared->value() && tab.model()->list() && tab.model()->list()->pair.entries == shared->value();
    };
    // The tab joined last: the list it waits for is the last one asked for.
    ASSERT_TRUE(QTest::qWaitFor(tabShowsTheSharedList, 10000));
    EXPECT_EQ(shared.use_count(), 3) << "held by the tab, the reminders and this test";
    // Runs out the delay from start-up, so that the timer awaited after the save is a new one and
    // the spy can be cleared with nothing left over.
    ASSERT_TRUE(debounceStarted());
    scheduler->advance(1s);

    lists.clear();
    saveFirearm(Record{{"model", "One"}, {"lastCleanedDate", daysAgo(40)}});
    ASSERT_TRUE(QTest::qWaitFor([&] { return shared->value()->size() == 1 && tabShowsTheSharedList(); }, 10000));
    QStringList titles;
    for (int row = 0; row < tab.model()->rowCount(); ++row)
        titles << tab.model()->index(row, 0).data().toString();
    // Looks for the title among all rows instead of comparing the whole list, so other rows in the
    // tab do not matter.
    EXPECT_TRUE(titles.contains(QStringLiteral("Acme One"))) << titles.join(u'|').toStdString();
    ASSERT_TRUE(debounceStarted());
    scheduler->advance(1s);
    ASSERT_TRUE(QTest::qWaitFor([&] { return hasPending(1000); }, 10000));
    EXPECT_EQ(pending().front().body, QStringLiteral("1 item is due for cleaning."));
    // Counted only after the tab has shown the item and the reminder is planned. A separate read
    // by either of them would have shown up as a second list by now.
    EXPECT_EQ(lists.count(), 1) << "the save read once, for the tab and the reminders alike";
}

TEST_F(AppStateRemindersTest, backupReminder_followsTheActiveItems)
{
    store->values.insert("pref_backup_notify", "1");
    start();
    const QString id = saveFirearm(Record{{"model", "One"}});
    // The clock is never advanced in this test: the backup reminder follows the item count
    // directly, without the one-second delay of the cleaning reminders.
    ASSERT_TRUE(QTest::qWaitFor([&] { return hasPending(900); }, 10000));
    const NotificationRequest backup = pending().front();
    EXPECT_EQ(backup.body, QStringLiteral("You have not saved a backup of your collection yet."));
    // With no backup saved yet, the reminder is set for 10:00 local time on the day after the
    // manual clock's today.
    EXPECT_EQ(backup.at.toLocalTime(), QDateTime(scheduler->now.toLocalTime().date().addDays(1), QTime(10, 0)));

    // Archiving takes the only item out of the active count. With nothing left to back up, the
    // reminder has to be withdrawn.
    await(models::firearmKind().repo(*state->db()).save(Record{{"id", id}, {"archived", true}}));
    ASSERT_TRUE(QTest::qWaitFor([&] { return state->itemCount() == 0; }, 10000));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !hasPending(900); }, 10000));
}

TEST_F(AppStateRemindersTest, switchingCleaningRemindersOff_keepsTheBackupReminder)
{
    store->values.insert("pref_clean_reminders", "1");
    store->values.insert("pref_backup_notify", "1");
    start();
    saveFirearm(Record{{"model", "One"}, {"lastCleanedDate", daysAgo(40)}});
    ASSERT_TRUE(QTest::qWaitFor([&] { return state->itemCount() == 1; }, 10000));
    ASSERT_TRUE(debounceStarted());
    scheduler->advance(1s);
    ASSERT_TRUE(QTest::qWaitFor([&] { return hasPending(1000) && hasPending(900); }, 10000));

    // Both reminders are planned before the switch, so the check at the end tells a plan without
    // cleaning from one that was simply never made.
    EXPECT_TRUE(await(state->setRemindersEnabled(false)));
    EXPECT_EQ(store->values.value("pref_clean_reminders"), QStringLiteral("0"));
    // The notification service looks at the clock while reminders wait: its call and the new
    // reminder timer.
    ASSERT_TRUE(QTest::qWaitFor([&] { return scheduler->pending() == 2; }, 10000));
    scheduler->advance(1s);
    // Compares the whole list, because 1000 must be gone and 900 must have survived the same new
    // plan.
    ASSERT_TRUE(QTest::qWaitFor([&] { return pendingIds() == std::vector<int>{900}; }, 10000));
}

TEST_F(AppStateRemindersTest, setters_clampAndStoreTheirValues)
{
    store->values.insert("pref_backup_notify", "1");
    start();
    saveFirearm(Record{{"model", "One"}});
    ASSERT_TRUE(QTest::qWaitFor([&] { return hasPending(900); }, 10000));

    // -5 is raised to 0, and 0 days means no backup reminder.
    await(state->setBackupReminderDays(-5));
    EXPECT_EQ(store->values.value("pref_backup_days"), QStringLiteral("0"));
    EXPECT_EQ(state->backupReminderDays(), 0);
    // Checked without waiting: the reminder is already withdrawn when the awaited setter returns.
    // The checks after the later backup setters rely on the same.
    EXPECT_FALSE(hasPending(900));

    // The setter keeps the interval within 1 to 3650 days, so 0 becomes 1 and 5000 becomes 3650.
    // This holds for setting only; start-up takes a stored 0 as it is.
    await(state->setDefaultCleaningDays(0));
    EXPECT_EQ(store->values.value("pref_clean_days"), QStringLiteral("1"));
    await(state->setDefaultCleaningDays(5000));
    EXPECT_EQ(store->values.value("pref_clean_days"), QStringLiteral("3650"));
    EXPECT_EQ(state->defaultCleaningDays(), 3650);

    await(state->setBackupReminderDays(7));
    EXPECT_EQ(store->values.value("pref_backup_days"), QStringLiteral("7"));
    EXPECT_TRUE(hasPending(900));
    EXPECT_TRUE(await(state->setBackupNotify(false)));
    EXPECT_EQ(store->values.value("pref_backup_notify"), QStringLiteral("0"));
    EXPECT_FALSE(hasPending(900));
}

TEST_F(AppStateRemindersTest, withoutANotificationService_switchingOnIsRefused)
{
    store->values.insert("pref_clean_reminders", "0");
    // The server must be gone before start(), so that the state never meets a notification
    // service. Switching on then returns false and leaves the store as it was: the "0" stays and
    // no backup key appears.
    server.reset();
    start();
    EXPECT_FALSE(await(state->setRemindersEnabled(true)));
    EXPECT_FALSE(state->cleaningRemindersEnabled());
    EXPECT_EQ(store->values.value("pref_clean_reminders"), QStringLiteral("0"));
    EXPECT_FALSE(await(state->setBackupNotify(true)));
    EXPECT_FALSE(store->values.contains("pref_backup_notify"));
}
