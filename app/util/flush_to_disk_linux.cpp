#include <QFile>
#include <QString>
#include <QStringList>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

bool syncHandle(int handle)
{
    return handle >= 0 && ::fsync(handle) == 0;
}

void startWriteBack(const QString& path)
{
    // Without blocking: a pipe in the list would wait here for a writer.
    const int handle = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (handle < 0)
        return; // the flush that follows says so
    ::sync_file_range(handle, 0, 0, SYNC_FILE_RANGE_WRITE);
    ::close(handle);
}

bool syncFolderEntries(const QString& folder)
{
    // A name added, renamed or removed is on the disk once the folder itself is synced.
    const int handle = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (handle < 0)
        return false;
    const bool synced = ::fsync(handle) == 0;
    ::close(handle);
    return synced;
}

bool syncFileSystemOf(const QString& folder)
{
    const int handle = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (handle < 0)
        return false;
    // Since Linux 5.8 it reports a failure to write back a file of the file system that no one
    // was told of yet, one of the named files among them.
    const bool synced = ::syncfs(handle) == 0;
    ::close(handle);
    return synced;
}

bool allNamesPresentIn(const QString& folder, const QStringList& names)
{
    const int handle = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (handle < 0)
        return false;
    struct stat found {};
    bool present = true;
    for (qsizetype n = 0; present && n < names.size(); ++n)
        present = ::fstatat(handle, QFile::encodeName(names[n]).constData(), &found, 0) == 0;
    ::close(handle);
    return present;
}
