#include "app/ui/screens/reports/pdf_printing.h"

#include "app/platform/dialogs_while_locked.h"
#include "app/platform/window_modal_dialog.h"
#include "app/ui/widgets/job_progress_dialog.h"
#include "app/util/run_on_worker.h"
#include "app/util/stream_copy.h"
#include "app/util/value_format.h"

#include <QCoroFuture>
#include <QFile>
#include <QImage>
#include <QPageLayout>
#include <QPainter>
#include <QPdfDocument>
#include <QPointer>
#include <QPrintDialog>
#include <QPrinter>

#include <algorithm>
#include <memory>

namespace ui {

namespace {

// A PDF read from its file, for the thread that made it.
class LoadedPdf {
public:
    explicit LoadedPdf(const QString& path)
    {
        document_.load(path);
        if (document_.status() != QPdfDocument::Status::Ready || document_.pageCount() == 0)
            throw PrintError("The document could not be read for printing");
    }
    QPdfDocument& document() { return document_; }

private:
    QPdfDocument document_;
};

// Stops a print job that was cancelled between pages: aborted where the engine allows it, else
// ended, and a PDF file written so far removed.
[[noreturn]] void stopPrinting(QPainter& painter, QPrinter& printer)
{
    if (!printer.abort()) {
        painter.end();
        if (printer.outputFormat() == QPrinter::PdfFormat && !printer.outputFileName().isEmpty())
            QFile::remove(printer.outputFileName());
    }
    throw Cancelled();
}

// Makes the printer's next page the size of the document's page, turned when it is wider than
// high, without margins.
void usePageSize(QPrinter& printer, QSizeF points)
{
    const bool wide = points.width() > points.height();
    const QPageSize size(wide ? points.transposed() : points, QPageSize::Point);
    printer.setPageLayout(QPageLayout(size, wide ? QPageLayout::Landscape : QPageLayout::Portrait, QMarginsF()));
}

// "3 of 40 pages".
QString describePrinted(const JobProgress& printed)
{
    return QStringLiteral("%1 of %2 pages").arg(formatInt(printed.done), formatInt(printed.total));
}

} // namespace

void printPages(QPdfDocument& document, QPrinter& printer, const ProgressCallback& progress, const CancelToken& cancel)
{
    // Whatever paper the print dialog left chosen, the first page too is the document's size.
    usePageSize(printer, document.pagePointSize(0));
    QPainter painter;
    if (!painter.begin(&printer))
        throw PrintError("The printer could not start");
    const double dotsPerPoint = printer.resolution() / 72.0;
    const double pixelsPerPoint = std::min(printer.resolution(), kPrintPixelsPerInch) / 72.0;
    const int pages = document.pageCount();
    if (progress)
        progress(JobProgress{0, pages, 0, 0});
    for (int page = 0; page < pages; ++page) {
        if (cancel.isRequested())
            stopPrinting(painter, printer);
        const QSizeF points = document.pagePointSize(page);
        if (page > 0) {
            usePageSize(printer, points);
            if (!printer.newPage())
                throw PrintError("The printer refused a page");
        }
        const QSize dots = (points * dotsPerPoint).toSize();
        const QImage image = document.render(page, (points * pixelsPerPoint).toSize());
        if (image.isNull())
            throw PrintError("A page of the document could not be drawn");
        painter.drawImage(QRect(QPoint(0, 0), dots), image);
        if (progress)
            progress(JobProgress{page + 1, pages, 0, 0});
    }
    if (!painter.end())
        throw PrintError("The printer could not finish");
}

QCoro::Task<> printPdf(QWidget* parent, reports::PdfFile file, QString jobName)
{
    const QPointer<QWidget> page = parent;
    // The dialog belongs to the window, not the page, and is modal to it: the page stays until it
    // has closed.
    QPointer<QWidget> window = parent ? parent->window() : nullptr;
    // Reading the document walks its pages: for thousands of them a while.
    QFuture<QSizeF> reading = runOnWorker([path = file.path] { return LoadedPdf(path).document().pagePointSize(0); });
    const QSizeF first = co_await reading;
    if (page)
        window = page->window();
    auto printer = std::make_shared<QPrinter>(QPrinter::HighResolution);
    printer->setDocName(jobName);
    printer->setFullPage(true);
    usePageSize(*printer, first);
    auto* dialog = new QPrintDialog(printer.get(), window);
    dialog->setWindowTitle(QStringLiteral("Print"));
    dialog->setOption(QAbstractPrintDialog::PrintPageRange, false);
    QCoro::Task<int> asking = platform::showWindowModal(dialog);
    const int result = co_await std::move(asking);
    // An answer that came while the program was locked counts as cancelled: nothing is printed.
    if (result != QDialog::Accepted || platform::dialogs_while_locked::answerRefused())
        co_return;
    QWidget* context = page ? page.data() : window.data();
    QCoro::Task<> printing = printChosen(context, std::move(file), std::move(printer), std::move(jobName));
    co_await std::move(printing);
}

QCoro::Task<> printChosen(QWidget* context, reports::PdfFile file, std::shared_ptr<QPrinter> printer, QString jobName,
                          PdfJobSubmitter submit)
{
    if (printer->outputFormat() == QPrinter::PdfFormat) {
        const QString target = printer->outputFileName();
        if (target.isEmpty())
            throw PrintError("No file was chosen to print to");
        // A file chosen to replace stays whole until the copy is.
        QFuture<void> copying = runOnWorker([file, target] { copyFileReplacing(file.path, target); });
        co_await copying;
        co_return;
    }
    if (platform::printSystemTakesPdf()) {
        // The print system reads the whole file before it answers; the file is kept until then.
        QFuture<void> handing = runOnWorker([file, job = platform::pdfPrintJobFor(*printer, file.path, jobName),
                                             submit = std::move(submit)] { submit(job); });
        co_await handing;
        co_return;
    }
    QCoro::Task<> printing = printOnWorker(context, file.path, std::move(printer));
    co_await std::move(printing);
}

QCoro::Task<> printOnWorker(QWidget* context, QString path, std::shared_ptr<QPrinter> printer, CancelToken cancel)
{
    std::optional<JobProgressDialog> progress;
    ProgressRelay relay;
    if (context) {
        progress.emplace(context, QStringLiteral("Printing"), QStringLiteral("print-progress"), cancel);
        relay = progress->relay(describePrinted);
    }
    // From here the printer belongs to the worker until the job ends.
    QFuture<void> printing = runOnWorker([path, printer, relay, cancel] {
        LoadedPdf pdf(path);
        printPages(pdf.document(), *printer, relay, cancel);
    });
    co_await printing;
}

} // namespace ui
