#include <QDir>
#include <QFileInfo>
#include <QString>
#include <QStringList>

#include <io.h>

bool syncHandle(int handle)
{
    // _commit flushes the file's buffers to the disk (FlushFileBuffers).
    return handle >= 0 && ::_commit(handle) == 0;
}

void startWriteBack(const QString&)
{
    // Windows has no call that starts a file's write-back without waiting for it.
}

bool syncFolderEntries(const QString&)
{
    // A user cannot open a folder to flush it; NTFS records a folder's entries in its own
    // journal.
    return true;
}

bool syncFileSystemOf(const QString&)
{
    // Flushing a whole volume takes an administrator; each file is committed on its own.
    return false;
}

bool allNamesPresentIn(const QString& folder, const QStringList& names)
{
    const QDir dir(folder);
    for (const QString& name : names) {
        if (!QFileInfo::exists(dir.filePath(name)))
            return false;
    }
    return true;
}
