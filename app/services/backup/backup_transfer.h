#pragma once

#include <QCoroTask>
#include <QString>

namespace services {

// What became of a backup offered to the save dialog.
enum class BackupSaveOutcome {
    cancelled,  // the dialog was cancelled; nothing was written
    copied,     // the backup was copied where the user chose
    keptInPlace // the user chose the backup file itself: it is the saved copy and must stay
};

// Asks through the save dialog where to save the backup file, suggesting the name, and streams
// the file there (nothing when the user chose the file itself). True when saved, false when the
// dialog was cancelled. A failed copy leaves no partial file and a replaced file as it was, and
// throws FileSystemError.
QCoro::Task<BackupSaveOutcome> saveBackupFileFromPath(QString fileName, QString file);
// This desktop has no share sheet: the file is offered to the save dialog under its own name.
QCoro::Task<BackupSaveOutcome> shareBackupFileFromPath(QString file);

} // namespace services
