#include "app/util/flush_to_disk.h"

#include <QDir>
#include <QFile>

// One of each per platform.
bool syncHandle(int handle);
bool syncFolderEntries(const QString& folder);

bool flushToDisk(QFileDevice& file)
{
    return file.flush() && syncHandle(file.handle());
}

bool flushFileToDisk(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadWrite | QIODevice::ExistingOnly) && flushToDisk(file);
}

bool flushFilesToDisk(const QString& folder, const QStringList& names)
{
    const QDir dir(folder);
    for (const QString& name : names) {
        if (!flushFileToDisk(dir.filePath(name)))
            return false;
    }
    return syncFolderEntries(folder);
}
