/*
 * Stacks, pads and paints the basic blocks of a page by passing work down to their children.
 * Measuring adds up heights for a given width, and painting divides its rectangle by the same
 * sums, so the two agree only when given the same width. In a page flow a block either goes in as
 * one piece or lets its children flow separately.
 */
#include "app/reports/layout/boxes.h"

#include <QPainter>
#include <QPen>

#include <algorithm>

namespace reports::layout {

void Spacer::flow(Flow& flow) const
{
    flow.addWhole(*this, false, true);
}

void Rule::paint(Canvas& canvas, const QRectF& rect) const
{
    canvas.painter().fillRect(QRectF(rect.left(), rect.top(), rect.width(), thickness_), color_);
}

double Column::measure(LayoutContext& context, double width) const
{
    double height = 0;
    for (const BlockPtr& child : children_)
        height += child->measure(context, width);
    return height;
}

void Column::paint(Canvas& canvas, const QRectF& rect) const
{
    double y = rect.top();
    for (const BlockPtr& child : children_) {
        // Heights are not stored, so each child is measured again at the painted width; children
        // of 10 and 20 in a rectangle starting at 100 land at 100 and 110.
        const double height = child->measure(canvas.context(), rect.width());
        child->paint(canvas, QRectF(rect.left(), y, rect.width(), height));
        y += height;
    }
}

double Column::naturalWidth(LayoutContext& context) const
{
    double widest = 0;
    for (const BlockPtr& child : children_)
        widest = std::max(widest, child->naturalWidth(context));
    return widest;
}

void Column::flow(Flow& flow) const
{
    for (const BlockPtr& child : children_)
        child->flow(flow);
}

QStringList Column::outlineTitles() const
{
    QStringList titles;
    for (const BlockPtr& child : children_)
        titles += child->outlineTitles();
    return titles;
}

void KeepTogether::flow(Flow& flow) const
{
    // The limit is the body of a page that has its header. On a first page without one there is
    // more room, yet a column that would fit only there still splits.
    if (measure(flow.context(), flow.width()) <= flow.pageBodyHeight())
        flow.addWhole(*this);
    else
        Column::flow(flow);
}

double Box::measure(LayoutContext& context, double width) const
{
    const QMarginsF& p = style_.padding;
    return p.top() + child_->measure(context, width - p.left() - p.right()) + p.bottom();
}

void Box::paint(Canvas& canvas, const QRectF& rect) const
{
    QPainter& painter = canvas.painter();
    if (style_.fill)
        painter.fillRect(rect, *style_.fill);
    if (style_.border) {
        // The pen straddles its path, so the path moves in by half the width: 0.25 for a border of
        // 0.5 keeps the whole stroke inside rect. The border adds nothing to the measured height,
        // so the padding has to leave room for it.
        const double half = style_.borderWidth / 2;
        painter.setPen(QPen(*style_.border, style_.borderWidth));
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(rect.adjusted(half, half, -half, -half));
    }
    child_->paint(canvas, rect.marginsRemoved(style_.padding));
}

double Box::naturalWidth(LayoutContext& context) const
{
    return style_.padding.left() + child_->naturalWidth(context) + style_.padding.right();
}

BlockPtr space(double height)
{
    return std::make_shared<Spacer>(height);
}

BlockPtr rule(double thickness, const QColor& color)
{
    return std::make_shared<Rule>(thickness, color);
}

BlockPtr column(BlockList children)
{
    return std::make_shared<Column>(std::move(children));
}

BlockPtr keepTogether(BlockList children)
{
    return std::make_shared<KeepTogether>(std::move(children));
}

BlockPtr box(BlockPtr child, BoxStyle style)
{
    return std::make_shared<Box>(std::move(child), std::move(style));
}

} // namespace reports::layout
