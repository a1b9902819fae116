/*
 * Turns a Windows path into a picked file whose parts are all fixed when fromPath builds it. The
 * name and the address are derived there once, while the path is kept as given for file() to open.
 */
#include "app/file_dialogs/windows_platform_file.h"

#ifdef Q_OS_WIN

#include "app/util/errors.h"

#include <QDir>

namespace file_dialogs {

namespace {

// The last component by Windows path rules: both separators count, trailing ones are ignored.
QString lastComponent(const QString& path)
{
    QString trimmed = path;
    // The size check keeps a lone "\", whose name then comes out empty.
    while (trimmed.size() > 1 && (trimmed.endsWith(u'\\') || trimmed.endsWith(u'/')))
        trimmed.chop(1);
    // "C:\a/b.txt" has separators at 2 and 4, so the name starts at 5. Without a separator both
    // searches give -1 and the whole text is the name.
    const qsizetype separator = std::max(trimmed.lastIndexOf(u'\\'), trimmed.lastIndexOf(u'/'));
    return trimmed.mid(separator + 1);
}

} // namespace

std::shared_ptr<const WindowsPlatformFile> WindowsPlatformFile::fromPath(const QString& path)
{
    if (path.isEmpty())
        throw ArgumentError("path cannot be empty when creating WindowsPlatformFile");
    // The constructor is private, so std::make_shared could not reach it.
    return std::shared_ptr<const WindowsPlatformFile>(
        new WindowsPlatformFile(path, lastComponent(path), QUrl::fromLocalFile(QDir::fromNativeSeparators(path))));
}

QString WindowsPlatformFile::toString() const
{
    return QStringLiteral("WindowsPlatformFile(name: ") + name_ + QStringLiteral(", uri: ") + uri_.toString()
        + u')';
}

std::unique_ptr<QFile> WindowsPlatformFile::file() const
{
    return std::make_unique<QFile>(path_);
}

} // namespace file_dialogs

#endif // Q_OS_WIN
