#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>

#include <stdexcept>
#include <vector>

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

// Writes the entries in order into a new ZIP file at target, each compressed with deflate, with
// the modification time and the Unix mode rw-r--r--. The archive is written beside the target
// and renamed into place only when complete; on failure nothing is left at target. Throws
// ZipWriteError.
void writeZip(const QString& target, const std::vector<ZipEntry>& entries, const QDateTime& modified);

} // namespace reports::estate
