#pragma once

#include "app/platform/pdf_print_job.h"
#include "app/reports/report_file.h"
#include "app/util/cancel_token.h"
#include "app/util/progress_relay.h"

#include <QCoroTask>
#include <QString>

#include <functional>
#include <memory>
#include <stdexcept>

class QPdfDocument;
class QPrinter;
class QWidget;

namespace ui {

// The PDF could not be read for printing, the printer refused, or a page could not be drawn.
class PrintError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Shows the system print dialog for the PDF file and prints it under the job name as the dialog
// chose (see printChosen); the file is kept until the print is done. Every page is printed: the
// dialog offers no range of its own (a printer's print system may take the pages typed in).
// Completes when the dialog is done, printed or cancelled; throws Cancelled when the print was
// stopped, PrintError when the PDF cannot be read or a printer refuses, platform::PrintSystemError
// when the print system does, FileSystemError when the file printed to cannot be written.
QCoro::Task<> printPdf(QWidget* parent, reports::PdfFile file, QString jobName);

// How a PDF is handed to a print system that takes PDF (platform::submitPdfPrintJob; tests give
// their own).
using PdfJobSubmitter = std::function<void(const platform::PdfPrintJob&)>;

// The part of printPdf after the print dialog, by what it chose. Printed to a file, the file is
// the PDF itself, copied there on a worker thread: its text stays text. On a printer whose print
// system takes PDF (CUPS), the PDF is handed to it as a job with the dialog's settings on a worker
// thread, and the print system makes the pages. On any other printer each page is drawn by the
// PDF renderer (printOnWorker).
QCoro::Task<> printChosen(QWidget* context, reports::PdfFile file, std::shared_ptr<QPrinter> printer, QString jobName,
                          PdfJobSubmitter submit = platform::submitPdfPrintJob);

// Prints on a printer that cannot take the PDF as it is: draws the PDF at path on the printer on a
// worker thread, each page at the printer's resolution (at most kPrintPixelsPerInch) and at the
// size the document chose, whatever paper is selected, behind a dialog over context (when given)
// that counts the pages and offers Cancel, which requests the cancel token. The printer is the
// worker's until the task ends. Throws as printPdf does.
QCoro::Task<> printOnWorker(QWidget* context, QString path, std::shared_ptr<QPrinter> printer,
                            CancelToken cancel = {});

// The finest resolution a page is drawn at for printing: a Letter page at the 1200 dots per inch
// a printer may report would be a picture of half a gigabyte, drawn for seconds; at 300 it is
// 34 MB and reads as print.
inline constexpr int kPrintPixelsPerInch = 300;

// Draws every page of the document on the printer, each at the printer's resolution (at most
// kPrintPixelsPerInch, scaled onto the paper) and at the page's own size, reporting each page printed of all. Painting on a printer may run on any one
// thread: this runs whole on the calling thread, which should be a worker. Between pages it hears
// the cancel: the print job is then aborted where the printer allows it, else ended with the
// pages drawn so far (a PDF file is then removed), and Cancelled is thrown. Throws
// PrintError when the printer refuses or a page cannot be drawn.
void printPages(QPdfDocument& document, QPrinter& printer, const ProgressCallback& progress = {},
                const CancelToken& cancel = {});

} // namespace ui
