/*
 * Hands outline entries to the qpdf code as plain C++ types, for a PDF held in memory or copied
 * from file to file. In the file form the qpdf side pushes bytes into a sink; a failed write stops
 * it, and the sink's own error is thrown afterwards.
 */
#include "app/reports/layout/pdf_outline.h"

#include "app/reports/layout/pdf_write_error.h"
#include "app/reports/layout/qpdf_outline.h"
#include "app/util/file_sink.h"

#include <QFile>

namespace reports::layout {

namespace {

// Titles become UTF-8, as the qpdf side expects; page index and top pass unchanged.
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
    // Without entries the bytes come back unparsed.
    if (entries.empty())
        return pdf;
    const std::string written = qpdf::addOutline(pdf.toStdString(), plainEntries(entries));
    return QByteArray(written.data(), qsizetype(written.size()));
}

void addOutlineToFile(const QString& from, const QString& to, const std::vector<OutlineEntry>& entries,
                      const CancelToken& cancel)
{
    FileSink file(to);
    if (!file.open(QIODevice::WriteOnly))
        file.throwIfFailed<PdfWriteError>("The PDF file could not be made");
    // Stops the writing once the file failed; no std::exception, so it passes qpdf's handlers.
    struct WriteFailed {};
    try {
        qpdf::addOutlineWriting(
            QFile::encodeName(from).toStdString(),
            [&file](const unsigned char* data, std::size_t size) {
                // A short count means failure too, so it is compared with the whole size.
                if (file.write(reinterpret_cast<const char*>(data), qint64(size)) != qint64(size))
                    throw WriteFailed{};
            },
            plainEntries(entries), [&cancel] { cancel.throwIfRequested(); });
    } catch (const WriteFailed&) {
        // Not recorded: the file's own failure is thrown below.
    }
    // Reached after a stopped write as well as after a finished one.
    file.throwIfFailed<PdfWriteError>("The PDF file could not be written");
}

} // namespace reports::layout
