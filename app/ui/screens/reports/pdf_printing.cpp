#include "app/ui/screens/reports/pdf_printing.h"

#include <QBuffer>
#include <QCoroSignal>
#include <QImage>
#include <QPainter>
#include <QPdfDocument>
#include <QPointer>
#include <QPrintDialog>
#include <QPrinter>

#include <memory>

namespace ui {

void printPages(QPdfDocument& document, QPrinter& printer)
{
    QPainter painter;
    if (!painter.begin(&printer))
        throw PrintError("The printer could not start");
    const double dotsPerPoint = printer.resolution() / 72.0;
    for (int page = 0; page < document.pageCount(); ++page) {
        const QSizeF points = document.pagePointSize(page);
        if (page > 0) {
            printer.setPageSize(QPageSize(points, QPageSize::Point));
            if (!printer.newPage())
                throw PrintError("The printer refused a page");
        }
        const QSize dots = (points * dotsPerPoint).toSize();
        const QImage image = document.render(page, dots);
        if (image.isNull())
            throw PrintError("A page of the document could not be drawn");
        painter.drawImage(QRect(QPoint(0, 0), dots), image);
    }
    if (!painter.end())
        throw PrintError("The printer could not finish");
}

QCoro::Task<> printPdf(QWidget* parent, QByteArray bytes, QString jobName)
{
    auto buffer = std::make_shared<QBuffer>();
    buffer->setData(bytes);
    buffer->open(QIODevice::ReadOnly);
    auto document = std::make_shared<QPdfDocument>();
    document->load(buffer.get());
    if (document->status() != QPdfDocument::Status::Ready || document->pageCount() == 0)
        throw PrintError("The document could not be read for printing");
    auto printer = std::make_shared<QPrinter>(QPrinter::HighResolution);
    printer->setDocName(jobName);
    printer->setFullPage(true);
    const QSizeF first = document->pagePointSize(0);
    printer->setPageSize(QPageSize(first, QPageSize::Point));
    printer->setPageOrientation(first.width() > first.height() ? QPageLayout::Landscape : QPageLayout::Portrait);
    // The dialog belongs to the window, not the page: a page left while the dialog is open must
    // not take the dialog with it, or this step would never finish and the idle lock stay held.
    QPointer<QPrintDialog> dialog = new QPrintDialog(printer.get(), parent ? parent->window() : nullptr);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowTitle(QStringLiteral("Print"));
    dialog->open();
    const int result = co_await qCoro(dialog.data(), &QDialog::finished);
    if (result == QDialog::Accepted)
        printPages(*document, *printer);
}

} // namespace ui
