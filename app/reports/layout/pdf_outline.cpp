#include "app/reports/layout/pdf_outline.h"

#include "app/reports/layout/qpdf_outline.h"

#include <QFile>

namespace reports::layout {

namespace {

std::vector<qpdf::Entry> plainEntries(const std::vector<OutlineEntry>& entries)
{
    std::vector<qpdf::Entry> plain;
    plain.reserve(entries.size());
    for (const OutlineEntry& entry : entries)
        plain.push_back({entry.title.toStdString(), entry.pageIndex, entry.top});
    return plain;
}

} // namespace

QByteArray addOutline(const QByteArray& pdf, const std::vector<OutlineEntry>& entries)
{
    if (entries.empty())
        return pdf;
    const std::string written = qpdf::addOutline(pdf.toStdString(), plainEntries(entries));
    return QByteArray(written.data(), qsizetype(written.size()));
}

void addOutlineToFile(const QString& from, const QString& to, const std::vector<OutlineEntry>& entries,
                      const CancelToken& cancel)
{
    qpdf::addOutlineToFile(QFile::encodeName(from).toStdString(), QFile::encodeName(to).toStdString(),
                           plainEntries(entries), [&cancel] { cancel.throwIfRequested(); });
}

} // namespace reports::layout
