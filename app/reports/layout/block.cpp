/*
 * Gives blocks their default behaviour: one uncut piece that claims no natural or minimum width.
 * Block::flow calls Flow::addWhole, which measures the block at the flow's width and hands add() a
 * Piece that paints through the block.
 */
#include "app/reports/layout/block.h"

namespace reports::layout {

double Block::naturalWidth(LayoutContext&) const
{
    return 0;
}

MinimumWidth Block::minimumWidth(LayoutContext&) const
{
    return {};
}

void Block::flow(Flow& flow) const
{
    flow.addWhole(*this);
}

std::vector<double> Block::cutPoints(LayoutContext& context, double width) const
{
    return {measure(context, width)};
}

void Block::paintPart(Canvas& canvas, const QRectF& rect, double from, double to) const
{
    if (from <= 0)
        paint(canvas, QRectF(rect.topLeft(), QSizeF(rect.width(), to)));
}

QStringList Block::outlineTitles() const
{
    return {};
}

void Flow::addWhole(const Block& block, bool keepWithNext, bool dropAtPageTop)
{
    Piece piece;
    piece.height = block.measure(context_, width_);
    // The block is captured by reference, so it must outlive the piece.
    piece.paint = [&block](Canvas& canvas, const QRectF& rect) { block.paint(canvas, rect); };
    piece.keepWithNext = keepWithNext;
    piece.dropAtPageTop = dropAtPageTop;
    piece.outlineTitles = block.outlineTitles();
    add(std::move(piece));
}

} // namespace reports::layout
