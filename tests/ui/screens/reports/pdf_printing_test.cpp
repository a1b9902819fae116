#include "app/ui/screens/reports/pdf_printing.h"

#include "app/ui/shell/modal.h"

#include "support/file_contents.h"
#include "support/pdf_read_back.h"
#include "support/sample_pdf.h"
#include "support/temp_dir.h"
#include "support/ui_gap_watch.h"
#include "support/wait_for.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QPdfDocument>
#include <QPrinter>

#include <gtest/gtest.h>

namespace {

// A PDF's bytes opened as a document, for printPages.
struct LoadedSample {
    explicit LoadedSample(const QByteArray& bytes)
    {
        buffer.setData(bytes);
        buffer.open(QIODevice::ReadOnly);
        document.load(&buffer);
    }
    QBuffer buffer;
    QPdfDocument document;
};

} // namespace

TEST(PdfPrinting, everyPageIsDrawnAtTheDocumentsOwnPageSize)
{
    // Printed to a PDF file, the job can be read back: one printed page per page, each the
    // size the document chose, the first one too, upright or turned, whatever paper the print
    // dialog left chosen on the printer.
    const struct {
        const char* name;
        int pages;
        QSizeF points;
    } cases[] = {{"letter", 3, {612, 792}}, {"letter turned", 2, {792, 612}}, {"small square", 2, {144, 144}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QByteArray bytes = samplePdf(c.pages, c.points);
        LoadedSample sample(bytes);
        QPdfDocument& document = sample.document;
        ASSERT_EQ(document.pageCount(), c.pages);
        TempDir temp;
        QPrinter printer;
        printer.setOutputFormat(QPrinter::PdfFormat);
        // A low resolution keeps the pages' pictures small; any resolution draws the same pages.
        printer.setResolution(96);
        printer.setOutputFileName(temp.path(QStringLiteral("printed.pdf")));
        printer.setFullPage(true);
        printer.setPageSize(QPageSize(QPageSize::Letter));
        printer.setPageOrientation(QPageLayout::Portrait);
        ui::printPages(document, printer);
        QFile printed(temp.path(QStringLiteral("printed.pdf")));
        ASSERT_TRUE(printed.open(QIODevice::ReadOnly));
        const PdfReadBack back(printed.readAll());
        EXPECT_EQ(back.pageCount(), c.pages);
        for (const QSizeF& size : back.pageSizes())
            EXPECT_EQ(size.toSize(), c.points.toSize());
        EXPECT_EQ(back.imageCount(), c.pages);
    }
}

// A printer's own resolution can be 1200 dots per inch, where a page's picture alone takes half a
// gigabyte: pages are drawn at no more than the print resolution, and scaled onto the paper.
TEST(PdfPrinting, pagesAreDrawnAtNoMoreThanThePrintResolution)
{
    const struct {
        int printerDotsPerInch;
        int drawnPixelsPerInch;
    } cases[] = {{1200, ui::kPrintPixelsPerInch}, {ui::kPrintPixelsPerInch, ui::kPrintPixelsPerInch}, {96, 96}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.printerDotsPerInch);
        const QByteArray bytes = samplePdf(1);
        LoadedSample sample(bytes);
        QPdfDocument& document = sample.document;
        TempDir temp;
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setResolution(c.printerDotsPerInch);
        printer.setOutputFileName(temp.path(QStringLiteral("printed.pdf")));
        printer.setFullPage(true);
        ui::printPages(document, printer);
        QFile printed(temp.path(QStringLiteral("printed.pdf")));
        ASSERT_TRUE(printed.open(QIODevice::ReadOnly));
        const PdfReadBack back(printed.readAll());
        ASSERT_EQ(back.pageSizes().size(), 1u);
        EXPECT_EQ(back.pageSizes()[0].toSize(), QSize(612, 792));
        const std::vector<int> drawn = back.imagePixelsPerInch();
        ASSERT_EQ(drawn.size(), 1u);
        EXPECT_NEAR(drawn[0], c.drawnPixelsPerInch, 1);
    }
}

namespace {

std::shared_ptr<QPrinter> pdfPrinter(const QString& file, int dotsPerInch)
{
    auto printer = std::make_shared<QPrinter>(QPrinter::HighResolution);
    printer->setOutputFormat(QPrinter::PdfFormat);
    printer->setOutputFileName(file);
    printer->setResolution(dotsPerInch);
    printer->setFullPage(true);
    printer->setPageSize(QPageSize(QPageSize::Letter));
    return printer;
}

} // namespace

// A page drawn at 600 dots per inch takes seconds; it is drawn on a worker thread.
TEST(PdfPrinting, pagesAreDrawnOnAWorkerWhileTheEventLoopRuns)
{
    TempDir temp;
    const QString file = temp.path(QStringLiteral("printed.pdf"));
    const QString pdf = temp.path(QStringLiteral("report.pdf"));
    file_contents::put(pdf, samplePdf(1));
    UiGapWatch watch;
    await(ui::printOnWorker(nullptr, pdf, pdfPrinter(file, 600)));
    EXPECT_LT(watch.longestOwnMs(), kBlockedEventLoopMs);
    QFile printed(file);
    ASSERT_TRUE(printed.open(QIODevice::ReadOnly));
    EXPECT_EQ(PdfReadBack(printed.readAll()).pageCount(), 1);
}

TEST(PdfPrinting, aCancelHeardBetweenPagesStopsThePrintAndLeavesNoFile)
{
    const QByteArray bytes = samplePdf(2);
    LoadedSample sample(bytes);
    QPdfDocument& document = sample.document;
    TempDir temp;
    const QString file = temp.path(QStringLiteral("printed.pdf"));
    const auto printer = pdfPrinter(file, 72);
    const CancelToken cancel;
    int printed = 0;
    const auto stopAfterTheFirst = [&](const JobProgress& progress) {
        printed = int(progress.done);
        if (progress.done == 1)
            cancel.request();
    };
    EXPECT_THROW(ui::printPages(document, *printer, stopAfterTheFirst, cancel), Cancelled);
    EXPECT_EQ(printed, 1);
    EXPECT_FALSE(QFileInfo::exists(file));
}

// The dialog counts the pages, grouped as every count is ("3 of 1,580 pages"); its Cancel stops
// the print, and so does closing the dialog with Escape where the keyboard is or with a click
// beside it.
TEST(PdfPrinting, theProgressDialogsCancelOrClosingItStopsThePrint)
{
    const struct {
        const char* name;
        void (*close)(QPushButton* cancel);
    } ways[] = {
        {"Cancel", [](QPushButton* cancel) { cancel->click(); }},
        {"Escape", [](QPushButton* cancel) { QTest::keyClick(cancel, Qt::Key_Escape); }},
        {"a click beside it",
         [](QPushButton* cancel) { QTest::mouseClick(ui::ModalPanel::of(cancel), Qt::LeftButton, {}, QPoint(4, 4)); }},
    };
    for (const auto& way : ways) {
        SCOPED_TRACE(way.name);
        QWidget window;
        window.resize(800, 600);
        window.show();
        TempDir temp;
        const QString file = temp.path(QStringLiteral("printed.pdf"));
        const QString pdf = temp.path(QStringLiteral("report.pdf"));
        file_contents::put(pdf, manyPagePdf(1580));
        QCoro::Task<> printing = ui::printOnWorker(&window, pdf, pdfPrinter(file, 300));
        QPushButton* cancel = nullptr;
        ASSERT_TRUE(QTest::qWaitFor(
            [&] { return (cancel = window.findChild<QPushButton*>("print-progress-cancel")) != nullptr; }, 5000));
        const QLabel* count = nullptr;
        EXPECT_TRUE(QTest::qWaitFor(
            [&] {
                count = window.findChild<QLabel*>("print-progress-count");
                return count && count->text().endsWith(QStringLiteral(" of 1,580 pages"));
            },
            20000))
            << (count ? count->text().toStdString() : "no count");
        way.close(cancel);
        EXPECT_THROW(await(std::move(printing)), Cancelled);
        EXPECT_FALSE(QFileInfo::exists(file));
        EXPECT_TRUE(
            QTest::qWaitFor([&] { return window.findChild<QPushButton*>("print-progress-cancel") == nullptr; }, 5000));
    }
}

