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

// The lock of a work folder. It counts as held only while the process that took it runs, however
// long a packet takes to build.
std::unique_ptr<QLockFile> folderLock(const QDir& folder)
{
    auto lock = std::make_unique<QLockFile>(folder.filePath(kWorkspaceLock));
    lock->setStaleLockTime(0);
    return lock;
}

} // namespace

PacketWorkspace::PacketWorkspace() : dir_(QDir::temp().filePath(kWorkspacePrefix + QStringLiteral("XXXXXX")))
{
    if (!dir_.isValid())
        throw FileSystemError("The work folder of the estate packet could not be made");
    lock_ = folderLock(QDir(dir_.path()));
    if (!lock_->tryLock(0))
        throw FileSystemError("The work folder of the estate packet could not be locked");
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
        QDir dir(folder.filePath());
        if (!QFileInfo(dir.filePath(kWorkspaceMarker)).isFile())
            continue;
        // A packet another running instance is building.
        const std::unique_ptr<QLockFile> lock = folderLock(dir);
        if (!lock->tryLock(0))
            continue;
        lock->unlock();
        if (dir.removeRecursively())
            ++removed;
    }
    return removed;
}

} // namespace reports::estate
