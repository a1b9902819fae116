#pragma once

#include "app/reports/layout/document.h"

#include <QByteArray>
#include <QString>

#include <vector>

namespace reports::layout {

// The PDF with a document outline of the entries in order, each pointing at the top of its
// place on its page; unchanged when there are none. Throws PdfWriteError for bytes that
// are no PDF.
QByteArray addOutline(const QByteArray& pdf, const std::vector<OutlineEntry>& entries);

// The PDF file at from copied to a new file at to with the outline, read and written a piece at
// a time. Throws DiskFullError when the disk is full, PdfWriteError for a file that is no PDF or
// cannot be written otherwise, and Cancelled when the cancel is heard while writing.
void addOutlineToFile(const QString& from, const QString& to, const std::vector<OutlineEntry>& entries,
                      const CancelToken& cancel);

} // namespace reports::layout
