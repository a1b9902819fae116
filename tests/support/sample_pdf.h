#pragma once
// A small real PDF of the given number of pages, each saying "Sample page N": Letter pages, or
// pages of the given size in points with narrow margins.

#include "app/reports/layout/boxes.h"
#include "app/reports/layout/document.h"
#include "app/reports/layout/text.h"
#include "support/wait_for.h"

#include <QBuffer>
#include <QPainter>
#include <QPdfWriter>
#include <QSizeF>

#include <optional>
#include <vector>

inline QByteArray samplePdf(int pages = 2, const std::optional<QSizeF>& pagePoints = std::nullopt)
{
    using namespace reports::layout;
    Document document{QStringLiteral("Sample"), QStringLiteral("Tests"), {}};
    for (int i = 1; i <= pages; ++i) {
        Section section;
        if (pagePoints) {
            section.pageSize = QPageSize(*pagePoints, QPageSize::Point);
            section.margins = QMarginsF(6, 6, 6, 6);
        }
        section.body = {text(QStringLiteral("Sample page %1").arg(i), TextStyle{14, true})};
        document.sections.push_back(std::move(section));
    }
    return writePdf(document, *await(PdfFonts::load())).bytes;
}

// A real PDF of the given number of pages, each of the given size in inches, holding a few lines
// and boxes: large pages make drawing them at a printer's or screen's resolution slow.
inline QByteArray largePagePdf(int pages, QSizeF inches)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QPdfWriter writer(&buffer);
    writer.setPageSize(QPageSize(inches, QPageSize::Inch));
    writer.setPageMargins(QMarginsF());
    writer.setResolution(72);
    QPainter painter(&writer);
    for (int page = 0; page < pages; ++page) {
        if (page > 0)
            writer.newPage();
        const QRectF area(0, 0, inches.width() * 72, inches.height() * 72);
        for (int i = 0; i < 40; ++i) {
            painter.setPen(QPen(QColor::fromHsv((i * 37) % 360, 200, 200), 3));
            painter.drawEllipse(area.adjusted(i * 9, i * 7, -i * 11, -i * 5));
        }
        painter.setFont(QFont(QStringLiteral("Liberation Sans"), 48));
        painter.drawText(area, Qt::AlignCenter, QStringLiteral("Large page %1").arg(page + 1));
    }
    painter.end();
    return bytes;
}

// A PDF of many Letter pages, each holding only its number: made in a moment for thousands. Its
// objects are written out directly (a writer that draws compresses every page through buffers of a
// megabyte, which under the address sanitizer costs tens of seconds for a few thousand pages).
inline QByteArray manyPagePdf(int pages)
{
    QByteArray bytes = "%PDF-1.4\n";
    std::vector<qsizetype> offsets;
    const auto object = [&](const QByteArray& body) {
        offsets.push_back(bytes.size());
        bytes += QByteArray::number(qsizetype(offsets.size())) + " 0 obj\n" + body + "\nendobj\n";
    };
    // 1: the catalog, 2: the page tree, 3: the font; then each page and its contents.
    const auto pageObject = [](int page) { return 4 + 2 * page; };
    QByteArray kids;
    for (int page = 0; page < pages; ++page)
        kids += QByteArray::number(pageObject(page)) + " 0 R ";
    object("<< /Type /Catalog /Pages 2 0 R >>");
    object("<< /Type /Pages /Kids [" + kids + "] /Count " + QByteArray::number(pages) + " >>");
    object("<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>");
    for (int page = 0; page < pages; ++page) {
        object("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Resources << /Font << /F1 3 0 R >> >> /Contents " +
               QByteArray::number(pageObject(page) + 1) + " 0 R >>");
        const QByteArray contents = "BT /F1 12 Tf 72 708 Td (" + QByteArray::number(page + 1) + ") Tj ET";
        object("<< /Length " + QByteArray::number(contents.size()) + " >>\nstream\n" + contents + "\nendstream");
    }
    const qsizetype table = bytes.size();
    bytes += "xref\n0 " + QByteArray::number(qsizetype(offsets.size()) + 1) + "\n0000000000 65535 f \n";
    for (const qsizetype offset : offsets)
        bytes += QByteArray::number(offset).rightJustified(10, '0') + " 00000 n \n";
    bytes += "trailer\n<< /Size " + QByteArray::number(qsizetype(offsets.size()) + 1) + " /Root 1 0 R >>\nstartxref\n" +
             QByteArray::number(table) + "\n%%EOF\n";
    return bytes;
}
