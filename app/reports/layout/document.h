#pragma once

#include "app/reports/layout/block.h"
#include "app/reports/layout/pdf_fonts.h"
#include "app/util/cancel_token.h"
#include "app/util/job_progress.h"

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

// The sections of a document in order: sections made beforehand, and parts whose sections are
// made only when the writer comes to them, so that a document of thousands of records holds the
// sections of one record at a time. The writer makes each part once in each of its two passes;
// a part must come out the same both times.
class Sections {
public:
    using MakePart = std::function<std::vector<Section>(std::size_t)>;

    Sections() = default;
    Sections(std::vector<Section> sections); // NOLINT(google-explicit-constructor): a list of sections is one
    Sections(std::initializer_list<Section> sections) : Sections(std::vector<Section>(sections)) {}
    void push_back(Section section);
    // count parts after those before, part i made of the sections make(i) gives.
    void addParts(std::size_t count, MakePart make);
    // Nothing given: no section and no part.
    bool empty() const { return runs_.empty(); }
    // Calls each with every section in order, making the parts as it comes to them.
    void forEach(const std::function<void(const Section&)>& each) const;

private:
    struct Run {
        std::vector<Section> made;
        std::size_t count = 0;
        MakePart make;
    };
    std::vector<Run> runs_;
};

struct Document {
    QString title;
    QString creator;
    Sections sections;
};

// An outline entry: a level-1 heading and where the layout put it.
struct OutlineEntry {
    QString title;
    int pageIndex = 0;  // from 0
    double top = 0;     // points from the top of the page
};

// What the layout made of a document.
struct PdfPages {
    int pageCount = 0;
    std::vector<OutlineEntry> outline;
};

struct WrittenPdf {
    QByteArray bytes;
    int pageCount = 0;
    std::vector<OutlineEntry> outline;
};

// How a long document is written: the cancel, heard between pages and between slices of a long
// block, and the progress of the two passes (reported on the writer's thread): the pages laid out
// so far while they are counted (total 0, a few times a second), then the pages painted of all.
struct PdfWriteJob {
    CancelToken cancel;
    ProgressCallback counting;
    ProgressCallback painting;
};

// Writes the document to a new file at path with the PDF writer (one unit is one point): first
// measures and paginates it, keeping no more than the page being made, so that every header and
// footer knows the page count; then lays it out again and paints each page as it is made. The
// level-1 headings become entries of the document's outline. Runs on any one thread. Throws what
// a block or the writer throws, DiskFullError when the disk is full, PdfWriteError when the file
// cannot be written otherwise, and Cancelled when the cancel is heard; nothing is left at path
// then.
PdfPages writePdfFile(const Document& document, const PdfFonts& fonts, const QString& path, const PdfWriteJob& job = {});

// The same into memory, for a document of a few pages.
WrittenPdf writePdf(const Document& document, const PdfFonts& fonts, const CancelToken& cancel = {});

// writePdf on a worker thread; the document is kept alive until it is done.
QCoro::Task<WrittenPdf> writePdfOnWorker(std::shared_ptr<const Document> document,
                                         std::shared_ptr<const PdfFonts> fonts, CancelToken cancel = {});

} // namespace reports::layout
