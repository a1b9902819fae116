/*
 * Saves a finished backup where the user chooses: the dialog supplies a path, and a worker thread
 * copies the file there unless the path is the backup itself. Sharing takes the same route with
 * the file's own name.
 */
#include "app/services/backup/backup_transfer.h"

#include "app/file_dialogs/file_picker.h"
#include "app/util/stream_copy.h"

#include "app/util/run_on_worker.h"

#include <QCoroFuture>
#include <QFileInfo>

namespace services {

QCoro::Task<BackupSaveOutcome> saveBackupFileFromPath(QString fileName, QString file)
{
    QCoro::Task<std::optional<QString>> choosing = file_dialogs::FilePicker::saveFilePath(std::move(fileName));
    const std::optional<QString> chosen = co_await std::move(choosing);
    if (!chosen)
        co_return BackupSaveOutcome::cancelled;
    const QFileInfo source(file);
    const QFileInfo target(*chosen);
    // Canonical paths see through links and relative parts. They are empty for a file that does
    // not exist, so the target's existence is tested first.
    const bool same = target.exists() && source.canonicalFilePath() == target.canonicalFilePath();
    if (same)
        co_return BackupSaveOutcome::keptInPlace;
    {
        // The chosen file may be one the user asked to replace: it stays whole until the copy is.
        QFuture<void> copying = runOnWorker([file, target = *chosen] { copyFileReplacing(file, target); });
        co_await copying;
    }
    co_return BackupSaveOutcome::copied;
}

QCoro::Task<BackupSaveOutcome> shareBackupFileFromPath(QString file)
{
    QCoro::Task<BackupSaveOutcome> saving = saveBackupFileFromPath(QFileInfo(file).fileName(), file);
    co_return co_await std::move(saving);
}

} // namespace services
