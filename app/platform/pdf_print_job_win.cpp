#include "app/platform/pdf_print_job.h"

namespace platform {

bool printSystemTakesPdf()
{
    // Windows' printers take the pages drawn through their drivers, not a PDF file.
    return false;
}

PdfPrintJob pdfPrintJobFor(const QPrinter&, const QString& path, const QString& title)
{
    return PdfPrintJob{QString(), path, title, {}};
}

void submitPdfPrintJob(const PdfPrintJob&)
{
    throw PrintSystemError("This system's printers do not take a PDF file");
}

} // namespace platform
