#pragma once

#include "app/util/atomic_file.h"

#include <QString>

// The two ways this program copies a file's content. Both read and write in chunks, so a large
// file is never held in memory, and both throw FileSystemError, leaving nothing half-written
// under the target's name. They differ in where the copy is written.

// Copies the file at source over target through a temporary file beside it, flushed and renamed
// into place: target is either the old file or the complete copy. For a copy made under its
// final name. A target that is the source itself is left alone.
void copyFileReplacing(const QString& source, const QString& target, const SaveFileFactory& open = standardSaveFile());

// Whether copyFileInPlace puts the copy on the disk itself, or leaves that to a caller that
// flushes a batch of copies together (flushFilesToDisk).
enum class CopyFlush { now, byCaller };

// Copies the file at source into destination itself (created, or emptied when it exists); a
// failure removes destination. For a copy under a name of its own that the caller renames into
// place afterwards, or where no rename can work.
void copyFileInPlace(const QString& source, const QString& destination, CopyFlush flush);
