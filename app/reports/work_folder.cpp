#include "app/reports/work_folder.h"

#include "app/platform/data_folder.h"
#include "app/platform/private_files.h"
#include "app/util/file_system_error.h"
#include "app/util/file_lock.h"
#include "app/util/system_reason.h"
#include "app/util/run_on_worker.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>

namespace reports {

namespace {

// The marker of a work folder while it lies beside the folder.
QString markerBeside(const QString& folder)
{
    return folder + u'.' + kWorkFolderMarker;
}

// The folder for the kind's work folders, made private first.
QString privateParent(const WorkFolderKind& kind)
{
    const QString parent = workFolderParent(kind);
    const char* const failed = "The folder for a job's work could not be made";
    if (parent.isEmpty())
        throw FileSystemError(withReason(failed, QStringLiteral("no data folder")));
    QString reason;
    if (!platform::ensurePrivateFolder(parent, &reason))
        throw FileSystemError(withReason(failed, reason));
    return parent;
}

// Makes a new work folder of the kind in its parent, marked from before it exists, and gives its path.
QString makeMarkedFolder(const WorkFolderKind& kind)
{
    const QString parent = privateParent(kind);
    // Removed again by its object if the folder is not made; once moved in, there is nothing here.
    QTemporaryFile beside(QDir(parent).filePath(kind.prefix + QStringLiteral("XXXXXX.") + kWorkFolderMarker));
    if (!beside.open() || beside.write("building") != 8 || !beside.flush())
        throw FileSystemError(withReason("A job's work folder could not be marked", beside.errorString()));
    beside.close();
    const QString folder = beside.fileName().chopped(kWorkFolderMarker.size() + 1);
    if (!QDir().mkdir(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner))
        throw FileSystemError(withReason("A job's work folder could not be made", lastSystemReason()));
    QFile marker(beside.fileName());
    if (!marker.rename(QDir(folder).filePath(kWorkFolderMarker))) {
        const QString reason = marker.errorString();
        QDir().rmdir(folder);
        throw FileSystemError(withReason("A job's work folder could not be marked", reason));
    }
    return folder;
}

// Removes everything in the work folder but its marker, then moves the marker out beside the
// folder, removes the folder and, last, the marker.
bool removeWorkFolder(const QString& path)
{
    QDir folder(path);
    bool removed = true;
    for (const QFileInfo& entry : folder.entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System)) {
        if (entry.fileName() == kWorkFolderMarker)
            continue;
        if (entry.isDir() && !entry.isSymLink())
            removed = QDir(entry.filePath()).removeRecursively() && removed;
        else
            removed = QFile::remove(entry.filePath()) && removed;
    }
    if (!removed)
        return false;
    const QString inside = folder.filePath(kWorkFolderMarker);
    const QString beside = markerBeside(path);
    // A marker already beside (from a removal cut short) keeps the folder marked on its own.
    if (QFileInfo::exists(inside)
        && !(QFileInfo::exists(beside) ? QFile::remove(inside) : QFile::rename(inside, beside)))
        return false;
    return QDir().rmdir(path) && (!QFileInfo::exists(beside) || QFile::remove(beside));
}

} // namespace

QString workFolderParent(const WorkFolderKind& kind)
{
    const QString data = platform::dataFolder();
    return data.isEmpty() ? QString() : QDir(data).filePath(kind.parent);
}

WorkFolder::WorkFolder(const WorkFolderKind& kind) : path_(makeMarkedFolder(kind))
{
    inUse_ = std::make_unique<FileLock>(filePath(kWorkFolderLock));
    if (const FileLock::Outcome outcome = inUse_->take(); outcome != FileLock::Outcome::taken) {
        const QString reason = outcome == FileLock::Outcome::failed ? lastSystemReason() : QString();
        inUse_.reset();
        removeWorkFolder(path_);
        throw FileSystemError(withReason("A job's work folder could not be locked", reason));
    }
}

WorkFolder::~WorkFolder()
{
    inUse_.reset();
    (void)runOnWorker([path = path_] { return removeWorkFolder(path); });
}

QString WorkFolder::filePath(const QString& name) const
{
    return QDir(path_).filePath(name);
}

int removeLeftoverWorkFolders(const WorkFolderKind& kind)
{
    const QString parent = workFolderParent(kind);
    if (parent.isEmpty())
        return 0;
    const QDir folders(parent);
    int removed = 0;
    for (const QFileInfo& folder :
         folders.entryInfoList({kind.prefix + u'*'}, QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden)) {
        if (folder.isSymLink())
            continue;
        const QString path = folder.filePath();
        if (!QFileInfo(QDir(path).filePath(kWorkFolderMarker)).isFile() && !QFileInfo(markerBeside(path)).isFile())
            continue;
        // A lock whose program has ended is free again; one a running program holds is left.
        FileLock lock(QDir(path).filePath(kWorkFolderLock));
        if (lock.take() != FileLock::Outcome::taken)
            continue;
        lock.release();
        if (removeWorkFolder(path))
            ++removed;
    }
    // A marker beside no folder: a start cut short before its folder was made, or a removal after
    // its folder went.
    const QString markers = kind.prefix + QStringLiteral("*.") + kWorkFolderMarker;
    for (const QFileInfo& marker : folders.entryInfoList({markers}, QDir::Files | QDir::Hidden)) {
        if (!marker.isSymLink() && !QFileInfo::exists(marker.filePath().chopped(kWorkFolderMarker.size() + 1)))
            QFile::remove(marker.filePath());
    }
    return removed;
}

} // namespace reports
