#include "app/services/backup/stream_copy.h"

#include "app/util/file_system_error.h"
#include "app/util/flush_to_disk.h"
#include "app/util/run_on_worker.h"

#include <QCoroFuture>
#include <QFile>

#include <filesystem>

namespace services {

namespace {

constexpr qint64 chunkBytes = 1024 * 1024;

void copyContent(QFile& in, QFileDevice& out)
{
    QByteArray chunk(chunkBytes, Qt::Uninitialized);
    for (;;) {
        const qint64 read = in.read(chunk.data(), chunkBytes);
        if (read < 0)
            throw FileSystemError("The file could not be read.");
        if (read == 0)
            return;
        if (out.write(chunk.constData(), read) != read)
            throw FileSystemError("The copy could not be written.");
    }
}

} // namespace

void streamCopyFileNow(const QString& source, const QString& destination)
{
    QFile out(destination);
    try {
        QFile in(source);
        if (!in.open(QIODevice::ReadOnly))
            throw FileSystemError("The file could not be opened.");
        if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate))
            throw FileSystemError("The copy could not be created.");
        copyContent(in, out);
        if (!flushToDisk(out))
            throw FileSystemError("The copy could not be flushed to the disk.");
        out.close();
        if (out.error() != QFileDevice::NoError)
            throw FileSystemError("The copy could not be closed.");
    } catch (...) {
        out.close();
        QFile::remove(destination);
        throw;
    }
}

QCoro::Task<> streamCopyFile(QString source, QString destination)
{
    QFuture<void> copying = runOnWorker([source, destination] { streamCopyFileNow(source, destination); });
    co_await copying;
}

void replaceByRename(const QString& from, const QString& to)
{
    std::error_code error;
    std::filesystem::rename(from.toStdU16String(), to.toStdU16String(), error);
    if (error)
        throw FileSystemError("The file could not be moved into place.");
}

} // namespace services
