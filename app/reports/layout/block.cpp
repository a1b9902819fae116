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
    piece.outlineTitles = block.outlineTitles();
    return add(std::move(piece));
}

} // namespace reports::layout
