#include "app/reports/layout/pdf_outline.h"

#include "app/reports/layout/qpdf_outline.h"

namespace reports::layout {

QByteArray addOutline(const QByteArray& pdf, const std::vector<OutlineEntry>& entries)
{
    if (entries.empty())
        return pdf;
    std::vector<qpdf::Entry> plain;
    plain.reserve(entries.size());
    for (const OutlineEntry& entry : entries)
        plain.push_back({entry.title.toStdString(), entry.pageIndex, entry.top});
    const std::string written = qpdf::addOutline(pdf.toStdString(), plain);
    return QByteArray(written.data(), qsizetype(written.size()));
}

} // namespace reports::layout
