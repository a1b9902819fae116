#include "app/services/backup/attachment_install.h"

#include "app/platform/private_files.h"
#include "app/services/backup/stream_copy.h"
#include "app/util/file_system_error.h"
#include "app/util/run_on_worker.h"

#include <QCoroFuture>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <thread>

namespace services {

namespace {

const QString incomingSuffix = QStringLiteral(".incoming");
const QString unfinishedSuffix = QStringLiteral(".incoming.part");

} // namespace

InstallMoves InstallMoves::standard()
{
    return {replaceByRename, [](int milliseconds) { std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds)); }};
}

QString incomingFileFor(const QString& target)
{
    const QFileInfo file(target);
    return file.dir().filePath(u'.' + file.fileName() + incomingSuffix);
}

QString stageIncomingFile(const QString& source, const QString& target, const InstallMoves& moves)
{
    const QFileInfo targetInfo(target);
    if (!platform::ensurePrivateFolder(targetInfo.absolutePath()))
        throw FileSystemError("The attachment folder could not be created.");
    const QString incoming = incomingFileFor(target);
    const QString unfinished = incoming + QStringLiteral(".part");
    QFile::remove(incoming);
    QFile::remove(unfinished);
    streamCopyFileNow(source, unfinished);
    moves.rename(unfinished, incoming);
    return incoming;
}

void moveIncomingIntoPlace(const QString& incoming, const QString& target, const InstallMoves& moves)
{
    constexpr int waits[] = {50, 100};
    for (int attempt = 0; attempt < 3; ++attempt) {
        try {
            moves.rename(incoming, target);
            return;
        } catch (const FileSystemError&) {
            if (attempt < 2)
                moves.wait(waits[attempt]);
        }
    }
    streamCopyFileNow(incoming, target);
    QFile::remove(incoming);
}

void installAttachmentFileNow(const QString& source, const QString& target, const InstallMoves& moves)
{
    const QString incoming = stageIncomingFile(source, target, moves);
    try {
        moveIncomingIntoPlace(incoming, target, moves);
    } catch (...) {
        QFile::remove(incoming);
        throw;
    }
}

QCoro::Task<> installAttachmentFile(QString source, QString target)
{
    QFuture<void> installing = runOnWorker([source, target] { installAttachmentFileNow(source, target); });
    co_await installing;
}

void recoverIncomingFiles(const QString& photosDir)
{
    const QDir folder(photosDir);
    const QStringList names = folder.entryList({QStringLiteral(".*")}, QDir::Files | QDir::Hidden | QDir::NoSymLinks);
    for (const QString& name : names) {
        const QString path = folder.filePath(name);
        if (name.endsWith(unfinishedSuffix)) {
            QFile::remove(path);
            continue;
        }
        if (!name.endsWith(incomingSuffix))
            continue;
        const QString target = folder.filePath(name.mid(1, name.size() - 1 - incomingSuffix.size()));
        const QFileInfo existing(target);
        try {
            if (!existing.exists() || (existing.isFile() && existing.size() == 0))
                replaceByRename(path, target);
            else
                QFile::remove(path);
        } catch (const FileSystemError&) {
            // Left for the next start.
        }
    }
}

} // namespace services
