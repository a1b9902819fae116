#include "app/platform/export_folder.h"

#include "app/util/file_system_error.h"

#include <QDir>
#include <QStandardPaths>

namespace platform {

// On Windows the user's temporary folder lies inside the user's own profile.
QString exportDir()
{
    const QString temp = QStandardPaths::writableLocation(QStandardPaths::TempLocation);
    if (temp.isEmpty())
        throw FileSystemError("The export folder has no place: the user has no temporary folder");
    const QString folder = QDir(temp).filePath(QStringLiteral("com.oxvale/Quelbrook/exports"));
    if (!QDir().mkpath(folder))
        throw FileSystemError(
            QStringLiteral("The export folder %1 could not be created").arg(QDir::toNativeSeparators(folder)).toStdString());
    return folder;
}

} // namespace platform
