#include "app/file_dialogs/local_platform_file.h"

#include "app/util/errors.h"

#include <QFileInfo>

namespace file_dialogs {

std::shared_ptr<const LocalPlatformFile> LocalPlatformFile::fromPath(const QString& path)
{
    if (path.isEmpty())
        throw ArgumentError("path cannot be empty when creating LocalPlatformFile");
    // std::make_shared could not reach the private constructor, hence the plain new.
    return std::shared_ptr<const LocalPlatformFile>(
        new LocalPlatformFile(QFileInfo(path).fileName(), QUrl::fromLocalFile(path)));
}

QString LocalPlatformFile::toString() const
{
    return QStringLiteral("LocalPlatformFile(name: ") + name_ + QStringLiteral(", uri: ") + uri_.toString() + u')';
}

} // namespace file_dialogs
