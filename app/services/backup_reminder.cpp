/*
 * Decides from the reminder setting, the item count and the last backup whether a backup is due
 * and when to notify. The current time is passed in, so results depend on the arguments and the
 * time zone. The status counts elapsed 24-hour periods, while the notification counts local
 * calendar days, so the two can differ by part of a day.
 */
#include "app/services/backup_reminder.h"

#include <algorithm>

namespace services {

namespace {

constexpr qint64 kDayMilliseconds = 24LL * 60 * 60 * 1000;
const QTime kBackupReminderTime(10, 0);

// Floor division: whole days, rounded down also before the epoch of the difference.
qint64 wholeDaysBetween(const QDateTime& from, const QDateTime& to)
{
    const qint64 elapsed = to.toMSecsSinceEpoch() - from.toMSecsSinceEpoch();
    // 47 hours give 1 day. A backup stamped one hour in the future gives -1, where plain division
    // would give 0.
    return elapsed >= 0 ? elapsed / kDayMilliseconds : -((-elapsed + kDayMilliseconds - 1) / kDayMilliseconds);
}

} // namespace

QString defaultBackupFileName(const QDateTime& localNow)
{
    return QStringLiteral("Quelbrook-backup-") + localNow.toLocalTime().toString(QStringLiteral("yyyy-MM-dd-HHmm"))
        + QStringLiteral(".oxbackup");
}

BackupStatus backupStatus(int reminderDays, int itemCount, const std::optional<QDateTime>& lastBackup,
                          const QDateTime& now)
{
    if (reminderDays <= 0 || itemCount < 1)
        return {};
    if (!lastBackup)
        return {true, QStringLiteral("You have never saved a backup. If this computer is lost or broken, your records "
                                     "go with it.")};
    const qint64 days = wholeDaysBetween(*lastBackup, now);
    // With 7 reminder days, 6 days and 23 hours count as 6 and stay quiet; a negative count is
    // never due.
    if (days < reminderDays)
        return {};
    return {true, QStringLiteral("Your last backup was ") + QString::number(days)
                      + QStringLiteral(" days ago. Saving a fresh copy only takes a minute.")};
}

std::optional<QDateTime> nextBackupNotification(int reminderDays, int itemCount,
                                                const std::optional<QDateTime>& lastBackup, const QDateTime& now)
{
    if (reminderDays < 1 || itemCount < 1)
        return std::nullopt;
    const QDate today = now.toLocalTime().date();
    const QDate due = lastBackup ? lastBackup->toLocalTime().date().addDays(reminderDays) : today;
    // With a backup on 1 March and 30 days, the due day is 31 March. Asked on 10 March, that day
    // is kept; asked on 5 April, the answer is 6 April, so the result is never today.
    return QDateTime(std::max(due, today.addDays(1)), kBackupReminderTime);
}

} // namespace services
