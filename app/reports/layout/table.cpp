#include "app/reports/layout/table.h"

#include <QPainter>
#include <QPen>

#include <algorithm>
#include <limits>
#include <numeric>
#include <stdexcept>

namespace reports::layout {

struct Table::TallRow {
    const TableRow* row;
    std::shared_ptr<const std::vector<double>> widths;
    // Per cell: the heights at which it may be cut, the last its whole height.
    std::vector<std::vector<double>> cuts;
    int header;
};

Table::Table(std::vector<TableColumn> columns, TableRow header, std::vector<TableRow> rows, TableStyle style)
    : columns_(std::move(columns)), header_(std::move(header)), rows_(std::move(rows)), style_(std::move(style))
{
    const auto fits = [this](const TableRow& row) { return row.empty() || row.size() == columns_.size(); };
    if (!fits(header_) || !std::all_of(rows_.begin(), rows_.end(), fits))
        throw std::invalid_argument("A table row has another number of cells than the table has columns");
}

std::vector<double> Table::columnWidths(LayoutContext& context, double width) const
{
    std::vector<Width> specs;
    double fixedTotal = 0;
    for (const TableColumn& column : columns_)
        specs.push_back(column.width);
    const auto contentWidth = [&](std::size_t i) {
        double widest = 0;
        if (!header_.empty())
            widest = header_[i]->naturalWidth(context);
        for (const TableRow& row : rows_) {
            if (!row.empty())
                widest = std::max(widest, row[i]->naturalWidth(context));
        }
        return widest + 2 * columns_[i].padding;
    };
    if (!style_.fillWidth) {
        for (std::size_t i = 0; i < specs.size(); ++i)
            fixedTotal += specs[i].kind == Width::Kind::fixed ? specs[i].value
                        : specs[i].kind == Width::Kind::content ? contentWidth(i) : 0;
        width = std::min(width, fixedTotal);
    }
    const auto minimumWidth = [&](std::size_t i) {
        MinimumWidth widest;
        const auto widen = [&](const BlockPtr& cell) {
            const MinimumWidth cellWidth = cell->minimumWidth(context);
            widest.required = std::max(widest.required, cellWidth.required);
            widest.preferred = std::max(widest.preferred, cellWidth.preferred);
        };
        if (!header_.empty())
            widen(header_[i]);
        for (const TableRow& row : rows_) {
            if (!row.empty())
                widen(row[i]);
        }
        const double padding = 2 * columns_[i].padding;
        return MinimumWidth{widest.required + padding, widest.preferred + padding};
    };
    return resolveWidths(specs, width, 0, contentWidth, minimumWidth);
}

std::vector<float> Table::cellHeights(LayoutContext& context, const TableRow& row, const std::vector<double>& widths) const
{
    std::vector<float> heights(row.size());
    for (std::size_t i = 0; i < row.size(); ++i)
        heights[i] = float(row[i]->measure(context, widths[i] - 2 * columns_[i].padding));
    return heights;
}

double Table::rowHeight(const TableRow& row, const std::vector<float>& cellHeights) const
{
    double tallest = 0;
    for (std::size_t i = 0; i < row.size(); ++i)
        tallest = std::max(tallest, double(cellHeights[i]) + 2 * columns_[i].padding);
    return tallest;
}

double Table::measure(LayoutContext& context, double width) const
{
    const std::vector<double> widths = columnWidths(context, width);
    double height = header_.empty() ? 0 : rowHeight(header_, cellHeights(context, header_, widths));
    for (const TableRow& row : rows_)
        height += rowHeight(row, cellHeights(context, row, widths));
    return height;
}

double Table::naturalWidth(LayoutContext& context) const
{
    const std::vector<double> widths = columnWidths(context, 1e6);
    return std::accumulate(widths.begin(), widths.end(), 0.0);
}

void Table::paintRow(Canvas& canvas, const TableRow& row, bool isHeader, const std::vector<double>& widths,
                     const std::vector<float>& cellHeights, const QRectF& rect, const RowPart* part) const
{
    QPainter& painter = canvas.painter();
    const double tableWidth = std::accumulate(widths.begin(), widths.end(), 0.0);
    const QRectF area(rect.left(), rect.top(), tableWidth, rect.height());
    if (isHeader && style_.headerFill)
        painter.fillRect(area, *style_.headerFill);
    double x = rect.left();
    for (std::size_t i = 0; i < row.size(); ++i) {
        const double padding = columns_[i].padding;
        const double innerWidth = widths[i] - 2 * padding;
        if (!isHeader && columns_[i].fill)
            painter.fillRect(QRectF(x, rect.top(), widths[i], rect.height()), *columns_[i].fill);
        if (part) {
            if (part->to[i] > part->from[i])
                row[i]->paintPart(canvas, QRectF(x + padding, rect.top() + padding, innerWidth, part->to[i] - part->from[i]),
                                  part->from[i], part->to[i]);
            x += widths[i];
            continue;
        }
        const double height = cellHeights[i];
        double y = rect.top() + padding;
        if (style_.verticalAlign & Qt::AlignVCenter)
            y = rect.top() + (rect.height() - height) / 2;
        else if (style_.verticalAlign & Qt::AlignBottom)
            y = rect.bottom() - padding - height;
        row[i]->paint(canvas, QRectF(x + padding, y, innerWidth, height));
        x += widths[i];
    }
    if (style_.lineWidth > 0) {
        painter.setPen(QPen(style_.lineColor, style_.lineWidth));
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(area);
        double edge = rect.left();
        for (std::size_t i = 0; i + 1 < widths.size(); ++i) {
            edge += widths[i];
            painter.drawLine(QPointF(edge, area.top()), QPointF(edge, area.bottom()));
        }
    }
}

void Table::paint(Canvas& canvas, const QRectF& rect) const
{
    const std::vector<double> widths = columnWidths(canvas.context(), rect.width());
    double y = rect.top();
    const auto paintOne = [&](const TableRow& row, bool isHeader) {
        const std::vector<float> heights = cellHeights(canvas.context(), row, widths);
        const double height = rowHeight(row, heights);
        paintRow(canvas, row, isHeader, widths, heights, QRectF(rect.left(), y, rect.width(), height));
        y += height;
    };
    if (!header_.empty())
        paintOne(header_, true);
    for (const TableRow& row : rows_)
        paintOne(row, false);
}

void Table::flow(Flow& flow) const
{
    auto widths = std::make_shared<const std::vector<double>>(columnWidths(flow.context(), flow.width()));
    int header = -1;
    double headerHeight = 0;
    if (!header_.empty()) {
        Piece piece;
        std::vector<float> heights = cellHeights(flow.context(), header_, *widths);
        piece.height = headerHeight = rowHeight(header_, heights);
        piece.paint = [this, widths, heights = std::move(heights)](Canvas& canvas, const QRectF& rect) {
            paintRow(canvas, header_, true, *widths, heights, rect);
        };
        piece.keepWithNext = !rows_.empty();
        header = flow.add(std::move(piece));
    }
    // The height a row has on a page under the repeated header row.
    const double room = flow.pageBodyHeight() - headerHeight;
    for (const TableRow& row : rows_) {
        // A row keeps only its measured heights until it is painted.
        Piece piece;
        std::vector<float> heights = cellHeights(flow.context(), row, *widths);
        piece.height = rowHeight(row, heights);
        if (piece.height > room && room > 0) {
            auto tall = std::make_shared<TallRow>(TallRow{&row, widths, {}, header});
            for (std::size_t i = 0; i < row.size(); ++i)
                tall->cuts.push_back(row[i]->cutPoints(flow.context(), (*widths)[i] - 2 * columns_[i].padding));
            flow.add(tallRowPiece(std::move(tall), std::vector<double>(row.size(), 0)));
            continue;
        }
        piece.paint = [this, widths, heights = std::move(heights), &row](Canvas& canvas, const QRectF& rect) {
            paintRow(canvas, row, false, *widths, heights, rect);
        };
        piece.repeatHeader = header;
        flow.add(std::move(piece));
    }
}

Piece Table::tallRowPiece(std::shared_ptr<const TallRow> tall, std::vector<double> done) const
{
    constexpr double leeway = 0.01;
    // The part of the rest that fits in room: of each cell, the lines that fit, but at least one.
    const auto partFor = [this, tall, done](double room) {
        RowPart part{done, done};
        double height = 0;
        for (std::size_t i = 0; i < done.size(); ++i) {
            const double padding = columns_[i].padding;
            const double limit = done[i] + room - 2 * padding;
            for (const double cut : tall->cuts[i]) {
                if (cut <= done[i] + leeway)
                    continue;
                if (cut > limit + leeway && part.to[i] > done[i])
                    break;
                part.to[i] = cut;
                if (cut > limit + leeway)
                    break;
            }
            if (part.to[i] > done[i])
                height = std::max(height, part.to[i] - done[i] + 2 * padding);
        }
        return std::pair{part, height};
    };
    const auto pieceOf = [this, tall](RowPart part, double height) {
        Piece piece;
        piece.height = height;
        piece.paint = [this, tall, part = std::move(part)](Canvas& canvas, const QRectF& rect) {
            paintRow(canvas, *tall->row, false, *tall->widths, {}, rect, &part);
        };
        piece.repeatHeader = tall->header;
        return piece;
    };
    // The whole rest, and its least first part.
    auto [whole, height] = partFor(std::numeric_limits<double>::infinity());
    Piece piece = pieceOf(whole, height);
    piece.leastHeight = partFor(0).second;
    piece.cut = [this, tall, partFor, pieceOf](double room) {
        auto [part, partHeight] = partFor(room);
        std::pair<Piece, Piece> cut{pieceOf(part, partHeight), tallRowPiece(tall, part.to)};
        return cut;
    };
    // Nothing left to cut: the rest is placed whole.
    bool left = false;
    for (std::size_t i = 0; i < done.size(); ++i)
        left = left || whole.to[i] > done[i] + leeway;
    if (!left)
        piece.cut = nullptr;
    return piece;
}

BlockPtr table(std::vector<TableColumn> columns, TableRow header, std::vector<TableRow> rows, TableStyle style)
{
    return std::make_shared<Table>(std::move(columns), std::move(header), std::move(rows), std::move(style));
}

} // namespace reports::layout
