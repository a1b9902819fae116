#pragma once

#include <QString>

namespace platform {

// Everything the program creates in its data folder is private to the user: folders 0700,
// files 0600.

// Creates the folder and any missing parents, each new one readable by the user only. True when
// the folder exists afterwards; otherwise reason, when given, holds the system's reason.
bool ensurePrivateFolder(const QString& path, QString* reason = nullptr);

// Creates an empty file readable by the user only, unless one exists already (which is left as
// it is). True when the file exists afterwards.
bool ensurePrivateFile(const QString& path);

} // namespace platform
