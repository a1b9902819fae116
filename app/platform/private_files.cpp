/*
 * Asks for owner-only permissions at creation instead of setting them afterwards. What exists
 * already is accepted with the permissions it has.
 */
#include "app/platform/private_files.h"

#include "app/util/system_reason.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>

namespace platform {

namespace {

constexpr auto folderPermissions = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner;
constexpr auto filePermissions = QFile::ReadOwner | QFile::WriteOwner;

} // namespace

bool ensurePrivateFolder(const QString& path, QString* reason)
{
    const QString absolute = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
    if (QFileInfo(absolute).isDir())
        return true;
    // Walk up to the nearest folder that exists, then create the rest one by one.
    QStringList missing;
    QString at = absolute;
    while (!QFileInfo::exists(at)) {
        // Prepending keeps parents first: for /a/b/c with only /a present, the list is /a/b,
        // /a/b/c.
        missing.prepend(at);
        const QString parent = QFileInfo(at).path();
        if (parent == at)
            return false;
        at = parent;
    }
    for (const QString& folder : missing) {
        if (QDir().mkdir(folder, folderPermissions))
            continue;
        // Read before the isDir() check, whose own system calls could overwrite the error. If
        // another process has just made the folder, mkdir fails but the walk goes on.
        const QString why = lastSystemReason();
        if (!QFileInfo(folder).isDir()) {
            if (reason)
                *reason = why;
            return false;
        }
    }
    return QFileInfo(absolute).isDir();
}

bool ensurePrivateFile(const QString& path)
{
    if (QFileInfo::exists(path))
        return true;
    QFile file(path);
    // NewOnly fails if the file has appeared since the check above, so its contents are not
    // truncated.
    if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly, filePermissions))
        return QFileInfo::exists(path);
    file.close();
    return true;
}

} // namespace platform
