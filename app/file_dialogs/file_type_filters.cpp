/*
 * Builds the file-type lists of the open and save dialogs from fixed texts or from the caller's
 * extensions. The save list starts from the open list of the same type and may gain a PDF entry in
 * front. Each entry carries its patterns twice, comma-separated for the user and
 * semicolon-separated for the dialog, and the two must be changed together.
 */
#include "app/file_dialogs/file_type_filters.h"

#include "app/util/errors.h"

namespace file_dialogs {

namespace {

FileTypeFilter videos()
{
    return {QStringLiteral("Videos (*.avi,*.flv,*.mkv,*.mov,*.mp4,*.mpeg,*.webm,*.wmv)"),
            QStringLiteral("*.avi;*.flv;*.mkv;*.mov;*.mp4;*.mpeg;*.webm;*.wmv")};
}

// Needs at least one extension. The separators carry the "*." of each following entry: pdf and csv
// give "Files (*.pdf,*.csv)" with the pattern "*.pdf;*.csv".
FileTypeFilter customFilter(const QStringList& extensions)
{
    return {QStringLiteral("Files (*.") + extensions.join(QStringLiteral(",*.")) + u')',
            QStringLiteral("*.") + extensions.join(QStringLiteral(";*."))};
}

} // namespace

QList<FileTypeFilter> fileTypeFilterSpecs(FileType type, const std::optional<QStringList>& allowedExtensions)
{
    switch (type) {
    case FileType::any:
        return {{QStringLiteral("All Files (*.*)"), QStringLiteral("*.*")}};
    case FileType::media:
        return {videos(),
                {QStringLiteral("Images (*.bmp,*.gif,*.jpeg,*.jpg,*.png)"),
                 QStringLiteral("*.bmp;*.gif;*.jpeg;*.jpg;*.png")}};
    case FileType::image:
        return {{QStringLiteral("Images (*.bmp,*.gif,*.jpeg,*.jpg,*.png,*.webp)"),
                 QStringLiteral("*.bmp;*.gif;*.jpeg;*.jpg;*.png;*.webp")}};
    case FileType::video:
        return {videos()};
    case FileType::audio:
        return {{QStringLiteral("Audio (*.aac,*.midi,*.mp3,*.ogg,*.wav,*.m4a)"),
                 QStringLiteral("*.aac;*.midi;*.mp3;*.ogg;*.wav;*.m4a")}};
    case FileType::custom:
        if (!allowedExtensions || allowedExtensions->isEmpty())
            throw ArgumentError("If type is set to FileType.custom, allowedExtensions cannot be null or empty.");
        return {customFilter(*allowedExtensions)};
    }
    return {};
}

QList<FileTypeFilter> saveFilterSpecs(FileType type, const std::optional<QString>& defaultExtension)
{
    // No extensions are passed on, so the custom type throws ArgumentError here.
    QList<FileTypeFilter> filters = fileTypeFilterSpecs(type, std::nullopt);
    // Ignores case, so "report.PDF" gets the PDF entry too.
    if (defaultExtension && defaultExtension->compare(QStringLiteral("pdf"), Qt::CaseInsensitive) == 0)
        filters.prepend({QStringLiteral("PDF files (*.pdf)"), QStringLiteral("*.pdf")});
    return filters;
}

const QStringList& pictureExtensions()
{
    // Built once, on the first call; the returned reference stays valid afterwards.
    static const QStringList extensions{
        QStringLiteral("jpg"), QStringLiteral("jpeg"), QStringLiteral("png"), QStringLiteral("webp"),
        QStringLiteral("gif"), QStringLiteral("bmp"),  QStringLiteral("tif"), QStringLiteral("tiff"),
    };
    return extensions;
}

} // namespace file_dialogs
