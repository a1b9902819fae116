#pragma once

#include <QByteArray>
#include <QString>

namespace reports::estate {

enum class PdfFileKind { notPdf, encrypted, readable };

// "PdfFileKind." followed by the value's name.
QString toString(PdfFileKind kind);

// What a stored file is, from its first 1024 and last 16384 bytes: no PDF header there means
// notPdf, an /Encrypt key near the end means encrypted, anything else readable.
PdfFileKind inspectPdf(const QByteArray& bytes);
// The same from the file's size, its first 1024 bytes and its last 16384 bytes, so a large file
// need not be read whole.
PdfFileKind inspectPdf(qint64 size, const QByteArray& head, const QByteArray& tail);
// The same for a file on disk; a file that cannot be read is notPdf.
PdfFileKind inspectPdfFile(const QString& path);

} // namespace reports::estate
