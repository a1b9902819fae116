#include "app/util/file_lock.h"

#include <QFile>

#include <cerrno>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

FileLock::Outcome FileLock::take()
{
    if (held())
        return Outcome::taken;
    const QByteArray path = QFile::encodeName(path_);
    struct stat standing = {};
    if (::lstat(path.constData(), &standing) == 0 && !S_ISREG(standing.st_mode))
        return Outcome::notAFile;
    // Not blocking, in case a pipe took the file's place since.
    const int handle = ::open(path.constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NOCTTY | O_NONBLOCK, 0600);
    if (handle < 0)
        return errno == ELOOP || errno == EISDIR || errno == ENXIO ? Outcome::notAFile : Outcome::failed;
    struct stat opened = {};
    const bool read = ::fstat(handle, &opened) == 0;
    if (!read || !S_ISREG(opened.st_mode)) {
        ::close(handle);
        return read ? Outcome::notAFile : Outcome::failed;
    }
    // A file an earlier version of the program made open to others is made private again.
    ::fchmod(handle, 0600);
    // The lock belongs to this open file: a second open of the same file, in this process or
    // another, is refused it until this one is closed, which the system does when the process ends.
    if (::flock(handle, LOCK_EX | LOCK_NB) != 0) {
        const bool elsewhere = errno == EWOULDBLOCK;
        ::close(handle);
        return elsewhere ? Outcome::heldElsewhere : Outcome::failed;
    }
    handle_ = handle;
    return Outcome::taken;
}

void FileLock::release()
{
    if (!held())
        return;
    ::close(int(handle_));
    handle_ = noHandle;
}
