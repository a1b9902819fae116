#include <QString>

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
