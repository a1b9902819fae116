#include "app/util/lock_file.h"

#include <QLockFile>
#include <QString>

bool takeLockFile(QLockFile& lock)
{
    lock.setStaleLockTime(0);
    if (lock.tryLock(0))
        return true;
    if (lock.error() != QLockFile::LockFailedError)
        return false;
    // A file that names no process: its writer was cut short. One still writing it holds the
    // file's system lock, so that the removal fails.
    qint64 pid = 0;
    QString host;
    QString program;
    return !lock.getLockInfo(&pid, &host, &program) && lock.removeStaleLockFile() && lock.tryLock(0);
}
