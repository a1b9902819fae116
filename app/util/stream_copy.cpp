/*
 * Copies a file through one chunk loop, copyChunks, that serves two kinds of output.
 * copyFileReplacing writes to a QSaveFile and changes the target only at commit(); copyFileInPlace
 * writes straight to the destination and has to remove it on failure. Each failed step throws
 * through fail, and the catch blocks clean up before passing the exception on.
 */
#include "app/util/stream_copy.h"

#include "app/util/file_system_error.h"
#include "app/util/flush_to_disk.h"
#include "app/util/system_reason.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <algorithm>

namespace {

constexpr qint64 chunkBytes = 1 << 20;

// The failure, with the system's reason: "The copy could not be created (Permission denied)".
[[noreturn]] void fail(const char* what, const QFileDevice& file)
{
    throw FileSystemError(withReason(what, file.errorString()));
}

void copyChunks(QFile& in, QFileDevice& out)
{
    // A buffer no larger than the file: copying many small files allocates little.
    const qint64 size = std::clamp<qint64>(in.size(), 1, chunkBytes);
    QByteArray chunk(size, Qt::Uninitialized);
    for (;;) {
        const qint64 read = in.read(chunk.data(), size);
        if (read < 0)
            fail("The file could not be read", in);
        // Zero bytes means the end of the file; an empty source gets here on the first pass, with
        // its one-byte buffer unused.
        if (read == 0)
            return;
        if (out.write(chunk.constData(), read) != read)
            fail("The copy could not be written", out);
    }
}

void openSource(QFile& in)
{
    if (!in.open(QIODevice::ReadOnly))
        fail("The file could not be opened", in);
}

} // namespace

void copyFileReplacing(const QString& source, const QString& target, const SaveFileFactory& open)
{
    const QFileInfo from(source);
    const QFileInfo to(target);
    // A missing file has an empty canonical path, so without exists() a missing source and a
    // missing target would look like the same file and the call would return without an error.
    if (to.exists() && from.canonicalFilePath() == to.canonicalFilePath())
        return;
    QFile in(source);
    openSource(in);
    std::unique_ptr<QSaveFile> out = open(target);
    if (!out->open(QIODevice::WriteOnly))
        fail("The copy could not be created", *out);
    try {
        copyChunks(in, *out);
    } catch (...) {
        out->cancelWriting();
        throw;
    }
    if (!out->commit())
        fail("The copy could not be put in place", *out);
}

void copyFileInPlace(const QString& source, const QString& destination, CopyFlush flush)
{
    // Declared outside the try so that the catch block can close it before removing the file;
    // Windows does not remove a file that is still open this way.
    QFile out(destination);
    try {
        QFile in(source);
        openSource(in);
        if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate))
            fail("The copy could not be created", out);
        copyChunks(in, out);
        if (flush == CopyFlush::now && !flushToDisk(out))
            fail("The copy could not be flushed to the disk", out);
        out.close();
        // close() writes out what is still buffered and returns nothing, so a late write failure
        // shows only in error().
        if (out.error() != QFileDevice::NoError)
            fail("The copy could not be closed", out);
    } catch (...) {
        out.close();
        QFile::remove(destination);
        throw;
    }
}
