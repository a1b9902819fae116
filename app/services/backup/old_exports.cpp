#include "app/services/backup/old_exports.h"

#include "app/util/file_system_error.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace services {

void deleteOldFilesIn(const QString& folder, const std::optional<QDateTime>& cutOff)
{
    const QFileInfo place(folder);
    if (!place.isDir() || place.isSymLink())
        return;
    const QDir dir(folder);
    for (const QFileInfo& entry : dir.entryInfoList(QDir::Files | QDir::Hidden | QDir::NoSymLinks | QDir::System)) {
        if (!entry.isFile() || entry.isSymLink())
            continue;
        if (cutOff && !(entry.lastModified() < *cutOff))
            continue;
        if (!QFile::remove(entry.filePath()))
            throw FileSystemError("An old export file could not be deleted.");
    }
}

} // namespace services
