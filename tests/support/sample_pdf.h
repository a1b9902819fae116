#pragma once
// A small real PDF of the given number of Letter pages, each saying "Sample page N".

#include "app/reports/layout/boxes.h"
#include "app/reports/layout/document.h"
#include "app/reports/layout/text.h"
#include "support/wait_for.h"

inline QByteArray samplePdf(int pages = 2)
{
    using namespace reports::layout;
    Document document{QStringLiteral("Sample"), QStringLiteral("Tests"), {}};
    for (int i = 1; i <= pages; ++i) {
        Section section;
        section.body = {text(QStringLiteral("Sample page %1").arg(i), TextStyle{14, true})};
        document.sections.push_back(std::move(section));
    }
    return writePdf(document, *await(PdfFonts::load())).bytes;
}
