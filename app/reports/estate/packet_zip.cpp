#include "app/reports/estate/packet_zip.h"

#include <QFile>

#include <sys/stat.h>
#include <zip.h>

namespace reports::estate {

namespace {

constexpr zip_uint32_t unixFileMode = S_IFREG | 0644;

[[noreturn]] void fail(zip_t* archive, const char* what)
{
    const std::string detail = archive ? zip_strerror(archive) : "";
    if (archive)
        zip_discard(archive);
    throw ZipWriteError(std::string(what) + (detail.empty() ? "" : ": " + detail));
}

} // namespace

void writeZip(const QString& target, const std::vector<ZipEntry>& entries, const QDateTime& modified)
{
    QFile::remove(target);
    int error = 0;
    zip_t* archive = zip_open(QFile::encodeName(target).constData(), ZIP_CREATE | ZIP_EXCL, &error);
    if (!archive)
        throw ZipWriteError("The packet file could not be created");
    const time_t mtime = time_t(modified.toSecsSinceEpoch());
    for (const ZipEntry& entry : entries) {
        zip_source_t* source = nullptr;
        if (!entry.sourcePath.isEmpty()) {
            source = zip_source_file(archive, QFile::encodeName(entry.sourcePath).constData(), 0, -1);
        } else {
            // The archive keeps the bytes alive itself: libzip copies nothing, so hand it a copy
            // it frees.
            void* copy = malloc(std::size_t(std::max<qsizetype>(entry.bytes.size(), 1)));
            if (!copy)
                fail(archive, "Out of memory");
            memcpy(copy, entry.bytes.constData(), std::size_t(entry.bytes.size()));
            source = zip_source_buffer(archive, copy, zip_uint64_t(entry.bytes.size()), 1);
            if (!source)
                free(copy);
        }
        if (!source)
            fail(archive, "An entry of the packet could not be read");
        const zip_int64_t index = zip_file_add(archive, entry.name.toUtf8().constData(), source, ZIP_FL_ENC_GUESS);
        if (index < 0) {
            zip_source_free(source);
            fail(archive, "An entry could not be added to the packet");
        }
        const auto at = zip_uint64_t(index);
        if (zip_set_file_compression(archive, at, ZIP_CM_DEFLATE, 6) != 0 || zip_file_set_mtime(archive, at, mtime, 0) != 0
            || zip_file_set_external_attributes(archive, at, 0, ZIP_OPSYS_UNIX, unixFileMode << 16) != 0)
            fail(archive, "An entry of the packet could not be described");
    }
    // zip_close writes into a temporary file beside the target and renames it into place.
    if (zip_close(archive) != 0)
        fail(archive, "The packet could not be written");
}

} // namespace reports::estate
