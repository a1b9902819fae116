#pragma once

#include <QDateTime>
#include <QString>

#include <optional>

// When a backup is due, when to remind of it, and the name a new backup file is offered under.
// Pure computations on local time.
namespace services {

struct BackupStatus {
    bool due = false;
    // Empty when not due.
    QString message;

    bool operator==(const BackupStatus&) const = default;
};

// "Quelbrook-backup-" with the local date and time as YYYY-MM-DD-HHMM, and ".oxbackup".
QString defaultBackupFileName(const QDateTime& localNow);
// Due when reminders are on (days above 0) and there are items: never backed up, or whole days
// since the last backup at least the reminder days.
BackupStatus backupStatus(int reminderDays, int itemCount, const std::optional<QDateTime>& lastBackup,
                          const QDateTime& now);
// 10:00 local on the later of the day of the last backup plus the reminder days (today when
// there was none) and tomorrow; none when the days are below 1 or there are no items.
std::optional<QDateTime> nextBackupNotification(int reminderDays, int itemCount,
                                                const std::optional<QDateTime>& lastBackup, const QDateTime& now);

} // namespace services
