/*
 * Reads picked files through the path in their address. The public methods resolve the path first
 * and hand a copy to a coroutine, which therefore does not depend on the PlatformFile staying
 * alive.
 */
#include "app/file_dialogs/platform_file.h"

#include "app/util/errors.h"
#include "app/util/file_system_error.h"
#include "app/util/read_file.h"
#include "app/util/run_on_worker.h"

#include <QCoroFuture>
#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace file_dialogs {

namespace {

constexpr qint64 chunkSize = 64 * 1024;

QCoro::Task<QByteArray> readBytes(QString path)
{
    QFuture<QByteArray> reading = runOnWorker([path] { return readWholeFile(path); });
    co_return co_await reading;
}

// Nothing is opened until the iteration starts, so a failure to open shows up there. A file of
// 150,000 bytes comes as 65,536, 65,536 and 18,928 bytes.
QCoro::Generator<QByteArray> chunksOf(QString path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        failRead(path, file.errorString());
    while (true) {
        QByteArray chunk = file.read(chunkSize);
        // Checked before the empty chunk, because a failed read is empty too and would pass for
        // the end of the file.
        if (file.error() != QFileDevice::NoError)
            failRead(path, file.errorString());
        if (chunk.isEmpty())
            co_return;
        co_yield chunk;
    }
}

QCoro::Task<std::optional<qint64>> sizeOf(QString path)
{
    const QFileInfo info(path);
    if (!info.exists() || !info.isFile())
        co_return std::nullopt;
    co_return info.size();
}

} // namespace

std::optional<QString> PlatformFile::path() const
{
    const QUrl address = uri();
    if (!address.isLocalFile())
        return std::nullopt;
    return address.toLocalFile();
}

QString PlatformFile::requirePath() const
{
    const std::optional<QString> local = path();
    if (!local)
        throw StateError("The picked file has no file-system path");
    return *local;
}

QCoro::Task<QByteArray> PlatformFile::readAsBytes() const
{
    // Not a coroutine, so a missing path throws StateError at the call itself, before there is a
    // task.
    return readBytes(requirePath());
}

QCoro::Generator<QByteArray> PlatformFile::readAsByteStream() const
{
    return chunksOf(requirePath());
}

QCoro::Task<std::optional<qint64>> PlatformFile::length() const
{
    const std::optional<QString> local = path();
    // The lambda supplies a finished task, as this function is no coroutine; it captures nothing
    // that could outlive the call.
    if (!local)
        return []() -> QCoro::Task<std::optional<qint64>> { co_return std::nullopt; }();
    return sizeOf(*local);
}

} // namespace file_dialogs
