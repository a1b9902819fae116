#pragma once

#include <QFileDevice>
#include <QString>
#include <QStringList>

// Writes Qt's buffer and asks the system to put the file's content on the disk. False when
// either fails.
bool flushToDisk(QFileDevice& file);
// The same for a closed file at the path, opened for the purpose. False when it cannot be.
bool flushFileToDisk(const QString& path);
// Puts the named files of the folder, then the folder's own entries (names added, renamed or
// removed), on the disk: files written unflushed in a batch are made durable together. A few
// files are flushed each on its own, and nothing else of the folder or of the file system is
// touched; many are flushed, where the platform allows, with everything else written on their
// file system in one pass, which costs far less than a flush of each. False when one of them
// cannot be put there.
bool flushFilesToDisk(const QString& folder, const QStringList& names);
