#pragma once

#include <QString>
#include <QTemporaryDir>

namespace reports::estate {

// The private work folder of one estate packet: a new folder in the temporary folder named
// "qb-estate-packet-" and a unique part, readable by this user only, with a "marker" file that
// identifies it. It holds unencrypted copies of pictures and pages, the report and the packet,
// and is removed with everything in it when the object goes.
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
};

inline const QString kWorkspacePrefix = QStringLiteral("qb-estate-packet-");
inline const QString kWorkspaceMarker = QStringLiteral("marker");

// Removes the work folders a crash left in the temporary folder: those of this user whose
// names start with the prefix and that hold the marker. Gives how many were removed.
int removeLeftoverWorkspaces();

} // namespace reports::estate
