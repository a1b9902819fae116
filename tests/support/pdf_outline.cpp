/*
 * Finds the page number of each top-level outline entry by comparing object identities, not
 * positions.
 */
#include "support/pdf_outline.h"

// Has to stand before the qpdf headers, which read it when included.
#define POINTERHOLDER_TRANSITION 4
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFOutlineDocumentHelper.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>

std::vector<std::pair<QString, int>> pdfOutline(const QByteArray& pdf)
{
    QPDF document;
    // qpdf does not copy the buffer, so pdf must outlive document.
    document.processMemoryFile("read-back.pdf", pdf.constData(), std::size_t(pdf.size()));
    const auto pages = QPDFPageDocumentHelper(document).getAllPages();
    std::vector<std::pair<QString, int>> entries;
    QPDFOutlineDocumentHelper outlines(document);
    for (auto& item : outlines.getTopLevelOutlines()) {
        const QPDFObjectHandle page = item.getDestPage();
        int number = 0;
        for (std::size_t i = 0; i < pages.size(); ++i) {
            // A null destination has object id 0, which no page has, so number stays 0; a match at
            // index 2 gives 3.
            if (pages[i].getObjectHandle().getObjGen() == page.getObjGen())
                number = int(i) + 1;
        }
        entries.emplace_back(QString::fromStdString(item.getTitle()), number);
    }
    return entries;
}
