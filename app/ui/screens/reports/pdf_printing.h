#pragma once

#include <QByteArray>
#include <QCoroTask>
#include <QString>

class QPdfDocument;
class QPrinter;
class QWidget;

namespace ui {

// Shows the system print dialog for the PDF and prints it under the job name. The print system
// cannot take the PDF's bytes as they are, so each page is drawn by the PDF renderer at the
// printer's resolution and at the size the document chose, whatever paper is selected.
// Completes when the dialog is done, printed or cancelled; throws std::runtime_error when the
// PDF cannot be read or the printer refuses.
QCoro::Task<> printPdf(QWidget* parent, QByteArray bytes, QString jobName);

// Draws every page of the document on the printer, each at the printer's resolution and at the
// page's own size. Throws std::runtime_error when the printer refuses or a page cannot be drawn.
void printPages(QPdfDocument& document, QPrinter& printer);

} // namespace ui
