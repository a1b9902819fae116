#pragma once

#include <QLockFile>
#include <QString>
#include <QTemporaryDir>

#include <memory>

namespace reports::estate {

// The private work folder of one estate packet: a new folder named "qb-estate-packet-" and a
// unique part in the folder "estate-work" of the program's data folder, readable by this user
// only, with a "marker" file that identifies it, locked for as long as the object lives. It
// holds unencrypted copies of pictures and pages, the report and the packet, so it stays out of
// the shared temporary folder. When the object goes, its lock is released and the folder with
// everything in it is removed on a worker thread (a packet of a gigabyte takes a moment to
// delete), the marker last, so that a removal cut short is still a marked leftover.
class PacketWorkspace {
public:
    // Throws FileSystemError when the folder, its marker or its lock cannot be made.
    PacketWorkspace();
    ~PacketWorkspace();
    PacketWorkspace(const PacketWorkspace&) = delete;
    PacketWorkspace& operator=(const PacketWorkspace&) = delete;

    QString path() const { return dir_.path(); }
    QString filePath(const QString& name) const { return dir_.filePath(name); }

private:
    QTemporaryDir dir_;
    std::unique_ptr<QLockFile> inUse_;
};

inline const QString kWorkspaceParent = QStringLiteral("estate-work");
inline const QString kWorkspacePrefix = QStringLiteral("qb-estate-packet-");
inline const QString kWorkspaceMarker = QStringLiteral("marker");
inline const QString kWorkspaceLock = QStringLiteral("in-use.lock");

// The folder that holds the work folders: "estate-work" in the data folder.
QString workspaceParent();

// Removes the work folders a crash left in the parent folder: those whose names start with the
// prefix and that hold the marker, unless a running program (another copy of this one, started
// at the same time) still holds the folder's lock. Gives how many were removed. On the calling
// thread; the program runs it on a worker at start.
int removeLeftoverWorkspaces();

} // namespace reports::estate
