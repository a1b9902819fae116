#pragma once

#include <QLockFile>
#include <QString>
#include <QTemporaryDir>

#include <memory>

namespace reports::estate {

// The private work folder of one estate packet: a new folder in the temporary folder named
// "qb-estate-packet-" and a unique part, readable by this user only, with a "marker" file that
// identifies it and a "lock" file held while the packet is built, so that another instance of the
// program starting meanwhile leaves the folder alone. It holds unencrypted copies of pictures and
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
    std::unique_ptr<QLockFile> lock_;
};

inline const QString kWorkspacePrefix = QStringLiteral("qb-estate-packet-");
inline const QString kWorkspaceMarker = QStringLiteral("marker");
inline const QString kWorkspaceLock = QStringLiteral("lock");

// Removes the work folders a crash left in the temporary folder: those of this user whose
// names start with the prefix and that hold the marker, unless a running program still holds
// the folder's lock. Gives how many were removed.
int removeLeftoverWorkspaces();

} // namespace reports::estate
