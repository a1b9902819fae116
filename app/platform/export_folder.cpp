/*
 * Cuts a given file name down to its last component, drops the unwanted characters, then joins it
 * to the export folder, refusing a name that comes out empty.
 */
#include "app/platform/export_folder.h"

#include "app/util/errors.h"

#include <QDir>

namespace platform {

QString safeExportFileName(const QString& fileName)
{
    const qsizetype separator = std::max(fileName.lastIndexOf(u'/'), fileName.lastIndexOf(u'\\'));
    static const QString reserved = QStringLiteral("<>:\"|?*");
    QString name;
    for (const QChar c : QStringView(fileName).mid(separator + 1)) {
        if (c.unicode() < 0x20 || c.unicode() == 0x7f || reserved.contains(c))
            continue;
        name += c;
    }
    // Trimmed after the filter, since dropped characters can bare spaces and dots: "? .." becomes
    // " ..", then "..", which is refused.
    name = name.trimmed();
    if (name == QStringLiteral(".") || name == QStringLiteral(".."))
        return {};
    return name;
}

QString exportFilePath(const QString& fileName)
{
    const QString name = safeExportFileName(fileName);
    if (name.isEmpty())
        throw ArgumentError("The file name has nothing left that can name a file");
    return QDir(exportDir()).filePath(name);
}

} // namespace platform
