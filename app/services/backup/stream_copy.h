#pragma once

#include <QCoroTask>
#include <QString>

namespace services {

// Copies the source's content into the destination (created, or emptied when it exists) in
// chunks, then flushes it to the disk. On any failure the destination is removed and
// FileSystemError thrown. Runs on the calling thread.
void streamCopyFileNow(const QString& source, const QString& destination);
// The same without the flush, for a batch of copies that the caller puts on the disk together
// (flushFolderToDisk).
void streamCopyFileUnflushed(const QString& source, const QString& destination);
// The same on a worker thread.
QCoro::Task<> streamCopyFile(QString source, QString destination);

// Renames the file over the target in one step, replacing a file there. Throws FileSystemError.
void replaceByRename(const QString& from, const QString& to);

} // namespace services
