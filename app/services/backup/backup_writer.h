#pragma once

#include "app/data/shared_database.h"
#include "app/services/backup/backup_progress.h"
#include "app/services/backup/backup_snapshot.h"
#include "app/util/cancel_token.h"
#include "app/util/progress_relay.h"

#include <QCoroTask>
#include <QString>

#include <optional>

namespace services {

// The stored files are written in transactions of at most this many files or (once passed) bytes,
// so a large backup never holds all of them in one.
inline constexpr int backupFilesPerCommit = 25;
inline constexpr qint64 backupBytesPerCommit = 32 * 1024 * 1024;

// Writes the snapshot as a backup file at the target on a worker thread, after checking the
// password (at least 8 characters) and the free space (the input estimate times 1.15 plus 32 MiB).
// Progress goes through the relay. Completes with the target path; throws Cancelled when cancelled
// (nothing is left then); fails with a BackupException. The target exists only once the file is
// complete, verified and on the disk. The snapshot is let go of, and its memory given back to the
// system, before it answers.
QCoro::Task<QString> writeBackup(BackupSnapshot snapshot, QString password, QString targetPath,
                                 std::optional<qint64> availableBytes, ProgressRelay progress = {},
                                 CancelToken cancel = {});

// Writes the live collection as a backup file at the target, as writeBackup writes a snapshot of
// it, without holding the collection: the tables are copied a row at a time on the database
// worker, then the files their rows name are found and written on a worker thread. The password
// and cancel, the free space (checked once the tables are written, before the files), progress,
// failures and the target are as for writeBackup.
QCoro::Task<QString> writeCollectionBackup(data::SharedDatabase database, QString photosDir, QString password,
                                           QString targetPath, std::optional<qint64> availableBytes,
                                           ProgressRelay progress = {}, CancelToken cancel = {});

// The worker's part, on the calling thread: writes the work file (the target and ".part"), verifies
// it and renames it to the target. The profile none means "normal". Throws Cancelled when
// cancelled. Every failure is a BackupException with its sentence; no work file remains afterwards.
void writeBackupFile(const BackupSnapshot& snapshot, const QString& password, const QString& targetPath,
                     const std::optional<QString>& profile, const ProgressCallback& progress,
                     const CancelToken& cancel);

} // namespace services
