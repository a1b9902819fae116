#pragma once

#include "app/util/cancel_token.h"
#include "app/util/job_progress.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>

#include <functional>
#include <stdexcept>
#include <vector>

struct zip_error;

namespace reports::estate {

// One entry of the packet: its name and where its content comes from, a file or bytes.
struct ZipEntry {
    QString name;
    QString sourcePath; // read while the archive is written
    QByteArray bytes;   // used when sourcePath is empty
};

class ZipWriteError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The errno value libzip kept with its error, 0 when the error is none of the system's.
int systemErrorOf(const zip_error* error);

// Writes the entries in order into a new ZIP file at target, each compressed with deflate, with
// the modification time and the Unix mode rw-r--r--. The archive is written beside the target
// and renamed into place only when complete; on failure or cancel nothing is left at target.
// Reports the entries written of all and their bytes (before compression) written of all, at
// most about a thousand times; hears the cancel between chunks of an entry.
// Throws DiskFullError when the disk is full, ZipWriteError when it fails otherwise, or Cancelled.
void writeZip(const QString& target, const std::vector<ZipEntry>& entries, const QDateTime& modified,
              const ProgressCallback& progress = {}, const CancelToken& cancel = {});

} // namespace reports::estate
