#include "app/util/stream_copy.h"

#include "app/util/file_system_error.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace {

constexpr qint64 chunkSize = 1 << 20;

[[noreturn]] void failCopy(const QString& path, const QString& reason)
{
    throw FileSystemError(
        QStringLiteral("Could not copy to %1: %2").arg(QDir::toNativeSeparators(path), reason).toStdString());
}

} // namespace

void streamCopyFile(const QString& source, const QString& target, const SaveFileFactory& open)
{
    const QFileInfo from(source);
    const QFileInfo to(target);
    if (to.exists() && from.canonicalFilePath() == to.canonicalFilePath())
        return;
    QFile input(source);
    if (!input.open(QIODevice::ReadOnly))
        failCopy(target, input.errorString());
    std::unique_ptr<QSaveFile> output = open(target);
    if (!output->open(QIODevice::WriteOnly))
        failCopy(target, output->errorString());
    QByteArray chunk;
    while (!input.atEnd()) {
        chunk = input.read(chunkSize);
        if (chunk.isEmpty() && input.error() != QFile::NoError) {
            output->cancelWriting();
            failCopy(target, input.errorString());
        }
        if (output->write(chunk) != chunk.size()) {
            const QString reason = output->errorString();
            output->cancelWriting();
            failCopy(target, reason);
        }
    }
    if (!output->commit())
        failCopy(target, output->errorString());
}
