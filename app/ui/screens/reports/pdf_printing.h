#pragma once

#include <QByteArray>
#include <QCoroTask>
#include <QString>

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

// Shows the system print dialog for the PDF and prints it under the job name. The print system
// cannot take the PDF's bytes as they are, so each page is drawn by the PDF renderer at the
// printer's resolution and at the size the document chose, whatever paper is selected.
// Completes when the dialog is done, printed or cancelled; throws PrintError when the PDF cannot
// be read or the printer refuses.
QCoro::Task<> printPdf(QWidget* parent, QByteArray bytes, QString jobName);

// Draws every page of the document on the printer, each at the printer's resolution and at the
// page's own size. Throws PrintError when the printer refuses or a page cannot be drawn.
void printPages(QPdfDocument& document, QPrinter& printer);

} // namespace ui
