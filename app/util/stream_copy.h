#pragma once

#include "app/util/atomic_file.h"

#include <QString>

// Copies the file at source to target in chunks through a temporary file beside the target,
// flushed and renamed into place, so target is either the old file or the complete copy and a
// large file is never held in memory. A target that is the source itself is left alone. A
// failure removes the temporary file and throws FileSystemError.
void streamCopyFile(const QString& source, const QString& target, const SaveFileFactory& open = standardSaveFile());
