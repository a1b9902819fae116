#pragma once

#include <QByteArray>
#include <QSaveFile>
#include <QString>

#include <functional>
#include <memory>

// Makes the device a save writes through: a QSaveFile on the given path (tests pass one that fails).
using SaveFileFactory = std::function<std::unique_ptr<QSaveFile>(const QString& path)>;

// The plain QSaveFile.
SaveFileFactory standardSaveFile();

// Writes the bytes to path through a temporary file beside it, flushes it to disk and renames it
// into place, so the file at path is either the old one or the complete new one. Zero bytes make
// an empty file. A failure removes the temporary file, leaves any earlier file untouched and
// throws FileSystemError.
void writeFileAtomically(const QString& path, const QByteArray& bytes,
                         const SaveFileFactory& open = standardSaveFile());

// Renames the file over the target in one step, replacing a file there. Throws FileSystemError.
void replaceByRename(const QString& from, const QString& to);
