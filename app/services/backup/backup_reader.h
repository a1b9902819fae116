#pragma once

#include "app/services/backup/backup_progress.h"
#include "app/services/backup/opened_backup.h"
#include "app/util/cancel_token.h"
#include "app/util/progress_relay.h"

#include <QCoroTask>

namespace services {

// Opens the backup file with the password on a worker thread: checks it, reads its data tables
// and extracts its stored files into the staging folder, which it empties first. Progress goes
// through the relay. Completes with the opened backup; throws Cancelled when cancelled and fails
// with a BackupException, after either of which the staging folder is gone. Never changes the
// collection.
QCoro::Task<OpenedBackup> openBackup(QString path, QString password, QString stagingPath,
                                     std::optional<qint64> availableBytes = std::nullopt, ProgressRelay progress = {},
                                     CancelToken cancel = {});

// The worker's part, on the calling thread.
OpenedBackup readBackupFile(const QString& path, const QString& password, const QString& stagingPath,
                            int highestSchemaVersion, std::optional<qint64> availableBytes,
                            const ProgressCallback& progress, const CancelToken& cancel);

} // namespace services
