/*
 * Makes a throwaway copy of a stored file, each in a folder of its own, and clears such copies
 * away again. The extension is checked first; the folder and the copy are then made on a worker,
 * and the path comes back to the awaiting caller. deleteExternalCopy removes one known copy, while
 * sweepExternalCopies finds leftovers by name and age. The shared folder prefix ties them
 * together: a folder named otherwise would be left behind by both.
 */
#include "app/data/external_copy.h"

#include "app/data/attachment_files.h"
#include "app/util/file_system_error.h"
#include "app/util/run_on_worker.h"

#include <QCoroFuture>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

namespace data {

namespace {

constexpr auto kCopyPermissions = QFile::ReadOwner | QFile::WriteOwner;

void copyPrivately(const QString& from, const QString& to)
{
    QFile source(from);
    if (!source.open(QIODevice::ReadOnly))
        throw FileSystemError(QStringLiteral("Could not read %1: %2").arg(from, source.errorString()).toStdString());
    QFile target(to);
    // NewOnly refuses a file that already exists, and the permissions apply from creation, so the
    // copy is at no moment readable by other users.
    if (!target.open(QIODevice::WriteOnly | QIODevice::NewOnly, kCopyPermissions))
        throw FileSystemError(QStringLiteral("Could not create %1: %2").arg(to, target.errorString()).toStdString());
    while (!source.atEnd()) {
        const QByteArray chunk = source.read(1 << 20);
        if (chunk.isEmpty() && source.error() != QFileDevice::NoError)
            throw FileSystemError(QStringLiteral("Could not read %1").arg(from).toStdString());
        if (target.write(chunk) != chunk.size())
            throw FileSystemError(QStringLiteral("Could not write %1").arg(to).toStdString());
    }
    // Small writes may still sit in the buffer; a full disk can show only here, and the
    // destructor's close would not report it.
    if (!target.flush())
        throw FileSystemError(QStringLiteral("Could not write %1").arg(to).toStdString());
}

} // namespace

QCoro::Task<ExternalCopy> copyForExternalOpen(QString file, QString extension)
{
    const QString dotted = dottedExtension(extension);
    if (!isStorableExtension(dotted))
        throw DocumentStoreException(kNotOpenedSentence);

    // A copy of a large document takes long enough to freeze the window: not on the UI thread.
    QFuture<QString> copying = runOnWorker([file, dotted] {
        QTemporaryDir folder(QDir(QDir::tempPath()).filePath(kExternalCopyPrefix + QStringLiteral("XXXXXX")));
        if (!folder.isValid())
            throw FileSystemError(folder.errorString().toStdString());
        const QString target = folder.filePath(QStringLiteral("document") + dotted);
        copyPrivately(file, target); // a failure leaves nothing: the folder removes itself
        // Only a complete copy outlives this block; from here on, removing the folder is up to
        // deleteExternalCopy or the sweep.
        folder.setAutoRemove(false);
        return target;
    });
    const QString target = co_await copying;
    co_return ExternalCopy{target};
}

QCoro::Task<> deleteExternalCopy(ExternalCopy copy)
{
    const QFileInfo file(copy.file);
    if (file.exists())
        QFile::remove(copy.file);
    const QDir folder = file.dir();
    // The prefix check keeps a path from elsewhere from taking its whole parent folder with it.
    if (folder.exists() && folder.dirName().startsWith(kExternalCopyPrefix))
        QDir(folder).removeRecursively();
    co_return;
}

int sweepExternalCopies(const Clock& clock, qint64 maxAgeSeconds, const QString& temporaryFolder)
{
    const QDir temporary(temporaryFolder.isEmpty() ? QDir::tempPath() : temporaryFolder);
    // At 12:00 with 3600 seconds the cutoff is 11:00: a folder last changed at 10:59 goes, one
    // changed at exactly 11:00 stays.
    const QDateTime cutoff = clock().addSecs(-maxAgeSeconds);
    int removed = 0;
    const QFileInfoList folders = temporary.entryInfoList({kExternalCopyPrefix + u'*'},
                                                          QDir::Dirs | QDir::NoDotAndDotDot | QDir::NoSymLinks);
    for (const QFileInfo& folder : folders) {
        if (folder.lastModified() < cutoff && QDir(folder.absoluteFilePath()).removeRecursively())
            ++removed;
    }
    return removed;
}

} // namespace data
