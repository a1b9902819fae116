#pragma once

#include <QCoroTask>
#include <QString>

namespace services {

// Asks through the save dialog where to save the backup file, suggesting the name, and streams
// the file there (nothing when the user chose the file itself). True when saved, false when the
// dialog was cancelled. A failed copy leaves no partial file and a replaced file as it was, and
// throws FileSystemError.
QCoro::Task<bool> saveBackupFileFromPath(QString fileName, QString file);
// This desktop has no share sheet: the file is offered to the save dialog under its own name.
// True when it was saved.
QCoro::Task<bool> shareBackupFileFromPath(QString file);

} // namespace services
