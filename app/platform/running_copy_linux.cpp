#include "app/platform/running_copy.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QStringList>

#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace platform {

namespace {

// The longest path a local socket can have: the system's room for it less the closing zero.
constexpr qsizetype longestSocketPath = qsizetype(sizeof(sockaddr_un::sun_path)) - 1;

bool fits(const QString& folder, const QString& name)
{
    return QFile::encodeName(QDir(folder).filePath(name)).size() <= longestSocketPath;
}

// A folder that only this user may enter: the user's own, open to nobody else. A link is not
// followed unless asked, so that another user's folder cannot stand in for one of the user's.
bool isPrivateFolder(const QString& folder, bool followLink)
{
    struct stat info = {};
    const QByteArray path = QFile::encodeName(folder);
    const int found = followLink ? ::stat(path.constData(), &info) : ::lstat(path.constData(), &info);
    return found == 0 && S_ISDIR(info.st_mode) && info.st_uid == ::geteuid() && (info.st_mode & 077) == 0;
}

// The user's own folder for sockets inside a temporary folder that others share: made for the
// user alone, and used only while it is still the user's alone.
QString ownFolderIn(const QString& shared)
{
    const QString folder = QDir(shared).filePath(QStringLiteral("quelbrook-") + QString::number(::geteuid()));
    ::mkdir(QFile::encodeName(folder).constData(), 0700);
    return isPrivateFolder(folder, false) ? folder : QString();
}

} // namespace

// A window here may come to the front whenever its program asks; the desktop decides.
void allowRunningCopyToTakeForeground() {}

QString userSocketAddress(const QString& name)
{
    // The runtime folder is the user's alone and its path is short, so a socket there is both
    // private and within the system's length. When the session has none that can be used, or its
    // path leaves no room for the name, the socket goes to a folder of the user's own in the
    // temporary folder, never into the shared folder itself, where another user could take its
    // name first.
    const QString runtime = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (!runtime.isEmpty() && isPrivateFolder(runtime, true) && fits(runtime, name))
        return QDir(runtime).filePath(name);
    for (const QString& shared : {QDir::tempPath(), QStringLiteral("/tmp")}) {
        const QString own = ownFolderIn(shared);
        if (!own.isEmpty() && fits(own, name))
            return QDir(own).filePath(name);
    }
    return {};
}

} // namespace platform
