#include "app/reports/layout/block.h"

namespace reports::layout {

double Block::naturalWidth(LayoutContext&) const
{
    return 0;
}

void Block::flow(Flow& flow) const
{
    flow.addWhole(*this);
}

int Flow::add(Piece piece)
{
    pieces_.push_back(std::move(piece));
    return int(pieces_.size()) - 1;
}

int Flow::addWhole(const Block& block, bool keepWithNext)
{
    Piece piece;
    piece.height = block.measure(context_, width_);
    piece.paint = [&block](Canvas& canvas, const QRectF& rect) { block.paint(canvas, rect); };
    piece.keepWithNext = keepWithNext;
    return add(std::move(piece));
}

} // namespace reports::layout
