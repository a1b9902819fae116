#include "app/util/flush_to_disk.h"

#include <QDir>
#include <QFile>

// One of each per platform.
bool syncHandle(int handle);
void startWriteBack(const QString& path);
bool syncFolderEntries(const QString& folder);
// Puts everything written on the file system the folder lies on to the disk in one call; false
// where the platform offers no such call to a user, or when it fails.
bool syncFileSystemOf(const QString& folder);

namespace {

// From this many files on, one flush of the whole file system takes their place. Each file's own
// flush commits the file system's journal once, which a busy disk makes cost milliseconds; the
// one flush of the file system also writes back what other programs have written, which costs
// tens of milliseconds, and at times hundreds. Measured on ext4 beside four compiler runs: 64
// files took 34-410 ms one by one and 5-41 ms in one flush; 128 files 0.5-0.8 s and 12-39 ms;
// 8,192 files 9-21 s and 0.25-0.56 s.
constexpr qsizetype filesForOneFlush = 64;

} // namespace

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
    if (names.size() >= filesForOneFlush && syncFileSystemOf(folder))
        return syncFolderEntries(folder);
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
