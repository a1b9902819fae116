#include "app/reports/estate/packet_workspace.h"

#include "app/util/file_system_error.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#ifndef Q_OS_WIN
#include <unistd.h>
#endif

namespace reports::estate {

namespace {

// Whether the folder belongs to the user running the program; on Windows every user has a
// temporary folder of their own.
bool ownedByThisUser(const QFileInfo& folder)
{
#ifdef Q_OS_WIN
    Q_UNUSED(folder);
    return true;
#else
    return folder.ownerId() == uint(getuid());
#endif
}

} // namespace

PacketWorkspace::PacketWorkspace()
    : dir_(QDir::temp().filePath(kWorkspacePrefix + QStringLiteral("XXXXXX"))), lock_(dir_.filePath(kWorkspaceLock))
{
    if (!dir_.isValid())
        throw FileSystemError("The work folder of the estate packet could not be made");
    lock_.setStaleLockTime(0);
    if (!lock_.tryLock(0))
        throw FileSystemError("The work folder of the estate packet could not be marked");
    QFile marker(dir_.filePath(kWorkspaceMarker));
    if (!marker.open(QIODevice::WriteOnly) || marker.write("building") != 8 || !marker.flush())
        throw FileSystemError("The work folder of the estate packet could not be marked");
}

int removeLeftoverWorkspaces()
{
    int removed = 0;
    const QFileInfoList folders = QDir::temp().entryInfoList({kWorkspacePrefix + u'*'}, QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden);
    for (const QFileInfo& folder : folders) {
        if (folder.isSymLink() || !ownedByThisUser(folder))
            continue;
        const QDir dir(folder.filePath());
        if (!QFileInfo(dir.filePath(kWorkspaceMarker)).isFile())
            continue;
        // A packet another running program builds holds the lock; a crashed one's lock is stale.
        QLockFile lock(dir.filePath(kWorkspaceLock));
        lock.setStaleLockTime(0);
        if (!lock.tryLock(0))
            continue;
        lock.unlock();
        if (QDir(folder.filePath()).removeRecursively())
            ++removed;
    }
    return removed;
}

} // namespace reports::estate
