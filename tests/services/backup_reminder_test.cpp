/*
 * Checks, against a fixed clock, the suggested backup file name, the message that a backup is due,
 * and the moment of the next notification. The two table tests pass days, item count, last backup
 * and kReminderNow to a service function and compare the whole result, so an empty expected value
 * stands for no reminder. Zero days or zero items give that empty result even where no backup was
 * ever saved.
 */
#include "app/services/backup_reminder.h"

#include <gtest/gtest.h>

using services::BackupStatus;

namespace {

// Half past two is later than the ten o'clock of the notifications, so ten o'clock on this day has
// already passed and the earliest expected notification is tomorrow's.
const QDateTime kReminderNow(QDate(2024, 5, 15), QTime(14, 30));

} // namespace

TEST(BackupReminder, defaultFileName_carriesLocalDateAndTime)
{
    EXPECT_EQ(services::defaultBackupFileName(QDateTime(QDate(2024, 3, 5), QTime(9, 7))),
              QStringLiteral("Quelbrook-backup-2024-03-05-0907.oxbackup"));
}

TEST(BackupReminder, status_isDueWhenNeverOrLongAgoSaved)
{
    const QString never =
        QStringLiteral("You have never saved a backup. If this computer is lost or broken, your records go with it.");
    // The status goes by elapsed time, not by calendar dates: 30 days less one minute is not yet
    // due. The case of 1234 days is built from seconds, so that it is whole 24-hour days even if a
    // clock change lies between.
    const struct {
        const char* name;
        int days;
        int items;
        std::optional<QDateTime> last;
        BackupStatus expected;
    } cases[] = {
        {"never saved", 30, 1, std::nullopt, {true, never}},
        {"saved 30 days ago", 30, 3, kReminderNow.addDays(-30),
         {true, "Your last backup was 30 days ago. Saving a fresh copy only takes a minute."}},
        {"saved 31 days ago", 30, 3, kReminderNow.addDays(-31),
         {true, "Your last backup was 31 days ago. Saving a fresh copy only takes a minute."}},
        {"a minute short of 30 days", 30, 3, kReminderNow.addDays(-30).addSecs(60), {}},
        // The days in plain digits, and the same words for one day as for any other number.
        {"saved a day ago, reminded daily", 1, 3, kReminderNow.addDays(-1),
         {true, "Your last backup was 1 days ago. Saving a fresh copy only takes a minute."}},
        {"saved years ago", 30, 3, kReminderNow.addSecs(-1234LL * 24 * 60 * 60),
         {true, "Your last backup was 1234 days ago. Saving a fresh copy only takes a minute."}},
        {"reminders off", 0, 3, std::nullopt, {}},
        {"no items", 30, 0, std::nullopt, {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(services::backupStatus(c.days, c.items, c.last, kReminderNow), c.expected) << c.name;
}

TEST(BackupReminder, nextNotification_isAtTenOnTheLaterOfDueDayAndTomorrow)
{
    // Here calendar days count: a backup at 23:59 yesterday with 7 days gives today plus 6,
    // whatever the hour. One of 40 days ago was due 33 days ago, so tomorrow is taken instead.
    const QDate today = kReminderNow.date();
    const struct {
        const char* name;
        int days;
        int items;
        std::optional<QDateTime> last;
        std::optional<QDate> expected;
    } cases[] = {
        {"never saved", 30, 1, std::nullopt, today.addDays(1)},
        {"saved today", 30, 1, kReminderNow, today.addDays(30)},
        {"saved late yesterday", 7, 1, QDateTime(today.addDays(-1), QTime(23, 59)), today.addDays(6)},
        {"long overdue", 7, 1, kReminderNow.addDays(-40), today.addDays(1)},
        {"due today", 7, 1, kReminderNow.addDays(-7), today.addDays(1)},
        {"reminders off", 0, 1, std::nullopt, std::nullopt},
        {"no items", 7, 0, std::nullopt, std::nullopt},
    };
    for (const auto& c : cases) {
        const std::optional<QDateTime> next = services::nextBackupNotification(c.days, c.items, c.last, kReminderNow);
        EXPECT_EQ(next, c.expected ? std::optional(QDateTime(*c.expected, QTime(10, 0))) : std::nullopt) << c.name;
    }
}
