#pragma once

#include <QString>

#include <memory>

class FileLock;

namespace reports {

// Where the work folders of one kind of job go: a folder of the program's data folder, and the
// start of each work folder's name.
struct WorkFolderKind {
    QString parent;
    QString prefix;
};

// The private work folder of one long job: a new folder named by the kind's prefix and a unique
// part in the kind's folder of the program's data folder, readable by this user only, with a
// "marker" file that identifies it, locked for as long as the object lives. It holds unencrypted
// copies (pictures, pages, a report, a packet), so it stays out of the shared temporary folder.
// When the object goes, its lock is released and the folder with everything in it is removed on
// a worker thread (a packet of a gigabyte takes a moment to delete).
// The marker is written beside the folder (as the folder's name followed by "." and "marker")
// before the folder is made, and moved into it once it exists; on removal it goes last, moved
// out beside the folder before the folder goes and deleted after it. So a kill at any moment
// leaves the folder marked, inside or beside, or a marker alone, never an unmarked folder.
class WorkFolder {
public:
    // Throws FileSystemError when the folder, its marker or its lock cannot be made.
    explicit WorkFolder(const WorkFolderKind& kind);
    ~WorkFolder();
    WorkFolder(const WorkFolder&) = delete;
    WorkFolder& operator=(const WorkFolder&) = delete;

    QString path() const { return path_; }
    QString filePath(const QString& name) const;

private:
    QString path_;
    std::unique_ptr<FileLock> inUse_;
};

inline const QString kWorkFolderMarker = QStringLiteral("marker");
inline const QString kWorkFolderLock = QStringLiteral("in-use.lock");

// The folder of the data folder that holds the kind's work folders; empty when there is no data
// folder.
QString workFolderParent(const WorkFolderKind& kind);

// Removes the work folders of the kind that a kill left, empty or not: those whose names start
// with the prefix and that are marked, inside or beside, unless a running program still holds
// the folder's lock; and markers left beside no folder. Gives how many folders were removed. On
// the calling thread; the program runs it on a worker once it holds the collection, so that no
// other copy is making a work folder meanwhile.
int removeLeftoverWorkFolders(const WorkFolderKind& kind);

} // namespace reports
