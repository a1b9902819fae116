#pragma once

#include <QFileDevice>
#include <QString>

// Writes Qt's buffer and asks the system to put the file's content on the disk. False when
// either fails.
bool flushToDisk(QFileDevice& file);
// The same for a closed file at the path, opened for the purpose. False when it cannot be.
bool flushFileToDisk(const QString& path);
// Puts everything written into the folder's files, and the folder's own entries, on the disk in
// one pass: many files written unflushed are then made durable together instead of one flush
// each. False when that fails.
bool flushFolderToDisk(const QString& folder);
