#pragma once

#include "app/file_dialogs/file_type.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace file_dialogs {

// One entry of a dialog's file-type list: the name the user sees and the patterns it lets
// through, separated by ";" ("*.pdf;*.csv").
struct FileTypeFilter {
    QString displayName;
    QString pattern;

    bool operator==(const FileTypeFilter&) const = default;
};

// The filters a dialog lists for the type, in order. The custom type builds one filter from the
// extensions (without points) and throws ArgumentError when they are none or empty; the other
// types ignore them.
QList<FileTypeFilter> fileTypeFilterSpecs(FileType type, const std::optional<QStringList>& allowedExtensions);

// The filters a save dialog lists, its default extension (without a point) given: for a PDF,
// "PDF files (*.pdf)" first, then the filters of the type.
QList<FileTypeFilter> saveFilterSpecs(FileType type, const std::optional<QString>& defaultExtension);

// The picture extensions the picture dialogs offer, in order.
const QStringList& pictureExtensions();

} // namespace file_dialogs
