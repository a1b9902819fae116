#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>

#include <stdexcept>

class QPrinter;

namespace platform {

// A PDF file handed to the desktop's print system as it is, which then prints it as a job.
struct PdfPrintJob {
    QString printer; // the print queue
    QString path;    // the PDF file
    QString title;   // the job's name
    // The print system's options for the job, by name (copies, sides, media, what the print
    // dialog chose for the printer).
    QList<QPair<QByteArray, QByteArray>> options;
};

// The print system refused the job or could not be reached; the message says why.
class PrintSystemError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Whether the printers the print dialog offers here take a PDF file as it is: CUPS, whose printers
// the toolkit's dialog lists on Linux, takes PDF; Windows' printers do not.
bool printSystemTakesPdf();

// The job that prints the PDF file at path on the printer the print dialog chose, under the title,
// with the settings chosen there: the copies and their collation, both sides, the paper, the
// orientation, and what the dialog left for the print system (the pages typed in, odd or even
// pages, the printer's own settings).
PdfPrintJob pdfPrintJobFor(const QPrinter& printer, const QString& path, const QString& title);

// Hands the job to the print system and returns once it has taken the file (it prints it
// afterwards): on the calling thread, which should be a worker. Throws PrintSystemError.
void submitPdfPrintJob(const PdfPrintJob& job);

} // namespace platform
