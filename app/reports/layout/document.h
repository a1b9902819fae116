#pragma once

#include "app/reports/layout/block.h"
#include "app/reports/layout/pdf_fonts.h"
#include "app/util/cancel_token.h"

#include <QByteArray>
#include <QCoroTask>
#include <QMarginsF>
#include <QPageLayout>
#include <QPageSize>
#include <QString>

#include <functional>
#include <memory>
#include <vector>

namespace reports::layout {

// The page number and the page count of the whole document, for headers and footers.
struct PageNumber {
    int page = 1;  // counted from 1 across every section
    int count = 1;
};

// The header or footer of every page of a section; its height must not depend on the numbers.
using PageFurniture = std::function<BlockPtr(const PageNumber&)>;

// A run of pages with one page size, margins, header and footer; the body flows from page to
// page. Every section starts on a new page.
struct Section {
    QPageSize pageSize{QPageSize::Letter};
    QPageLayout::Orientation orientation = QPageLayout::Portrait;
    QMarginsF margins{36, 36, 36, 36};
    PageFurniture header;
    PageFurniture footer;
    // The header goes only on the pages after the section's first, whose body starts at the
    // top margin: for a record whose own heading opens it and whose continuation is captioned.
    bool headerFromSecondPage = false;
    BlockList body;
};

struct Document {
    QString title;
    QString creator;
    std::vector<Section> sections;
};

// An outline entry: a level-1 heading and where the layout put it.
struct OutlineEntry {
    QString title;
    int pageIndex = 0;  // from 0
    double top = 0;     // points from the top of the page
};

struct WrittenPdf {
    QByteArray bytes;
    int pageCount = 0;
    std::vector<OutlineEntry> outline;
};

// Measures and paginates the whole document, then paints it with the PDF writer (one unit is
// one point), so every header and footer knows the page count. The headings are entries of the
// document's outline. Runs on any one thread; throws what a block or the writer throws, and
// Cancelled when the cancel is heard between sections or pages.
WrittenPdf writePdf(const Document& document, const PdfFonts& fonts, const CancelToken& cancel = {});

// writePdf on a worker thread; the document is kept alive until it is done.
QCoro::Task<WrittenPdf> writePdfOnWorker(std::shared_ptr<const Document> document,
                                         std::shared_ptr<const PdfFonts> fonts, CancelToken cancel = {});

} // namespace reports::layout
