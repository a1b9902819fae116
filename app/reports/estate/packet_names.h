#pragma once

#include "app/models/estate_item.h"

#include <QString>

// The names of the estate packet: titles of stored files, file and folder names, ZIP entry paths.
namespace reports::estate {

// The last path part of text reduced to letters, digits, ".", "_", blanks and "-", single dots,
// trimmed; "file" when nothing usable is left; at most 60 characters.
QString safeFileStem(const QString& text);

// A folder name made from an item's title or an heir's name: a slash or back-slash is part of the
// text ("10/22"), not a path, and becomes "-"; then the stem of safeFileStem with every blank
// turned into "-".
QString estateFolderName(const QString& text);

// index (two digits at least), "-", the first 8 hex digits of the id's SHA-256, "-", the stem of
// name with the extension appended unless it already ends with it.
QString estateZipName(const QString& extension, const QString& id, int index, const QString& name);

// The first 8 lower-case hex digits of the SHA-256 of the text's UTF-8 bytes.
QString hash8(const QString& text);

// The lower-cased extension of the original name when it has a usable one, else of the stored
// file; with its dot, or empty.
QString extensionOf(const models::EstateSourceFile& source);

// A relative path of "/"-separated segments, none empty, "." or "..", without back-slashes, NUL
// characters or "..".
bool estateZipPathIsSafe(const QString& path);

// A number with at least two digits.
QString twoDigits(int number);

} // namespace reports::estate
