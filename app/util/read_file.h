#pragma once

#include <QByteArray>
#include <QString>

// Throws FileSystemError naming the file (in the system's own separators) and the reason.
[[noreturn]] void failRead(const QString& path, const QString& reason);

// The whole content of a file. Throws FileSystemError when it cannot be opened or read to the end,
// so a failed read is never taken for a short file.
QByteArray readWholeFile(const QString& path);
