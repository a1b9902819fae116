#include "app/platform/export_folder.h"

#include "app/util/file_system_error.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>

#include <cerrno>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

// The application's folders below the user's runtime or cache folder.
const QStringList& exportFolderPath()
{
    static const QStringList path{QStringLiteral("com.oxvale"), QStringLiteral("Quelbrook"), QStringLiteral("exports")};
    return path;
}

[[noreturn]] void fail(const QString& folder, const QString& reason)
{
    throw FileSystemError(QStringLiteral("The export folder %1 %2").arg(folder, reason).toStdString());
}

// The user's runtime folder ($XDG_RUNTIME_DIR, which the session makes private) when there is one,
// else the user's cache folder. Qt would invent a runtime folder under /tmp without it.
QString baseFolder()
{
    if (!qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR")) {
        const QString runtime = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
        if (!runtime.isEmpty())
            return runtime;
    }
    const QString cache = QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation);
    if (cache.isEmpty())
        throw FileSystemError("The export folder has no place: the user has neither a runtime nor a cache folder");
    return cache;
}

// Makes the folder when missing and checks that it is a real folder of this user.
void ensureOwnFolder(const QString& folder)
{
    const QByteArray encoded = QFile::encodeName(folder);
    if (::mkdir(encoded.constData(), 0700) != 0 && errno != EEXIST)
        fail(folder, QStringLiteral("could not be created: ") + QString::fromLocal8Bit(std::strerror(errno)));
    struct stat status {};
    if (::lstat(encoded.constData(), &status) != 0)
        fail(folder, QStringLiteral("cannot be read: ") + QString::fromLocal8Bit(std::strerror(errno)));
    if (S_ISLNK(status.st_mode) || !S_ISDIR(status.st_mode))
        fail(folder, QStringLiteral("is not a folder of its own"));
    if (status.st_uid != ::geteuid())
        fail(folder, QStringLiteral("belongs to another user"));
}

void makePrivate(const QString& folder)
{
    const QByteArray encoded = QFile::encodeName(folder);
    struct stat status {};
    if (::lstat(encoded.constData(), &status) != 0)
        fail(folder, QStringLiteral("cannot be read: ") + QString::fromLocal8Bit(std::strerror(errno)));
    if ((status.st_mode & 07777) != 0700 && ::chmod(encoded.constData(), 0700) != 0)
        fail(folder, QStringLiteral("cannot be made private: ") + QString::fromLocal8Bit(std::strerror(errno)));
}

} // namespace

QString exportDir()
{
    QString folder = QDir::cleanPath(baseFolder());
    if (!QDir().mkpath(folder))
        fail(folder, QStringLiteral("could not be created"));
    for (const QString& part : exportFolderPath()) {
        folder = QDir(folder).filePath(part);
        ensureOwnFolder(folder);
    }
    makePrivate(folder);
    return folder;
}

} // namespace platform
