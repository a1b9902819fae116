#pragma once
// A small real PDF of the given number of pages, each saying "Sample page N": Letter pages, or
// pages of the given size in points with narrow margins.

#include "app/reports/layout/boxes.h"
#include "app/reports/layout/document.h"
#include "app/reports/layout/text.h"
#include "support/wait_for.h"

#include <QSizeF>

#include <optional>

inline QByteArray samplePdf(int pages = 2, const std::optional<QSizeF>& pagePoints = std::nullopt)
{
    using namespace reports::layout;
    Document document{QStringLiteral("Sample"), QStringLiteral("Tests"), {}};
    for (int i = 1; i <= pages; ++i) {
        Section section;
        if (pagePoints) {
            section.pageSize = QPageSize(*pagePoints, QPageSize::Point);
            section.margins = QMarginsF(6, 6, 6, 6);
        }
        section.body = {text(QStringLiteral("Sample page %1").arg(i), TextStyle{14, true})};
        document.sections.push_back(std::move(section));
    }
    return writePdf(document, *await(PdfFonts::load())).bytes;
}
