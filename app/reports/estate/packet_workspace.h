#pragma once

#include <QString>

#include <memory>

class FileLock;

namespace reports::estate {

// The private work folder of one estate packet: a new folder named "qb-estate-packet-" and a
// unique part in the folder "estate-work" of the program's data folder, readable by this user
// only, with a "marker" file that identifies it, locked for as long as the object lives. It
// holds unencrypted copies of pictures and pages, the report and the packet, so it stays out of
// the shared temporary folder. When the object goes, its lock is released and the folder with
// everything in it is removed on a worker thread (a packet of a gigabyte takes a moment to
// delete).
// The marker is written beside the folder (as the folder's name followed by "." and "marker")
// before the folder is made, and moved into it once it exists; on removal it goes last, moved
// out beside the folder before the folder goes and deleted after it. So a kill at any moment
// leaves the folder marked, inside or beside, or a marker alone, never an unmarked folder.
class PacketWorkspace {
public:
    // Throws FileSystemError when the folder, its marker or its lock cannot be made.
    PacketWorkspace();
    ~PacketWorkspace();
    PacketWorkspace(const PacketWorkspace&) = delete;
    PacketWorkspace& operator=(const PacketWorkspace&) = delete;

    QString path() const { return path_; }
    QString filePath(const QString& name) const;

private:
    QString path_;
    std::unique_ptr<FileLock> inUse_;
};

inline const QString kWorkspaceParent = QStringLiteral("estate-work");
inline const QString kWorkspacePrefix = QStringLiteral("qb-estate-packet-");
inline const QString kWorkspaceMarker = QStringLiteral("marker");
inline const QString kWorkspaceLock = QStringLiteral("in-use.lock");

// The folder that holds the work folders: "estate-work" in the data folder.
QString workspaceParent();

// Removes the work folders a kill left in the parent folder, empty or not: those whose names
// start with the prefix and that are marked, inside or beside, unless a running program still
// holds the folder's lock; and markers left beside no folder. Gives how many folders were
// removed. On the calling thread; the program runs it on a worker once it holds the collection,
// so that no other copy is making a work folder meanwhile.
int removeLeftoverWorkspaces();

} // namespace reports::estate
