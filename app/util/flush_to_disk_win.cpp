#include <QDir>
#include <QFile>
#include <QString>

#include <io.h>

bool syncHandle(int handle)
{
    return handle >= 0 && ::_commit(handle) == 0;
}

bool flushFolderToDisk(const QString& folder)
{
    // Windows has no flush of a whole volume for a user: each file's buffers are flushed in one
    // pass once all of them are written. Entries of a folder are kept by the file system itself.
    const QDir dir(folder);
    for (const QString& name : dir.entryList(QDir::Files | QDir::Hidden | QDir::System)) {
        QFile file(dir.filePath(name));
        if (!file.open(QIODevice::ReadWrite) || ::_commit(file.handle()) != 0)
            return false;
    }
    return true;
}
