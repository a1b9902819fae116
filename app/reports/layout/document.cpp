#include "app/reports/layout/document.h"

#include "app/reports/layout/pdf_outline.h"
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

// The height of the pieces from i on that must stay with piece i on its page.
double heightKeptWith(const std::vector<Piece>& pieces, std::size_t i)
{
    double height = pieces[i].height;
    while (pieces[i].keepWithNext && i + 1 < pieces.size())
        height += pieces[++i].height;
    return height;
}

void paginate(std::size_t sectionIndex, const SectionFlow& section, std::vector<Page>& pages,
              std::vector<OutlineEntry>& outline)
{
    const std::vector<Piece>& pieces = section.flow->pieces();
    pages.push_back(Page{sectionIndex, {}, section.headerFromSecondPage});
    double bodyHeight = section.bodyHeight(pages.back().headerless);
    double y = 0;
    for (std::size_t i = 0; i < pieces.size(); ++i) {
        const Piece& piece = pieces[i];
        const bool pageEmpty = pages.back().placed.empty();
        if (pageEmpty && piece.dropAtPageTop)
            continue;
        const double needed = std::min(heightKeptWith(pieces, i), bodyHeight);
        if (!pageEmpty && y + needed > bodyHeight + 0.01) {
            pages.push_back(Page{sectionIndex, {}});
            bodyHeight = section.body.height();
            y = 0;
            if (piece.dropAtPageTop)
                continue;
            if (piece.repeatHeader >= 0) {
                pages.back().placed.push_back(Placed{piece.repeatHeader, 0});
                y = pieces[std::size_t(piece.repeatHeader)].height;
            }
        }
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
        throw std::runtime_error("The PDF writer could not start");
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
        throw std::runtime_error("The PDF writer could not finish the document");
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
