#pragma once

#include <QFileDevice>
#include <QString>

// Writes Qt's buffer and asks the system to put the file's content on the disk. False when
// either fails.
bool flushToDisk(QFileDevice& file);
// The same for a closed file at the path, opened for the purpose. False when it cannot be.
bool flushFileToDisk(const QString& path);
