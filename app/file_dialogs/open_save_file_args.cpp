/*
 * Fills in the request for each kind of dialog and holds the rules for titles, default extensions
 * and suggested names. The factories set just the fields their dialog needs and leave the others
 * at their defaults.
 */
#include "app/file_dialogs/open_save_file_args.h"

#include "app/file_dialogs/file_type_filters.h"
#include "app/util/errors.h"

namespace file_dialogs {

OpenSaveFileArgs OpenSaveFileArgs::forOpen(FileType type, std::optional<QStringList> allowedExtensions,
                                           std::optional<QString> dialogTitle, bool allowMultiple)
{
    OpenSaveFileArgs args;
    args.dialogTitle = std::move(dialogTitle);
    args.type = type;
    args.allowedExtensions = std::move(allowedExtensions);
    args.allowMultiple = allowMultiple;
    return args;
}

OpenSaveFileArgs OpenSaveFileArgs::forPictures()
{
    return forOpen(FileType::custom, pictureExtensions(), picturesTitle(), true);
}

// The type stays FileType::any, and without allowed extensions the default extension comes from
// the suggested name.
OpenSaveFileArgs OpenSaveFileArgs::forSave(QString fileName)
{
    OpenSaveFileArgs args;
    args.fileName = std::move(fileName);
    args.confirmOverwrite = true;
    return args;
}

QString defaultOpenTitle()
{
    return QStringLiteral("Select File");
}

QString defaultSaveTitle()
{
    return QStringLiteral("Save File");
}

QString picturesTitle()
{
    return QStringLiteral("Choose pictures");
}

std::optional<QString> resolveDefaultExtension(const OpenSaveFileArgs& args)
{
    if (args.allowedExtensions && !args.allowedExtensions->isEmpty())
        return args.allowedExtensions->first();
    if (!args.fileName)
        return std::nullopt;
    // The extension of the last path component; a leading point starts a name, not an extension.
    const QString& name = *args.fileName;
    // Without a separator both searches give -1, so mid(0) keeps the whole name.
    const qsizetype slash = std::max(name.lastIndexOf(u'/'), name.lastIndexOf(u'\\'));
    const QString base = name.mid(slash + 1);
    const qsizetype dot = base.lastIndexOf(u'.');
    // "archive.tar.gz" has its last point at 11 and gives "gz". "README" (-1), ".profile" (0) and
    // "name." (point at the end) give none.
    if (dot <= 0 || dot == base.size() - 1)
        return std::nullopt;
    return base.mid(dot + 1);
}

// Slashes count as reserved, so a path is refused as well; an empty name passes.
void validateFileName(const QString& name)
{
    static const QString reserved = QStringLiteral("<>:\"/\\|?*");
    for (const QChar c : name) {
        if (reserved.contains(c))
            throw ArgumentError("Reserved characters may not be used in file names. See: "
                                "https://docs.microsoft.com/en-us/windows/win32/fileio/naming-a-file#naming-conventions");
    }
}

} // namespace file_dialogs
