#pragma once

#include <QFile>
#include <QString>

#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

// Makes at path a file that takes no byte, as a file on a full disk does: every write to it fails
// with the system's ENOSPC. Where this user may make device nodes (root), it is a node of its own
// for the system's full device; otherwise a link to /dev/full. Either way a writer that renames a
// file over it replaces only what was made here, never the system's device. False when neither
// could be made.
inline bool makeFullDiskFile(const QString& path)
{
    if (geteuid() == 0)
        return mknod(QFile::encodeName(path).constData(), S_IFCHR | 0600, makedev(1, 7)) == 0;
    return QFile::link(QStringLiteral("/dev/full"), path);
}
