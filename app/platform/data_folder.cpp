#include "app/platform/data_folder.h"

#include "app/platform/private_files.h"
#include "app/util/file_system_error.h"

#include <QDir>
#include <QStandardPaths>

#include <stdexcept>

namespace platform {

QString dataFolder()
{
    const QString base = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    if (base.isEmpty())
        return {};
    return QDir(base).filePath(QStringLiteral("com.oxvale/Quelbrook"));
}

QString ensureDataFolder()
{
    const QString folder = dataFolder();
    if (folder.isEmpty() || !ensurePrivateFolder(folder))
        throw FileSystemError("The application data folder could not be created.");
    return folder;
}

} // namespace platform
