#pragma once

#include "app/reports/layout/canvas.h"
#include "app/reports/layout/layout_context.h"
#include "app/reports/layout/widths.h"

#include <QRectF>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace reports::layout {

class Flow;

// A piece of a document's layout. Blocks are plain descriptions, made on any thread and never
// changed; measuring and painting happen later, on the thread that writes the PDF, so a block
// keeps no laid-out text between the two.
class Block {
public:
    virtual ~Block() = default;

    // The height the block takes at the width.
    virtual double measure(LayoutContext& context, double width) const = 0;
    // Paints the block into rect (its width given, its height as measured).
    virtual void paint(Canvas& canvas, const QRectF& rect) const = 0;
    // The width the block would take if it had room: a line of text unbroken. Blocks that fill
    // what they are given answer 0.
    virtual double naturalWidth(LayoutContext& context) const;
    // How narrow the block may be before it breaks inside a word or inside what must stay
    // whole. Blocks that fit any width answer zeros.
    virtual MinimumWidth minimumWidth(LayoutContext& context) const;
    // Hands the block to the page flow as pieces that may land on different pages. By default
    // the block is one piece that never splits.
    virtual void flow(Flow& flow) const;
    // The heights from the block's top at which it may be cut, for a table row taller than a page:
    // rising, the last being the block's whole height. By default the block is never cut.
    virtual std::vector<double> cutPoints(LayoutContext& context, double width) const;
    // Paints the part of the block between two of its cut points (from may be 0), that part's top
    // at rect's top. By default only the whole block is painted.
    virtual void paintPart(Canvas& canvas, const QRectF& rect, double from, double to) const;
    // The outline entries of the block and the blocks inside it, in order (level-1 headings).
    virtual QStringList outlineTitles() const;
};

using BlockPtr = std::shared_ptr<const Block>;
using BlockList = std::vector<BlockPtr>;

// One unit of the page flow: it goes whole onto one page.
struct Piece {
    double height = 0;
    // Owns whatever it paints that its block does not hold (a table row made for the flow).
    std::function<void(Canvas&, const QRectF&)> paint;
    // Goes to the next page together with the piece after it (headings, header rows).
    bool keepWithNext = false;
    // Left out when it would be the first thing on a page (space between blocks).
    bool dropAtPageTop = false;
    // The header row to repeat first when this piece begins a page; none for none.
    std::shared_ptr<const Piece> repeatHeader;
    // Entries of the document outline pointing where the piece lands.
    QStringList outlineTitles;
    // A piece that may be cut where it does not fit (a table row taller than a page): given the
    // height left on the page, the part to place there and the rest, which may be cut again.
    std::function<std::pair<Piece, Piece>(double room)> cut;
    // The height of the least first part of a piece that may be cut.
    double leastHeight = 0;
};

struct TableMeasures;

// Where the pieces of one section's body go, in order, at a given width: the writer places each
// piece as it comes and paints a page once it is full, so a block hands its pieces over one by
// one and keeps none of them. The writer runs the flow twice, first to count the pages, then to
// paint them; a block makes the same pieces both times.
class Flow {
public:
    Flow(LayoutContext& context, double width, double pageBodyHeight)
        : context_(context), width_(width), pageBodyHeight_(pageBodyHeight) {}
    virtual ~Flow() = default;
    Flow(const Flow&) = delete;
    Flow& operator=(const Flow&) = delete;

    LayoutContext& context() const { return context_; }
    double width() const { return width_; }
    // The height of a page's body, for blocks that fit whole only when they are not taller.
    double pageBodyHeight() const { return pageBodyHeight_; }

    // Hands the piece to the pages.
    virtual void add(Piece piece) = 0;
    // The whole block as one piece, painted by the block and carrying its outline entries.
    void addWhole(const Block& block, bool keepWithNext = false, bool dropAtPageTop = false);
    // Called by a long block between slices of its work: throws Cancelled once the writer's
    // cancel is requested.
    virtual void checkpoint() const {}
    // What the table flowed next measured the first time the flow ran, to be measured now and
    // kept (empty), or used again (filled). A table of rowCount body rows asks once per flow.
    virtual TableMeasures& tableMeasures(std::size_t rowCount) = 0;

private:
    LayoutContext& context_;
    double width_;
    double pageBodyHeight_;
};

} // namespace reports::layout
