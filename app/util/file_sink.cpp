#include "app/util/file_sink.h"

#include "app/util/system_reason.h"

#include <cerrno>

// One of each per platform; each sets errno when it fails.
int openFileForWriting(const QString& path);
qint64 writeToFile(int handle, const char* data, qint64 size);
void closeFile(int handle);

namespace {

// What is gathered before it is written: the PDF writer hands over a few bytes at a time.
constexpr qsizetype gatheredBytes = 1 << 16;

} // namespace

FileSink::FileSink(QString path) : path_(std::move(path)) {}

FileSink::~FileSink()
{
    FileSink::close();
}

bool FileSink::open(OpenMode mode)
{
    if (isOpen() || (mode & ReadOnly) || !(mode & WriteOnly))
        return false;
    handle_ = openFileForWriting(path_);
    if (handle_ < 0) {
        fail(errno);
        return false;
    }
    gathered_.reserve(gatheredBytes);
    return QIODevice::open(WriteOnly | Unbuffered);
}

void FileSink::close()
{
    if (handle_ >= 0) {
        flush();
        closeFile(handle_);
        handle_ = -1;
    }
    QIODevice::close();
}

bool FileSink::flush()
{
    if (handle_ < 0 || failed()) {
        gathered_.clear();
        return false;
    }
    qsizetype written = 0;
    while (written < gathered_.size()) {
        const qint64 step = writeToFile(handle_, gathered_.constData() + written, gathered_.size() - written);
        if (step < 0 && errno == EINTR)
            continue;
        if (step <= 0) {
            // A write that takes nothing has found no room.
            fail(step < 0 ? errno : ENOSPC);
            gathered_.clear();
            return false;
        }
        written += qsizetype(step);
    }
    gathered_.clear();
    return true;
}

void FileSink::fail(int systemError)
{
    systemError_ = systemError;
    setErrorString(systemReasonOf(systemError));
}

qint64 FileSink::readData(char*, qint64)
{
    return -1;
}

qint64 FileSink::writeData(const char* data, qint64 size)
{
    // After a failure nothing more is written: the file is incomplete whatever comes after.
    if (handle_ < 0 || failed())
        return -1;
    gathered_.append(data, qsizetype(size));
    if (gathered_.size() >= gatheredBytes && !flush())
        return -1;
    return size;
}
