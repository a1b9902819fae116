#pragma once

#include <QString>

namespace services {

// Removes the folder with everything in it; a link there is removed itself, never followed.
// True when nothing is left at the path.
bool removeFolderTree(const QString& path);
// The same without waiting for it: the folder is moved aside under a name of its own at once and
// removed there on a worker, so the path is free when this returns however many files the folder
// holds. Removes it in place when it cannot be moved.
void removeFolderTreeSoon(const QString& path);
// Removes every copy of the folder that removeFolderTreeSoon moved aside and whose removal ended
// before it was done (the program was stopped meanwhile), leaving those it is removing now. True
// when none of them is left.
bool removeFoldersMovedAsideFrom(const QString& path);
// Removes whatever is at the path, then creates the folder empty and readable by the user only.
// Throws FileSystemError when that fails.
void makeFreshPrivateFolder(const QString& path);

} // namespace services
