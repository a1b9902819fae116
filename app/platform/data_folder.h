#pragma once

#include <QString>

namespace platform {

// The application's data folder: the user's data location (XDG_DATA_HOME on Linux), then
// "com.oxvale" and the product name. Nothing is created here.
QString dataFolder();

// The data folder, created privately with any missing parents. Throws FileSystemError when
// it cannot be created.
QString ensureDataFolder();

} // namespace platform
