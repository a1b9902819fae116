#pragma once

#include <QLockFile>
#include <QString>
#include <QTemporaryDir>

namespace reports::estate {

// The private work folder of one estate packet: a new folder in the temporary folder named
// "qb-estate-packet-" and a unique part, readable by this user only, with a "marker" file that
// identifies it, and a lock held while the object lives, so that another start of the program
// never takes a packet being built for a leftover. It holds unencrypted copies of pictures and
// pages, the report and the packet, and is removed with everything in it when the object goes.
class PacketWorkspace {
public:
    // Throws FileSystemError when the folder or its marker cannot be made.
    PacketWorkspace();
    PacketWorkspace(const PacketWorkspace&) = delete;
    PacketWorkspace& operator=(const PacketWorkspace&) = delete;

    QString path() const { return dir_.path(); }
    QString filePath(const QString& name) const { return dir_.filePath(name); }

private:
    QTemporaryDir dir_;
    // After the folder: it lets go of its lock before the folder goes.
    QLockFile lock_;
};

inline const QString kWorkspacePrefix = QStringLiteral("qb-estate-packet-");
inline const QString kWorkspaceMarker = QStringLiteral("marker");
inline const QString kWorkspaceLock = QStringLiteral("lock");

// Removes the work folders a crash left in the temporary folder: those of this user whose
// names start with the prefix, that hold the marker, and whose lock no running program holds.
// Gives how many were removed.
int removeLeftoverWorkspaces();

} // namespace reports::estate
