#include "app/services/backup/staging_folder.h"

#include "app/platform/private_files.h"
#include "app/util/file_system_error.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QSet>
#include <QThreadPool>
#include <QUuid>

namespace services {

namespace {

// Between a folder's name and the mark of its moved-aside copy: "restore-staging.removed-<id>".
const QString asideMark = QStringLiteral(".removed-");

// The moved-aside copies this program is removing now, which a sweep for leftovers leaves alone.
struct RemovalsUnderWay {
    QMutex mutex;
    QSet<QString> paths;
};

RemovalsUnderWay& removalsUnderWay()
{
    // Never destroyed: a removal may still run on its worker while the program ends.
    static auto* removals = new RemovalsUnderWay;
    return *removals;
}

QString removalKey(const QString& path)
{
    return QDir::cleanPath(QFileInfo(path).absoluteFilePath());
}

} // namespace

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
    const QString aside = path + asideMark + QUuid::createUuid().toString(QUuid::Id128);
    if (entry.isSymLink() || !entry.isDir() || !QDir().rename(path, aside)) {
        removeFolderTree(path);
        return;
    }
    RemovalsUnderWay& underWay = removalsUnderWay();
    {
        const QMutexLocker lock(&underWay.mutex);
        underWay.paths.insert(removalKey(aside));
    }
    QThreadPool::globalInstance()->start([aside, &underWay] {
        removeFolderTree(aside);
        const QMutexLocker lock(&underWay.mutex);
        underWay.paths.remove(removalKey(aside));
    });
}

bool removeFoldersMovedAsideFrom(const QString& path)
{
    const QFileInfo folder(path);
    bool removed = true;
    for (const QFileInfo& aside : folder.dir().entryInfoList({folder.fileName() + asideMark + u'*'},
                                                             QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden |
                                                                 QDir::System)) {
        {
            RemovalsUnderWay& underWay = removalsUnderWay();
            const QMutexLocker lock(&underWay.mutex);
            if (underWay.paths.contains(removalKey(aside.filePath())))
                continue;
        }
        removed = removeFolderTree(aside.filePath()) && removed;
    }
    return removed;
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
