/*
 * Copies a file through a bounded buffer and keeps no partial destination when a step fails. The
 * two synchronous entry points differ only in the flush mode they hand to copyWithFlush, which
 * opens both files, streams the bytes, flushes if asked and closes. The coroutine runs the
 * flushing variant on a worker. The rename is a separate step, for a caller that copies beside a
 * target first and then swaps the result in.
 */
#include "app/services/backup/stream_copy.h"

#include "app/util/file_system_error.h"
#include "app/util/flush_to_disk.h"
#include "app/util/run_on_worker.h"

#include <QCoroFuture>
#include <QFile>

#include <algorithm>
#include <filesystem>

namespace services {

namespace {

constexpr qint64 copyChunkBytes = 1024 * 1024;

// The failure, with the system's reason: "The copy could not be created (Permission denied)."
FileSystemError failure(const char* what, const QFileDevice& file)
{
    return FileSystemError(QStringLiteral("%1 (%2).").arg(QLatin1String(what), file.errorString()).toStdString());
}

void copyStreamed(QFile& in, QFileDevice& out)
{
    // A buffer no larger than the file: copying many small files allocates little.
    const qint64 size = std::clamp<qint64>(in.size(), 1, copyChunkBytes);
    // A 300-byte file gets a 300-byte buffer; a 5 MiB file gets 1 MiB and is read in five full
    // chunks, then a read of 0 ends the loop. The lower bound of 1 keeps the buffer usable for an
    // empty file.
    QByteArray chunk(size, Qt::Uninitialized);
    for (;;) {
        const qint64 read = in.read(chunk.data(), size);
        if (read < 0)
            throw failure("The file could not be read", in);
        if (read == 0)
            return;
        // A short write counts as a failure too, so a full disk cannot pass for a finished copy.
        if (out.write(chunk.constData(), read) != read)
            throw failure("The copy could not be written", out);
    }
}

enum class CopyFlush { now, byCaller };

void copyWithFlush(const QString& source, const QString& destination, CopyFlush flush)
{
    // Declared outside the try block so that the handler can still close it before removing the
    // file.
    QFile out(destination);
    try {
        QFile in(source);
        if (!in.open(QIODevice::ReadOnly))
            throw failure("The file could not be opened", in);
        if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate))
            throw failure("The copy could not be created", out);
        copyStreamed(in, out);
        if (flush == CopyFlush::now && !flushToDisk(out))
            throw failure("The copy could not be flushed to the disk", out);
        out.close();
        // Closing writes out what is still buffered and returns nothing, so a late write failure
        // shows only in error().
        if (out.error() != QFileDevice::NoError)
            throw failure("The copy could not be closed", out);
    } catch (...) {
        out.close();
        QFile::remove(destination);
        throw;
    }
}

} // namespace

void streamCopyFileNow(const QString& source, const QString& destination)
{
    copyWithFlush(source, destination, CopyFlush::now);
}

void streamCopyFileUnflushed(const QString& source, const QString& destination)
{
    copyWithFlush(source, destination, CopyFlush::byCaller);
}

QCoro::Task<> streamCopyFile(QString source, QString destination)
{
    QFuture<void> copying = runOnWorker([source, destination] { streamCopyFileNow(source, destination); });
    co_await copying;
}

void replaceByRename(const QString& from, const QString& to)
{
    std::error_code error;
    // The error_code overload reports failure without throwing, which leaves FileSystemError as
    // the one type raised for a failed rename.
    std::filesystem::rename(from.toStdU16String(), to.toStdU16String(), error);
    if (error)
        throw FileSystemError("The file could not be moved into place.");
}

} // namespace services
