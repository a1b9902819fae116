#include "app/services/backup/staging_folder.h"

#include "app/platform/private_files.h"
#include "app/util/file_system_error.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QThreadPool>
#include <QUuid>

namespace services {

bool removeFolderTree(const QString& path)
{
    const QFileInfo entry(path);
    if (entry.isSymLink() || (entry.exists() && !entry.isDir()))
        return QFile::remove(path);
    if (!entry.exists())
        return true;
    // Entries inside are listed without following links: a link is removed, not entered.
    return QDir(path).removeRecursively();
}

void removeFolderTreeSoon(const QString& path)
{
    const QFileInfo entry(path);
    const QString aside = path + QStringLiteral(".removed-") + QUuid::createUuid().toString(QUuid::Id128);
    if (entry.isSymLink() || !entry.isDir() || !QDir().rename(path, aside)) {
        removeFolderTree(path);
        return;
    }
    QThreadPool::globalInstance()->start([aside] { removeFolderTree(aside); });
}

void makeFreshPrivateFolder(const QString& path)
{
    if (!removeFolderTree(path) || !platform::ensurePrivateFolder(path))
        throw FileSystemError("The staging folder could not be prepared.");
    const QFileInfo folder(path);
    if (folder.isSymLink() || !folder.isDir() || !QDir(path).isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System))
        throw FileSystemError("The staging folder could not be prepared.");
}

} // namespace services
