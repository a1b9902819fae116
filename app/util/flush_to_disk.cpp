#include "app/util/flush_to_disk.h"

#include <QDir>
#include <QFile>

// One of each per platform.
bool syncHandle(int handle);
void startWriteBack(const QString& path);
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
    // Every file's write-back is under way before the first flush waits: the flushes then wait
    // together instead of one after another.
    for (const QString& name : names)
        startWriteBack(dir.filePath(name));
    for (const QString& name : names) {
        if (!flushFileToDisk(dir.filePath(name)))
            return false;
    }
    return syncFolderEntries(folder);
}
