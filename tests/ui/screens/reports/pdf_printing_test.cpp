#include "app/ui/screens/reports/pdf_printing.h"

#include "support/pdf_read_back.h"
#include "support/sample_pdf.h"
#include "support/temp_dir.h"

#include <QBuffer>
#include <QFile>
#include <QPdfDocument>
#include <QPrinter>

#include <gtest/gtest.h>

TEST(PdfPrinting, everyPageIsDrawnAtTheDocumentsOwnPageSize)
{
    // Printed to a PDF file, the job can be read back: one printed page per page, each the
    // size the document chose.
    const QByteArray bytes = samplePdf(3);
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QPdfDocument document;
    document.load(&buffer);
    ASSERT_EQ(document.pageCount(), 3);
    TempDir temp;
    QPrinter printer;
    printer.setOutputFormat(QPrinter::PdfFormat);
    // A low resolution keeps the pages' pictures small; any resolution draws the same pages.
    printer.setResolution(96);
    printer.setOutputFileName(temp.path(QStringLiteral("printed.pdf")));
    printer.setFullPage(true);
    printer.setPageSize(QPageSize(document.pagePointSize(0), QPageSize::Point));
    ui::printPages(document, printer);
    QFile printed(temp.path(QStringLiteral("printed.pdf")));
    ASSERT_TRUE(printed.open(QIODevice::ReadOnly));
    const PdfReadBack back(printed.readAll());
    EXPECT_EQ(back.pageCount(), 3);
    for (const QSizeF& size : back.pageSizes())
        EXPECT_EQ(size.toSize(), QSize(612, 792));
    EXPECT_EQ(back.imageCount(), 3);
}
