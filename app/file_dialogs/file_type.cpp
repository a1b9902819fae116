/*
 * Spells out file types as text, each name prefixed with "FileType.".
 */
#include "app/file_dialogs/file_type.h"

namespace file_dialogs {

QString toString(FileType type)
{
    switch (type) {
    case FileType::any:
        return QStringLiteral("FileType.any");
    case FileType::media:
        return QStringLiteral("FileType.media");
    case FileType::image:
        return QStringLiteral("FileType.image");
    case FileType::video:
        return QStringLiteral("FileType.video");
    case FileType::audio:
        return QStringLiteral("FileType.audio");
    case FileType::custom:
        return QStringLiteral("FileType.custom");
    }
    // Reached only by a value outside the enumerators, for instance a cast integer; the result is
    // then a null string.
    return {};
}

} // namespace file_dialogs
