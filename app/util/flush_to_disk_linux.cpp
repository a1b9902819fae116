#include <QFile>
#include <QString>

#include <fcntl.h>
#include <unistd.h>

bool syncHandle(int handle)
{
    return handle >= 0 && ::fsync(handle) == 0;
}

bool flushFolderToDisk(const QString& folder)
{
    // One syncfs writes back every dirty page of the file system the folder lies on, the
    // folder's entries included.
    const int handle = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (handle < 0)
        return false;
    const bool synced = ::syncfs(handle) == 0;
    ::close(handle);
    return synced;
}
