/*
 * Builds the application's folder path under the user's generic data location. ensureDataFolder
 * takes that path and reports both an unknown location and a failed creation as FileSystemError.
 */
#include "app/platform/data_folder.h"

#include "app/platform/private_files.h"
#include "app/util/file_system_error.h"
#include "app/util/system_reason.h"

#include <QDir>
#include <QStandardPaths>

#include <stdexcept>

namespace platform {

QString dataFolder()
{
    const QString base = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    // Handed on as empty: QDir treats an empty path as the working directory, so the folder would
    // otherwise land there.
    if (base.isEmpty())
        return {};
    return QDir(base).filePath(QStringLiteral("com.oxvale/Quelbrook"));
}

QString ensureDataFolder()
{
    const char* const failed = "The application data folder could not be created";
    const QString folder = dataFolder();
    if (folder.isEmpty())
        throw FileSystemError(withReason(failed, QStringLiteral("the system names no place for the user's data")));
    QString reason;
    if (!ensurePrivateFolder(folder, &reason))
        throw FileSystemError(withReason(failed, reason));
    return folder;
}

} // namespace platform
