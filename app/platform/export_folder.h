#pragma once

#include <QString>

namespace platform {

// The private working folder for files the application hands out while an operation runs (a file
// given to a share sheet, the restore screen's copy of a picked backup): the user's runtime folder
// (or, without one, the user's cache folder), then "com.oxvale", the product name and "exports".
// Never a folder that other users share. Created with any missing parents; the application's
// folders in that path must be real folders (not links) owned by the user, and "exports" is made
// readable by the user only. Throws FileSystemError when that cannot be ensured.
QString exportDir();

// The file name reduced to a safe base name: its last path component, without control characters
// and the characters < > : " | ? *, trimmed. Empty when nothing usable is left ("..", "/").
QString safeExportFileName(const QString& fileName);

// The path in exportDir() for the file name reduced to a safe base name. Throws ArgumentError when
// nothing usable is left of the name.
QString exportFilePath(const QString& fileName);

} // namespace platform
