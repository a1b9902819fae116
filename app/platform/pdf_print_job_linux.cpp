#include "app/platform/pdf_print_job.h"

#include <QFile>
#include <QPageLayout>
#include <QPrintEngine>
#include <QPrinter>
#include <QStringList>

#include <cups/cups.h>

#include <string>

namespace platform {

namespace {

// Where the toolkit's CUPS print engine keeps what its print dialog left for the print system (the
// pages typed in, odd or even pages, the job's and the printer's own settings): names and values
// in turn, which it hands to CUPS with the job.
const auto cupsOptionsProperty = QPrintEngine::PrintEnginePropertyKey(0xfe00);

} // namespace

bool printSystemTakesPdf()
{
    return true;
}

PdfPrintJob pdfPrintJobFor(const QPrinter& printer, const QString& path, const QString& title)
{
    PdfPrintJob job;
    // A printer's instance ("office/duplex") is known to CUPS by the printer's name.
    job.printer = printer.printerName().section(u'/', 0, 0);
    job.path = path;
    job.title = title;
    // The settings as the toolkit's own CUPS engine passes them with the PDF it makes.
    const auto add = [&job](const QByteArray& name, const QByteArray& value) { job.options.append(qMakePair(name, value)); };
    const QPageLayout layout = printer.pageLayout();
    add("media", layout.pageSize().key().toLocal8Bit());
    if (printer.copyCount() > 1) {
        add("copies", QByteArray::number(printer.copyCount()));
        if (printer.collateCopies())
            add("Collate", "True");
    }
    switch (printer.duplex()) {
    case QPrinter::DuplexNone:
        add("sides", "one-sided");
        break;
    case QPrinter::DuplexAuto:
        add("sides", layout.orientation() == QPageLayout::Portrait ? "two-sided-long-edge" : "two-sided-short-edge");
        break;
    case QPrinter::DuplexLongSide:
        add("sides", "two-sided-long-edge");
        break;
    case QPrinter::DuplexShortSide:
        add("sides", "two-sided-short-edge");
        break;
    }
    if (layout.orientation() == QPageLayout::Landscape)
        add("landscape", "");
    const QStringList chosen = printer.printEngine() ? printer.printEngine()->property(cupsOptionsProperty).toStringList()
                                                     : QStringList();
    for (qsizetype i = 0; i + 1 < chosen.size(); i += 2)
        add(chosen[i].toLocal8Bit(), chosen[i + 1].toLocal8Bit());
    return job;
}

void submitPdfPrintJob(const PdfPrintJob& job)
{
    const QByteArray printer = job.printer.toLocal8Bit();
    const QByteArray path = QFile::encodeName(job.path);
    const QByteArray title = job.title.toLocal8Bit();
    cups_option_t* options = nullptr;
    int optionCount = 0;
    for (const auto& [name, value] : job.options)
        optionCount = cupsAddOption(name.constData(), value.constData(), optionCount, &options);
    const int jobId = cupsPrintFile(printer.constData(), path.constData(), title.constData(), optionCount, options);
    cupsFreeOptions(optionCount, options);
    if (jobId == 0) {
        const char* reason = cupsLastErrorString();
        throw PrintSystemError(std::string("The print system did not take the job: ") + (reason ? reason : "no reason given"));
    }
}

} // namespace platform
