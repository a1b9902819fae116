/*
 * Gives one estate packet a private folder to build in and clears such folders away, including
 * those of a program that ended early. A marker file shows that a folder is one of these, a held
 * lock file that it is in use. The constructor writes both, the destructor removes the folder, and
 * the sweep deletes only folders that have the marker and whose lock it can take.
 */
#include "app/reports/estate/packet_workspace.h"

#include "app/platform/data_folder.h"
#include "app/platform/private_files.h"
#include "app/util/file_system_error.h"
#include "app/util/run_on_worker.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>

namespace reports::estate {

namespace {

// Where the work folder of a new packet goes, the parent made private first.
QString newWorkspaceTemplate()
{
    const QString parent = workspaceParent();
    if (parent.isEmpty() || !platform::ensurePrivateFolder(parent))
        throw FileSystemError("The folder for the estate packet's work could not be made");
    return QDir(parent).filePath(kWorkspacePrefix + QStringLiteral("XXXXXX"));
}

// Removes everything in the work folder, the marker last, then the folder itself.
bool removeWorkspaceFolder(const QString& path)
{
    QDir folder(path);
    bool removed = true;
    for (const QFileInfo& entry : folder.entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System)) {
        if (entry.fileName() == kWorkspaceMarker)
            continue;
        // A symbolic link to a folder is removed as a link, because recursing could delete what it
        // points to. The earlier result stands last in the && so that one failure does not keep
        // the other entries from being tried.
        if (entry.isDir() && !entry.isSymLink())
            removed = QDir(entry.filePath()).removeRecursively() && removed;
        else
            removed = QFile::remove(entry.filePath()) && removed;
    }
    // After a failure the marker stays, so a later sweep still recognises the folder and tries
    // again.
    return removed && (!QFileInfo::exists(folder.filePath(kWorkspaceMarker)) || QFile::remove(folder.filePath(kWorkspaceMarker)))
        && folder.rmdir(path);
}

} // namespace

QString workspaceParent()
{
    const QString data = platform::dataFolder();
    return data.isEmpty() ? QString() : QDir(data).filePath(kWorkspaceParent);
}

PacketWorkspace::PacketWorkspace() : dir_(newWorkspaceTemplate())
{
    if (!dir_.isValid())
        throw FileSystemError("The work folder of the estate packet could not be made");
    QFile marker(dir_.filePath(kWorkspaceMarker));
    if (!marker.open(QIODevice::WriteOnly) || marker.write("building") != 8 || !marker.flush())
        throw FileSystemError("The work folder of the estate packet could not be marked");
    inUse_ = std::make_unique<QLockFile>(dir_.filePath(kWorkspaceLock));
    if (!inUse_->tryLock(0))
        throw FileSystemError("The work folder of the estate packet could not be locked");
    // Switched off only once every step has succeeded: when the constructor throws, the destructor
    // below does not run, and dir_ removes the folder itself.
    dir_.setAutoRemove(false);
}

PacketWorkspace::~PacketWorkspace()
{
    // The lock file lies inside the folder, so it is released before the removal starts.
    inUse_.reset();
    (void)runOnWorker([path = dir_.path()] { return removeWorkspaceFolder(path); });
}

int removeLeftoverWorkspaces()
{
    const QString parent = workspaceParent();
    if (parent.isEmpty())
        return 0;
    int removed = 0;
    const QFileInfoList folders =
        QDir(parent).entryInfoList({kWorkspacePrefix + u'*'}, QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden);
    for (const QFileInfo& folder : folders) {
        if (folder.isSymLink())
            continue;
        const QDir leftover(folder.filePath());
        if (!QFileInfo(leftover.filePath(kWorkspaceMarker)).isFile())
            continue;
        // A lock whose program has ended is taken over; one a running program holds is left.
        QLockFile lock(leftover.filePath(kWorkspaceLock));
        // Zero turns off staleness by age, which would otherwise let the sweep take the lock of a
        // packet that runs longer than QLockFile's default of 30 seconds.
        lock.setStaleLockTime(0);
        if (!lock.tryLock(0))
            continue;
        lock.unlock();
        if (removeWorkspaceFolder(folder.filePath()))
            ++removed;
    }
    return removed;
}

} // namespace reports::estate
