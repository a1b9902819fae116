#pragma once

#include <QString>

namespace file_dialogs {

// The kind of files a dialog offers.
enum class FileType { any, media, image, video, audio, custom };

// "FileType." followed by the value's name.
QString toString(FileType type);

} // namespace file_dialogs
