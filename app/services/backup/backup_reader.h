#pragma once

#include "app/services/backup/backup_cancel.h"
#include "app/services/backup/backup_progress.h"
#include "app/services/backup/opened_backup.h"

#include <QCoroTask>

namespace services {

// Opens the backup file with the password on a worker thread: checks it, reads its data tables
// and extracts its stored files into the staging folder, which it empties first. Progress reaches
// onProgress on the calling thread. Completes with the opened backup, or none when cancelled
// (the staging folder is then gone); fails with a BackupException, after which the staging folder
// is gone too. Never changes the collection.
QCoro::Task<std::optional<OpenedBackup>> openBackup(QString path, QString password, QString stagingPath,
                                                    std::optional<qint64> availableBytes = std::nullopt,
                                                    BackupProgressCallback onProgress = {},
                                                    BackupCancelPtr cancel = {});

// The worker's part, on the calling thread; none when cancelled.
std::optional<OpenedBackup> readBackupFile(const QString& path, const QString& password, const QString& stagingPath,
                                           int highestSchemaVersion, std::optional<qint64> availableBytes,
                                           const BackupProgressCallback& progress, const BackupCancel* cancel);

} // namespace services
