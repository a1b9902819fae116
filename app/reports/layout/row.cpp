/*
 * Lays blocks out side by side by resolving their widths and then asking each block for its height
 * at its own width. Measuring and painting both resolve the widths afresh from the width given, so
 * they agree as long as that width is the same.
 */
#include "app/reports/layout/row.h"

#include "app/reports/layout/boxes.h"

#include <algorithm>

namespace reports::layout {

std::vector<double> Row::widths(LayoutContext& context, double width) const
{
    std::vector<Width> specs;
    for (const Child& child : children_)
        specs.push_back(child.width);
    return resolveWidths(specs, width, gap_,
                         [&](std::size_t i) { return children_[i].block->naturalWidth(context); });
}

double Row::measure(LayoutContext& context, double width) const
{
    const std::vector<double> w = widths(context, width);
    // A row without children has height 0.
    double tallest = 0;
    for (std::size_t i = 0; i < children_.size(); ++i)
        tallest = std::max(tallest, children_[i].block->measure(context, w[i]));
    return tallest;
}

void Row::paint(Canvas& canvas, const QRectF& rect) const
{
    const std::vector<double> w = widths(canvas.context(), rect.width());
    double x = rect.left();
    for (std::size_t i = 0; i < children_.size(); ++i) {
        // Measured again because alignment needs the child's own height. In a row 40 high at y
        // 100, a child 10 high starts at 100, 115 or 130 for top, centre or bottom.
        const double height = children_[i].block->measure(canvas.context(), w[i]);
        double y = rect.top();
        if (align_ & Qt::AlignBottom)
            y = rect.bottom() - height;
        else if (align_ & Qt::AlignVCenter)
            y = rect.top() + (rect.height() - height) / 2;
        children_[i].block->paint(canvas, QRectF(x, y, w[i], height));
        x += w[i] + gap_;
    }
}

double Row::naturalWidth(LayoutContext& context) const
{
    // The test for empty keeps the unsigned size from wrapping below zero.
    double total = gap_ * double(children_.empty() ? 0 : children_.size() - 1);
    // Fixed children count their set width, others their natural one: fixed 50, a flex child of 30
    // and a gap of 10 give 90.
    for (const Child& child : children_)
        total += child.width.kind == Width::Kind::fixed ? child.width.value : child.block->naturalWidth(context);
    return total;
}

QStringList Row::outlineTitles() const
{
    QStringList titles;
    for (const Child& child : children_)
        titles += child.block->outlineTitles();
    return titles;
}

BlockPtr row(std::vector<Row::Child> children, Qt::Alignment verticalAlign, double gap)
{
    return std::make_shared<Row>(std::move(children), verticalAlign, gap);
}

BlockPtr flexibleSpace()
{
    // Adds no height; the pushing comes from the default flex width of Row::Child.
    return space(0);
}

} // namespace reports::layout
