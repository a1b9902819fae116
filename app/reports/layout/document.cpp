#include "app/reports/layout/document.h"

#include "app/reports/layout/pdf_outline.h"
#include "app/reports/layout/pdf_write_error.h"
#include "app/reports/layout/table.h"
#include "app/util/file_sink.h"
#include "app/util/run_on_worker.h"
#include "app/util/system_reason.h"

#include <QBuffer>
#include <QCoroFuture>
#include <QElapsedTimer>
#include <QFile>
#include <QPainter>
#include <QPdfWriter>

#include <deque>
#include <stdexcept>

namespace reports::layout {

Sections::Sections(std::vector<Section> sections)
{
    if (!sections.empty())
        runs_.push_back(Run{std::move(sections), 0, {}});
}

void Sections::push_back(Section section)
{
    if (runs_.empty() || runs_.back().make)
        runs_.emplace_back();
    runs_.back().made.push_back(std::move(section));
}

void Sections::addParts(std::size_t count, MakePart make)
{
    runs_.push_back(Run{{}, count, std::move(make)});
}

void Sections::forEach(const std::function<void(const Section&)>& each) const
{
    for (const Run& run : runs_) {
        for (const Section& section : run.made)
            each(section);
        for (std::size_t part = 0; part < run.count; ++part) {
            for (const Section& section : run.make(part))
                each(section);
        }
    }
}

namespace {

constexpr double leeway = 0.01;
// How often the counting pass says how far it has come.
constexpr qint64 countingReportMs = 100;

QPageLayout pageLayoutOf(const Section& section)
{
    return QPageLayout(section.pageSize, section.orientation, QMarginsF(0, 0, 0, 0), QPageLayout::Point);
}

// Where a section's header, body and footer go on its pages.
struct SectionFrame {
    const Section* section = nullptr;
    // Counts the sections of the document, so that a page knows when its section is new.
    int number = 0;
    double headerHeight = 0;
    double footerHeight = 0;
    QRectF body; // the body's area on a page with the header

    static SectionFrame of(const Section& section, int number, LayoutContext& context)
    {
        const QSizeF size = section.pageSize.size(QPageSize::Point);
        const QSizeF page = section.orientation == QPageLayout::Landscape ? size.transposed() : size;
        const QRectF inside(QPointF(section.margins.left(), section.margins.top()),
                            QPointF(page.width() - section.margins.right(), page.height() - section.margins.bottom()));
        SectionFrame frame;
        frame.section = &section;
        frame.number = number;
        if (section.header)
            frame.headerHeight = section.header(PageNumber{})->measure(context, inside.width());
        if (section.footer)
            frame.footerHeight = section.footer(PageNumber{})->measure(context, inside.width());
        frame.body = inside.adjusted(0, frame.headerHeight, 0, -frame.footerHeight);
        if (frame.body.height() <= 0)
            throw std::invalid_argument("The header and footer leave no room on the page");
        return frame;
    }

    // The top of the body on the page and the height it has there.
    double bodyTop(bool headerless) const { return headerless ? body.top() - headerHeight : body.top(); }
    double bodyHeight(bool headerless) const { return headerless ? body.height() + headerHeight : body.height(); }
};

struct Placed {
    Piece piece;
    double y = 0;
};

// One page as the layout fills it.
struct Page {
    const SectionFrame* frame = nullptr;
    int index = 0;          // from 0 across the document
    bool headerless = false; // the section's first page when its header starts on the second
    std::vector<Placed> placed;
};

// The height that a piece needs on its page: a piece that may be cut only its least first part.
double heightOnPage(const Piece& piece)
{
    return piece.cut ? std::min(piece.height, piece.leastHeight) : piece.height;
}

// Places the pieces of each section as they come, page after page, and hands over every page
// once nothing more goes on it. It holds the page being filled and the pieces that must go on
// with a piece still to come (a heading and what follows it), nothing else.
class Pagination {
public:
    Pagination(LayoutContext& context, std::deque<TableMeasures>& measures, bool measuring, const CancelToken& cancel,
               std::function<void(Page&)> finished)
        : context_(context), measures_(measures), measuring_(measuring), cancel_(cancel), finished_(std::move(finished))
    {
    }

    void section(const Section& section)
    {
        cancel_.throwIfRequested();
        frame_ = SectionFrame::of(section, sectionNumber_++, context_);
        startPage(section.headerFromSecondPage);
        SectionFlow flow(*this);
        for (const BlockPtr& block : section.body)
            block->flow(flow);
        placeWaiting(true);
        finishPage();
    }

    int pageCount() const { return pageCount_; }
    std::vector<OutlineEntry>& outline() { return outline_; }

private:
    // The flow that the blocks of the section in hand are given.
    class SectionFlow final : public Flow {
    public:
        explicit SectionFlow(Pagination& pages)
            : Flow(pages.context_, pages.frame_.body.width(), pages.frame_.body.height()), pages_(pages)
        {
        }
        void add(Piece piece) override
        {
            pages_.waiting_.push_back(std::move(piece));
            pages_.placeWaiting(false);
        }
        void checkpoint() const override { pages_.cancel_.throwIfRequested(); }
        TableMeasures& tableMeasures(std::size_t rowCount) override
        {
            if (pages_.measuring_) {
                pages_.measures_.push_back(TableMeasures{rowCount, {}, {}});
                return pages_.measures_.back();
            }
            if (pages_.nextMeasures_ >= pages_.measures_.size())
                throw std::logic_error("A document was made with other tables the second time");
            return pages_.measures_[pages_.nextMeasures_++];
        }

    private:
        Pagination& pages_;
    };

    void startPage(bool headerless)
    {
        cancel_.throwIfRequested();
        page_ = Page{&frame_, pageCount_, headerless, {}};
        y_ = 0;
    }

    void finishPage()
    {
        ++pageCount_;
        finished_(page_);
        page_.placed.clear();
    }

    // The height of the waiting pieces that must stay with the first on its page.
    double heightKeptWithFirst() const
    {
        double height = heightOnPage(waiting_.front());
        for (std::size_t i = 0; waiting_[i].keepWithNext && i + 1 < waiting_.size();)
            height += heightOnPage(waiting_[++i]);
        return height;
    }

    // Places the waiting pieces whose page can be told: all of them at the end of a section,
    // otherwise up to a piece that must stay with one still to come.
    void placeWaiting(bool all)
    {
        while (!waiting_.empty()) {
            if (!all) {
                std::size_t end = 0;
                while (end < waiting_.size() && waiting_[end].keepWithNext)
                    ++end;
                if (end == waiting_.size())
                    return;
            }
            placeFirst();
        }
    }

    // Puts the part of the first waiting piece that fits in room first and the rest after it.
    bool cutFirst(double room)
    {
        auto [part, rest] = waiting_.front().cut(room);
        if (part.height > room + leeway)
            return false;
        waiting_.front() = std::move(part);
        waiting_.insert(waiting_.begin() + 1, std::move(rest));
        return true;
    }

    void placeFirst()
    {
        const bool pageEmpty = page_.placed.empty();
        if (pageEmpty && waiting_.front().dropAtPageTop) {
            waiting_.pop_front();
            return;
        }
        double bodyHeight = frame_.bodyHeight(page_.headerless);
        const double needed = std::min(heightKeptWithFirst(), bodyHeight);
        // A piece that may be cut fills what is left of the page when its first part fits.
        const Piece& first = waiting_.front();
        const bool cut = first.cut && y_ + first.height > bodyHeight + leeway && y_ + needed <= bodyHeight + leeway &&
                         cutFirst(bodyHeight - y_);
        if (!cut && !pageEmpty && y_ + needed > bodyHeight + leeway) {
            finishPage();
            startPage(false);
            bodyHeight = frame_.body.height();
            if (waiting_.front().dropAtPageTop) {
                waiting_.pop_front();
                return;
            }
            if (const std::shared_ptr<const Piece> header = waiting_.front().repeatHeader) {
                page_.placed.push_back(Placed{*header, 0});
                y_ = header->height;
            }
            // On the new page a piece taller than the room is cut to it, fitting or not.
            const Piece& moved = waiting_.front();
            if (moved.cut && y_ + moved.height > bodyHeight + leeway)
                cutFirst(std::max(bodyHeight - y_, moved.leastHeight));
        }
        Piece piece = std::move(waiting_.front());
        waiting_.pop_front();
        for (const QString& title : piece.outlineTitles)
            outline_.push_back(OutlineEntry{title, page_.index, frame_.bodyTop(page_.headerless) + y_});
        const double height = piece.height;
        page_.placed.push_back(Placed{std::move(piece), y_});
        y_ += height;
    }

    LayoutContext& context_;
    std::deque<TableMeasures>& measures_;
    bool measuring_;
    std::size_t nextMeasures_ = 0;
    const CancelToken& cancel_;
    std::function<void(Page&)> finished_;
    SectionFrame frame_;
    int sectionNumber_ = 0;
    Page page_;
    double y_ = 0;
    std::deque<Piece> waiting_;
    int pageCount_ = 0;
    std::vector<OutlineEntry> outline_;
};

// Counts the pages, then paints them onto the device.
PdfPages writePages(const Document& document, const PdfFonts& fonts, QIODevice& device, const PdfWriteJob& job)
{
    if (document.sections.empty())
        throw std::invalid_argument("A document needs at least one section");
    QPdfWriter writer(&device);
    writer.setResolution(72);
    writer.setTitle(document.title);
    writer.setCreator(document.creator);
    LayoutContext context(fonts, &writer);
    std::deque<TableMeasures> measures;

    // Measure and paginate everything first, keeping only what the tables measured.
    PdfPages pages;
    {
        QElapsedTimer sinceReport;
        sinceReport.start();
        Pagination counting(context, measures, true, job.cancel, [&](Page& page) {
            if (job.counting && sinceReport.elapsed() >= countingReportMs) {
                job.counting(JobProgress{page.index + 1, 0, 0, 0});
                sinceReport.restart();
            }
        });
        document.sections.forEach([&](const Section& section) { counting.section(section); });
        pages.pageCount = counting.pageCount();
        pages.outline = std::move(counting.outline());
    }
    if (pages.pageCount == 0)
        throw std::invalid_argument("A document needs at least one section");

    // Then lay it out again, painting each page as it is made.
    QPainter painter;
    Canvas canvas(painter, context);
    int lastSection = -1;
    const int count = pages.pageCount;
    if (job.painting)
        job.painting(JobProgress{0, count, 0, 0});
    Pagination painting(context, measures, false, job.cancel, [&](Page& page) {
        if (page.index >= count)
            throw std::logic_error("A document was made with more pages the second time");
        const SectionFrame& frame = *page.frame;
        const Section& section = *frame.section;
        if (page.index == 0) {
            writer.setPageLayout(pageLayoutOf(section));
            if (!painter.begin(&writer))
                throw PdfWriteError("The PDF writer could not start");
        } else {
            if (frame.number != lastSection)
                writer.setPageLayout(pageLayoutOf(section));
            writer.newPage();
        }
        lastSection = frame.number;
        const PageNumber number{page.index + 1, count};
        const double left = frame.body.left();
        const double width = frame.body.width();
        if (section.header && !page.headerless)
            section.header(number)->paint(canvas, QRectF(left, frame.body.top() - frame.headerHeight, width, frame.headerHeight));
        const double top = frame.bodyTop(page.headerless);
        for (const Placed& placed : page.placed)
            placed.piece.paint(canvas, QRectF(left, top + placed.y, width, placed.piece.height));
        if (section.footer)
            section.footer(number)->paint(canvas, QRectF(left, frame.body.bottom(), width, frame.footerHeight));
        canvas.flush();
        if (job.painting)
            job.painting(JobProgress{page.index + 1, count, 0, 0});
    });
    document.sections.forEach([&](const Section& section) { painting.section(section); });
    if (painting.pageCount() != count)
        throw std::logic_error("A document was made with fewer pages the second time");
    if (!painter.end())
        throw PdfWriteError("The PDF writer could not finish the document");
    return pages;
}

// Removes the files it names when it goes, unless let go.
class FilesRemoved {
public:
    explicit FilesRemoved(QStringList paths) : paths_(std::move(paths)) {}
    ~FilesRemoved()
    {
        for (const QString& path : paths_)
            QFile::remove(path);
    }
    FilesRemoved(const FilesRemoved&) = delete;
    FilesRemoved& operator=(const FilesRemoved&) = delete;
    void keep(const QString& path) { paths_.removeAll(path); }

private:
    QStringList paths_;
};

} // namespace

PdfPages writePdfFile(const Document& document, const PdfFonts& fonts, const QString& path, const PdfWriteJob& job)
{
    // The pages go to a file beside the one asked for; the outline, when there is one, is added
    // while copying them to it.
    const QString pagesPath = path + QStringLiteral(".pages");
    FilesRemoved unfinished({pagesPath, path});
    PdfPages pages;
    {
        FileSink file(pagesPath);
        if (!file.open(QIODevice::WriteOnly))
            file.throwIfFailed<PdfWriteError>("The PDF file could not be made");
        // A write that failed ends the job at the next page: the pages after it would be lost too.
        PdfWriteJob writing = job;
        writing.painting = [&file, painting = job.painting](const JobProgress& progress) {
            if (file.failed())
                file.throwIfFailed<PdfWriteError>("The PDF file could not be written");
            if (painting)
                painting(progress);
        };
        try {
            pages = writePages(document, fonts, file, writing);
        } catch (const PdfWriteError&) {
            // The writer could not finish because the file could not be written: that is why.
            file.throwIfFailed<PdfWriteError>("The PDF file could not be written");
            throw;
        }
        file.throwIfFailed<PdfWriteError>("The PDF file could not be written");
    }
    job.cancel.throwIfRequested();
    if (pages.outline.empty()) {
        QFile::remove(path);
        QFile written(pagesPath);
        if (!written.rename(path))
            throw PdfWriteError(withReason("The PDF file could not be put in place", written.errorString()));
    } else {
        addOutlineToFile(pagesPath, path, pages.outline, job.cancel);
    }
    unfinished.keep(path);
    return pages;
}

WrittenPdf writePdf(const Document& document, const PdfFonts& fonts, const CancelToken& cancel)
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    PdfWriteJob job;
    job.cancel = cancel;
    PdfPages pages = writePages(document, fonts, buffer, job);
    WrittenPdf written;
    written.pageCount = pages.pageCount;
    written.bytes = addOutline(buffer.data(), pages.outline);
    written.outline = std::move(pages.outline);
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
