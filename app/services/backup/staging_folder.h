#pragma once

#include <QString>

namespace services {

// Removes the folder with everything in it; a link there is removed itself, never followed.
// True when nothing is left at the path.
bool removeFolderTree(const QString& path);
// Removes whatever is at the path, then creates the folder empty and readable by the user only.
// Throws FileSystemError when that fails.
void makeFreshPrivateFolder(const QString& path);

} // namespace services
