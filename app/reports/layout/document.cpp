#include "app/reports/layout/document.h"

#include "app/reports/layout/pdf_outline.h"
#include "app/reports/layout/pdf_write_error.h"
#include "app/util/run_on_worker.h"

#include <QBuffer>
#include <QCoroFuture>
#include <QPainter>
#include <QPdfWriter>

#include <stdexcept>

namespace reports::layout {

namespace {

struct Placed {
    int piece;
    double y;
};

struct Page {
    std::size_t section;
    std::vector<Placed> placed;
    bool headerless = false;  // the section's first page when its header starts on the second
};

struct SectionFlow {
    std::unique_ptr<Flow> flow;
    BlockPtr sampleHeader;
    BlockPtr sampleFooter;
    double headerHeight = 0;
    double footerHeight = 0;
    QRectF body;  // the body's area on the page
    bool headerFromSecondPage = false;

    // The top of the body on the page and the height it has there.
    double bodyTop(bool headerless) const { return headerless ? body.top() - headerHeight : body.top(); }
    double bodyHeight(bool headerless) const { return headerless ? body.height() + headerHeight : body.height(); }
};

QPageLayout pageLayoutOf(const Section& section)
{
    return QPageLayout(section.pageSize, section.orientation, QMarginsF(0, 0, 0, 0), QPageLayout::Point);
}

double heightOf(const BlockPtr& block, LayoutContext& context, double width)
{
    return block ? block->measure(context, width) : 0;
}

constexpr double leeway = 0.01;

// The height that a piece needs on its page: a piece that may be cut only its least first part.
double heightOnPage(const Piece& piece)
{
    return piece.cut ? std::min(piece.height, piece.leastHeight) : piece.height;
}

// The height of the pieces from i on that must stay with piece i on its page.
double heightKeptWith(const std::vector<Piece>& pieces, std::size_t i)
{
    double height = heightOnPage(pieces[i]);
    while (pieces[i].keepWithNext && i + 1 < pieces.size())
        height += heightOnPage(pieces[++i]);
    return height;
}

// Puts the part of piece i that fits in room in its place and the rest after it; the pieces
// after it move up one, and so do the header rows they name.
bool cutPiece(std::vector<Piece>& pieces, std::size_t i, double room)
{
    auto [part, rest] = pieces[i].cut(room);
    if (part.height > room + leeway)
        return false;
    for (std::size_t j = i + 1; j < pieces.size(); ++j) {
        if (pieces[j].repeatHeader > int(i))
            ++pieces[j].repeatHeader;
    }
    pieces[i] = std::move(part);
    pieces.insert(pieces.begin() + std::ptrdiff_t(i) + 1, std::move(rest));
    return true;
}

void paginate(std::size_t sectionIndex, SectionFlow& section, std::vector<Page>& pages,
              std::vector<OutlineEntry>& outline)
{
    std::vector<Piece>& pieces = section.flow->pieces();
    pages.push_back(Page{sectionIndex, {}, section.headerFromSecondPage});
    double bodyHeight = section.bodyHeight(pages.back().headerless);
    double y = 0;
    for (std::size_t i = 0; i < pieces.size(); ++i) {
        const bool pageEmpty = pages.back().placed.empty();
        if (pageEmpty && pieces[i].dropAtPageTop)
            continue;
        const double needed = std::min(heightKeptWith(pieces, i), bodyHeight);
        // A piece that may be cut fills what is left of the page when its first part fits.
        bool cut = pieces[i].cut && y + pieces[i].height > bodyHeight + leeway && y + needed <= bodyHeight + leeway &&
                   cutPiece(pieces, i, bodyHeight - y);
        if (!cut && !pageEmpty && y + needed > bodyHeight + leeway) {
            pages.push_back(Page{sectionIndex, {}});
            bodyHeight = section.body.height();
            y = 0;
            if (pieces[i].dropAtPageTop)
                continue;
            if (pieces[i].repeatHeader >= 0) {
                pages.back().placed.push_back(Placed{pieces[i].repeatHeader, 0});
                y = pieces[std::size_t(pieces[i].repeatHeader)].height;
            }
            // On the new page a piece taller than the room is cut to it, fitting or not.
            if (pieces[i].cut && y + pieces[i].height > bodyHeight + leeway)
                cutPiece(pieces, i, std::max(bodyHeight - y, pieces[i].leastHeight));
        }
        const Piece& piece = pieces[i];
        for (const QString& title : piece.outlineTitles)
            outline.push_back(OutlineEntry{title, int(pages.size()) - 1, section.bodyTop(pages.back().headerless) + y});
        pages.back().placed.push_back(Placed{int(i), y});
        y += piece.height;
    }
}

} // namespace

WrittenPdf writePdf(const Document& document, const PdfFonts& fonts, const CancelToken& cancel)
{
    if (document.sections.empty())
        throw std::invalid_argument("A document needs at least one section");
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    QPdfWriter writer(&buffer);
    writer.setResolution(72);
    writer.setTitle(document.title);
    writer.setCreator(document.creator);
    writer.setPageLayout(pageLayoutOf(document.sections.front()));
    LayoutContext context(fonts, &writer);

    // Measure and paginate everything first.
    std::vector<SectionFlow> flows;
    std::vector<Page> pages;
    WrittenPdf written;
    for (std::size_t s = 0; s < document.sections.size(); ++s) {
        cancel.throwIfRequested();
        const Section& section = document.sections[s];
        const QSizeF size = section.pageSize.size(QPageSize::Point);
        const QSizeF page = section.orientation == QPageLayout::Landscape ? size.transposed() : size;
        const QRectF inside(QPointF(section.margins.left(), section.margins.top()),
                            QPointF(page.width() - section.margins.right(), page.height() - section.margins.bottom()));
        SectionFlow flow;
        flow.sampleHeader = section.header ? section.header(PageNumber{}) : nullptr;
        flow.sampleFooter = section.footer ? section.footer(PageNumber{}) : nullptr;
        flow.headerHeight = heightOf(flow.sampleHeader, context, inside.width());
        flow.footerHeight = heightOf(flow.sampleFooter, context, inside.width());
        flow.body = inside.adjusted(0, flow.headerHeight, 0, -flow.footerHeight);
        flow.headerFromSecondPage = section.headerFromSecondPage;
        if (flow.body.height() <= 0)
            throw std::invalid_argument("The header and footer leave no room on the page");
        flow.flow = std::make_unique<Flow>(context, inside.width(), flow.body.height());
        for (const BlockPtr& block : section.body)
            block->flow(*flow.flow);
        paginate(s, flow, pages, written.outline);
        flows.push_back(std::move(flow));
    }

    // Then paint, page by page.
    QPainter painter;
    if (!painter.begin(&writer))
        throw PdfWriteError("The PDF writer could not start");
    Canvas canvas(painter, context);
    const int count = int(pages.size());
    for (int p = 0; p < count; ++p) {
        cancel.throwIfRequested();
        const Page& page = pages[std::size_t(p)];
        const Section& section = document.sections[page.section];
        const SectionFlow& flow = flows[page.section];
        if (p > 0) {
            if (pages[std::size_t(p - 1)].section != page.section)
                writer.setPageLayout(pageLayoutOf(section));
            writer.newPage();
        }
        const PageNumber number{p + 1, count};
        const double left = flow.body.left();
        const double width = flow.body.width();
        if (section.header && !page.headerless)
            section.header(number)->paint(canvas, QRectF(left, flow.body.top() - flow.headerHeight, width, flow.headerHeight));
        const double top = flow.bodyTop(page.headerless);
        for (const Placed& placed : page.placed) {
            const Piece& piece = flow.flow->pieces()[std::size_t(placed.piece)];
            piece.paint(canvas, QRectF(left, top + placed.y, width, piece.height));
        }
        if (section.footer)
            section.footer(number)->paint(canvas, QRectF(left, flow.body.bottom(), width, flow.footerHeight));
        canvas.flush();
    }
    if (!painter.end())
        throw PdfWriteError("The PDF writer could not finish the document");
    written.pageCount = count;
    written.bytes = addOutline(buffer.data(), written.outline);
    return written;
}

QCoro::Task<WrittenPdf> writePdfOnWorker(std::shared_ptr<const Document> document,
                                         std::shared_ptr<const PdfFonts> fonts, CancelToken cancel)
{
    QFuture<WrittenPdf> writing =
        runOnWorker([document, fonts, cancel] { return writePdf(*document, *fonts, cancel); });
    co_return co_await writing;
}

} // namespace reports::layout
