#include "app/reports/estate/packet_workspace.h"

#include "app/util/file_system_error.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>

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

PacketWorkspace::PacketWorkspace() : dir_(QDir::temp().filePath(kWorkspacePrefix + QStringLiteral("XXXXXX")))
{
    if (!dir_.isValid())
        throw FileSystemError("The work folder of the estate packet could not be made");
    QFile marker(dir_.filePath(kWorkspaceMarker));
    if (!marker.open(QIODevice::WriteOnly) || marker.write("building") != 8 || !marker.flush())
        throw FileSystemError("The work folder of the estate packet could not be marked");
    inUse_ = std::make_unique<QLockFile>(dir_.filePath(kWorkspaceLock));
    if (!inUse_->tryLock(0))
        throw FileSystemError("The work folder of the estate packet could not be locked");
}

int removeLeftoverWorkspaces()
{
    int removed = 0;
    const QFileInfoList folders = QDir::temp().entryInfoList({kWorkspacePrefix + u'*'}, QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden);
    for (const QFileInfo& folder : folders) {
        if (folder.isSymLink() || !ownedByThisUser(folder))
            continue;
        const QDir leftover(folder.filePath());
        if (!QFileInfo(leftover.filePath(kWorkspaceMarker)).isFile())
            continue;
        // A lock whose program has ended is taken over; one a running program holds is left.
        QLockFile lock(leftover.filePath(kWorkspaceLock));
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
