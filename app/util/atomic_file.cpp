/*
 * Saves bytes through a QSaveFile made by the given factory and moves files with std::filesystem;
 * failures that either reports are thrown as FileSystemError with the reason in the text.
 */
#include "app/util/atomic_file.h"

#include "app/util/file_system_error.h"
#include "app/util/system_reason.h"

#include <QDir>

#include <filesystem>

namespace {

[[noreturn]] void failWrite(const QString& path, const QString& reason)
{
    throw FileSystemError(
        QStringLiteral("Could not write %1: %2").arg(QDir::toNativeSeparators(path), reason).toStdString());
}

} // namespace

SaveFileFactory standardSaveFile()
{
    return [](const QString& path) { return std::make_unique<QSaveFile>(path); };
}

void writeFileAtomically(const QString& path, const QByteArray& bytes, const SaveFileFactory& open)
{
    std::unique_ptr<QSaveFile> file = open(path);
    if (!file->open(QIODevice::WriteOnly))
        failWrite(path, file->errorString());
    // A short write counts as a failure, like the -1 of an error.
    if (file->write(bytes) != bytes.size()) {
        // Taken before cancelling, so that it is the failed write's own reason.
        const QString reason = file->errorString();
        file->cancelWriting();
        failWrite(path, reason);
    }
    if (!file->commit())
        failWrite(path, file->errorString());
}

void replaceByRename(const QString& from, const QString& to)
{
    // With an error_code, rename reports a failure here instead of throwing its own
    // filesystem_error.
    std::error_code error;
    std::filesystem::rename(from.toStdU16String(), to.toStdU16String(), error);
    if (error)
        throw FileSystemError(withReason("The file could not be moved into place", QString::fromStdString(error.message())));
}
