/*
 * Writes a list of entries, each a file or a block of bytes, into one ZIP file through libzip.
 * Adding an entry only registers its source; the content is read and compressed in zip_close, so
 * source files must stay in place until then. During that call libzip calls back into
 * ProgressWatch, which translates progress and passes on the cancel. Failures go through the two
 * fail functions, which release what libzip holds before they throw.
 */
#include "app/reports/estate/packet_zip.h"

#include "app/util/disk_full.h"
#include "app/util/system_reason.h"

#include <QFile>
#include <QFileInfo>

#include <sys/stat.h>
#include <zip.h>

#include <cmath>

namespace reports::estate {

int systemErrorOf(const zip_error_t* error)
{
    return error && zip_error_system_type(error) == ZIP_ET_SYS ? zip_error_code_system(error) : 0;
}

namespace {

// A regular file with rw-r--r--. writeZip shifts it left by 16 because ZIP keeps the Unix mode in
// the upper half of the external attributes.
constexpr zip_uint32_t unixFileMode = S_IFREG | 0644;

// Throws the failure with libzip's reason, which names the system's when there was one.
[[noreturn]] void fail(zip_error_t* error, const char* what)
{
    // Without a libzip error, as when malloc fails, the reason is left empty instead of reading
    // "No error".
    const bool given = zip_error_code_zip(error) != ZIP_ER_OK;
    const std::string cause = withReason(what, given ? QString::fromUtf8(zip_error_strerror(error)) : QString());
    const int systemError = systemErrorOf(error);
    // The text and the system code were taken first, since the text from zip_error_strerror
    // belongs to the error and goes with it.
    zip_error_fini(error);
    throwIfDiskFull(systemError, cause);
    throw ZipWriteError(cause);
}

[[noreturn]] void fail(zip_t* archive, const char* what)
{
    // The codes are copied because zip_discard frees the archive together with its own error.
    // Discarding also drops the entries added so far without writing them.
    zip_error_t error;
    zip_error_init(&error);
    zip_error_set(&error, zip_error_code_zip(zip_get_error(archive)), zip_error_code_system(zip_get_error(archive)));
    zip_discard(archive);
    fail(&error, what);
}

// Turns libzip's share of the archive written (each entry an equal share, whatever its size)
// into entries and bytes written, and hands them on when they moved by a thousandth at least.
class ProgressWatch {
public:
    // Keeps references to the callback and the token, so both must outlive the watch. The sizes
    // are taken once, in entry order, which is the order report relies on.
    ProgressWatch(const std::vector<ZipEntry>& entries, const ProgressCallback& progress, const CancelToken& cancel)
        : progress_(progress), cancel_(cancel)
    {
        for (const ZipEntry& entry : entries) {
            const qint64 size = entry.sourcePath.isEmpty() ? entry.bytes.size() : QFileInfo(entry.sourcePath).size();
            sizes_.push_back(size);
            total_ += size;
        }
    }

    void registerWith(zip_t* archive)
    {
        // libzip keeps the pointer to this watch, so the watch must stay alive and unmoved until
        // the archive is closed or discarded.
        zip_register_cancel_callback_with_state(archive, &ProgressWatch::cancelled, nullptr, this);
        if (progress_) {
            report(0.0);
            zip_register_progress_callback_with_state(archive, 0.0, &ProgressWatch::advanced, nullptr, this);
        }
    }

    void finished() const
    {
        // Needed for the last step, because report counts at most one entry fewer than there are.
        if (progress_)
            progress_(JobProgress{qint64(sizes_.size()), qint64(sizes_.size()), total_, total_});
    }

private:
    static int cancelled(zip_t*, void* watch) { return static_cast<ProgressWatch*>(watch)->cancel_.isRequested() ? 1 : 0; }
    static void advanced(zip_t*, double share, void* watch) { static_cast<ProgressWatch*>(watch)->report(share); }

    void report(double share)
    {
        const auto count = qint64(sizes_.size());
        if (count == 0)
            return;
        // With sizes 100, 200, 300 and 400, a share of 0.625 gives position 2.5: entries 0 and 1
        // are done, 300 bytes, and half of entry 2 adds 150, so 2 entries and 450 bytes are
        // reported.
        const double position = std::clamp(share, 0.0, 1.0) * double(count);
        // A share of 1.0 gives a position equal to count, one past the last index; the cap turns
        // it into the last entry with all its bytes.
        const qint64 entry = std::min(count - 1, qint64(std::floor(position)));
        qint64 bytes = 0;
        for (qint64 i = 0; i < entry; ++i)
            bytes += sizes_[std::size_t(i)];
        bytes += qint64((position - double(entry)) * double(sizes_[std::size_t(entry)]));
        // With a total of 1,000,000 bytes, a move of 999 is held back and one of 1000 is reported.
        // The first report and a change of entry pass whatever the bytes.
        if (reported_ >= 0 && (bytes - reported_) * 1000 < total_ && entry == reportedEntry_)
            return;
        reported_ = bytes;
        reportedEntry_ = entry;
        progress_(JobProgress{entry, count, bytes, total_});
    }

    const ProgressCallback& progress_;
    const CancelToken& cancel_;
    std::vector<qint64> sizes_;
    qint64 total_ = 0;
    qint64 reported_ = -1;
    qint64 reportedEntry_ = -1;
};

} // namespace

void writeZip(const QString& target, const std::vector<ZipEntry>& entries, const QDateTime& modified,
              const ProgressCallback& progress, const CancelToken& cancel)
{
    // ZIP_EXCL makes zip_open refuse an existing file, so an earlier packet at target has to go
    // first.
    QFile::remove(target);
    ProgressWatch watch(entries, progress, cancel);
    int opening = 0;
    zip_t* archive = zip_open(QFile::encodeName(target).constData(), ZIP_CREATE | ZIP_EXCL, &opening);
    if (!archive) {
        zip_error_t error;
        zip_error_init_with_code(&error, opening);
        fail(&error, "The packet file could not be created");
    }
    const time_t mtime = time_t(modified.toSecsSinceEpoch());
    for (const ZipEntry& entry : entries) {
        zip_source_t* source = nullptr;
        if (!entry.sourcePath.isEmpty()) {
            source = zip_source_file(archive, QFile::encodeName(entry.sourcePath).constData(), 0, -1);
        } else {
            // The archive keeps the bytes alive itself: libzip copies nothing, so hand it a copy
            // it frees.
            void* copy = malloc(std::size_t(std::max<qsizetype>(entry.bytes.size(), 1)));
            // The size is at least 1 because malloc(0) may return null, which would look like a
            // lack of memory for an empty entry.
            if (!copy)
                fail(archive, "Out of memory");
            memcpy(copy, entry.bytes.constData(), std::size_t(entry.bytes.size()));
            // The last argument hands the copy to libzip, which frees it with the source. If no
            // source was made, the copy is still owned here.
            source = zip_source_buffer(archive, copy, zip_uint64_t(entry.bytes.size()), 1);
            if (!source)
                free(copy);
        }
        if (!source)
            fail(archive, "An entry of the packet could not be read");
        // On success the archive owns the source; on failure it remains the caller's and must be
        // freed. A name already in the archive is such a failure, as overwriting is not asked for.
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
    watch.registerWith(archive);
    // zip_close writes into a temporary file beside the target and renames it into place; a
    // cancel heard meanwhile makes it fail and remove that file.
    if (zip_close(archive) != 0) {
        // A failed zip_close leaves the archive open, so it must be discarded here too. The cancel
        // is checked first so that it surfaces as Cancelled, not as a write error.
        if (cancel.isRequested()) {
            zip_discard(archive);
            QFile::remove(target);
            throw Cancelled();
        }
        fail(archive, "The packet could not be written");
    }
    watch.finished();
}

} // namespace reports::estate
