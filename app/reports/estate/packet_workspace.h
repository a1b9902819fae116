#pragma once

#include "app/reports/work_folder.h"

#include <QString>

namespace reports::estate {

inline const QString kWorkspaceParent = QStringLiteral("estate-work");
inline const QString kWorkspacePrefix = QStringLiteral("qb-estate-packet-");
inline const QString kWorkspaceMarker = kWorkFolderMarker;
inline const QString kWorkspaceLock = kWorkFolderLock;
inline const WorkFolderKind kPacketWork{kWorkspaceParent, kWorkspacePrefix};

// The private work folder of one estate packet: a work folder named "qb-estate-packet-" and a
// unique part in the folder "estate-work" of the program's data folder (see WorkFolder).
class PacketWorkspace : public WorkFolder {
public:
    PacketWorkspace() : WorkFolder(kPacketWork) {}
};

// The folder that holds the work folders: "estate-work" in the data folder.
inline QString workspaceParent()
{
    return workFolderParent(kPacketWork);
}

// Removes the packets' work folders a kill left (see removeLeftoverWorkFolders).
inline int removeLeftoverWorkspaces()
{
    return removeLeftoverWorkFolders(kPacketWork);
}

} // namespace reports::estate
