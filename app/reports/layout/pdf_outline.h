#pragma once

#include "app/reports/layout/document.h"

#include <QByteArray>

#include <vector>

namespace reports::layout {

// The PDF with a document outline of the entries in order, each pointing at the top of its
// place on its page; unchanged when there are none. Throws PdfWriteError for bytes that
// are no PDF.
QByteArray addOutline(const QByteArray& pdf, const std::vector<OutlineEntry>& entries);

} // namespace reports::layout
