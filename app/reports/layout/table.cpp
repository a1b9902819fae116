/*
 * Sizes a table's columns from its cells, then turns header and rows into pieces that a flow can
 * place on pages. Rows are fetched in slices and checked as they come, so a table need not hold
 * them all at once. A first flow stores column widths and cell heights in the flow's measures; a
 * later one reads them back instead of measuring again, which requires the same rows in the same
 * order. A row too tall for a page becomes a piece that can be cut, each rest being cut again in
 * turn. The pieces refer back to the table, so it must outlive them.
 */
#include "app/reports/layout/table.h"

#include <QPainter>
#include <QPen>

#include <algorithm>
#include <limits>
#include <numeric>
#include <stdexcept>

namespace reports::layout {

namespace {

// Rows made beforehand, handed out a slice at a time.
class HeldRows : public TableRows {
public:
    explicit HeldRows(std::vector<TableRow> rows) : rows_(std::move(rows)) {}
    std::size_t size() const override { return rows_.size(); }
    std::vector<TableRow> rows(std::size_t from, std::size_t to) const override
    {
        // The range excludes to. The rows are copied because the caller may move them out of the
        // slice, and a second pass must still find them here; the cells themselves are shared.
        return {rows_.begin() + std::ptrdiff_t(from), rows_.begin() + std::ptrdiff_t(to)};
    }

private:
    std::vector<TableRow> rows_;
};

} // namespace

// What all the parts of one over-tall row share, kept alive by the pieces that still need it.
struct Table::TallRow {
    TableRow row;
    std::shared_ptr<const std::vector<double>> widths;
    // Per cell: the heights at which it may be cut, the last its whole height.
    std::vector<std::vector<double>> cuts;
    std::shared_ptr<const Piece> header;
};

Table::Table(std::vector<TableColumn> columns, TableRow header, std::shared_ptr<const TableRows> rows, TableStyle style)
    : columns_(std::move(columns)), header_(std::move(header)), rows_(std::move(rows)), style_(std::move(style))
{
    // An empty header means no header row. Body rows are checked when they are fetched, as they
    // may not exist yet.
    if (!header_.empty() && header_.size() != columns_.size())
        throw std::invalid_argument("A table row has another number of cells than the table has columns");
}

// Visits the rows in order with their index in the whole table. If rowSlice were 100, 250 rows
// would come as 0 to 100, 100 to 200 and 200 to 250. A slice is dropped before the next is made,
// so a visitor that needs a row for longer must copy it or move it out.
void Table::forEachRow(const std::function<void(std::size_t, TableRow&)>& each, const std::function<void()>& checkpoint) const
{
    const std::size_t count = rows_->size();
    for (std::size_t from = 0; from < count; from += rowSlice) {
        if (checkpoint)
            checkpoint();
        const std::size_t to = std::min(count, from + rowSlice);
        std::vector<TableRow> slice = rows_->rows(from, to);
        // Later steps find stored heights by row index, so a slice of another length would shift
        // them.
        if (slice.size() != to - from)
            throw std::logic_error("A table's rows came in another number than asked for");
        for (std::size_t i = 0; i < slice.size(); ++i) {
            // Measuring a row's cells may take a while: the cancel is heard at every row.
            if (checkpoint && i > 0)
                checkpoint();
            // An empty row is allowed and has no height; any other must have one cell per column.
            if (!slice[i].empty() && slice[i].size() != columns_.size())
                throw std::invalid_argument("A table row has another number of cells than the table has columns");
            each(from + i, slice[i]);
        }
    }
}

// Reads all the rows once before any width is known, so the widths suit the whole table and not
// just one page of it. Fixed columns skip the cell measuring.
std::vector<double> Table::columnWidths(LayoutContext& context, double width, const std::function<void()>& checkpoint) const
{
    std::vector<Width> specs;
    for (const TableColumn& column : columns_)
        specs.push_back(column.width);
    // What every column's cells need, gathered in one pass over the rows: how wide they would be,
    // and how narrow they may be.
    std::vector<double> natural(columns_.size(), 0);
    std::vector<MinimumWidth> minimum(columns_.size());
    const auto widen = [&](std::size_t i, const BlockPtr& cell) {
        if (specs[i].kind == Width::Kind::content)
            natural[i] = std::max(natural[i], cell->naturalWidth(context));
        if (specs[i].kind == Width::Kind::flex) {
            const MinimumWidth cellWidth = cell->minimumWidth(context);
            minimum[i].required = std::max(minimum[i].required, cellWidth.required);
            minimum[i].preferred = std::max(minimum[i].preferred, cellWidth.preferred);
        }
    };
    const auto widenRow = [&](std::size_t, const TableRow& row) {
        for (std::size_t i = 0; i < row.size(); ++i)
            widen(i, row[i]);
    };
    // The header counts like any row, so its labels widen the columns too; an empty one changes
    // nothing.
    widenRow(0, header_);
    forEachRow(widenRow, checkpoint);
    // Cells are measured without padding, so it is added here on both sides: a natural 40 with
    // padding 4 asks for 48, and cellHeights takes the 8 off again.
    const auto contentWidth = [&](std::size_t i) { return natural[i] + 2 * columns_[i].padding; };
    // A table that need not fill the width is narrowed to its fixed and content columns together;
    // flex columns add nothing to that sum.
    if (!style_.fillWidth) {
        double fixedTotal = 0;
        for (std::size_t i = 0; i < specs.size(); ++i)
            fixedTotal += specs[i].kind == Width::Kind::fixed ? specs[i].value
                        : specs[i].kind == Width::Kind::content ? contentWidth(i) : 0;
        width = std::min(width, fixedTotal);
    }
    const auto minimumWidth = [&](std::size_t i) {
        const double padding = 2 * columns_[i].padding;
        return MinimumWidth{minimum[i].required + padding, minimum[i].preferred + padding};
    };
    return resolveWidths(specs, width, 0, contentWidth, minimumWidth);
}

// Heights without padding, at the inner width of each column. An empty row gives an empty list.
// Floats take half the room of doubles, which matters because flow stores one for every cell of
// the table.
std::vector<float> Table::cellHeights(LayoutContext& context, const TableRow& row, const std::vector<double>& widths) const
{
    std::vector<float> heights(row.size());
    for (std::size_t i = 0; i < row.size(); ++i)
        heights[i] = float(row[i]->measure(context, widths[i] - 2 * columns_[i].padding));
    return heights;
}

// Padding belongs to the column, so the tallest cell need not decide: heights 10 and 24 with
// paddings 3 and 2 give 16 and 28, hence 28.
double Table::rowHeight(const TableRow& row, const std::vector<float>& cellHeights) const
{
    double tallest = 0;
    for (std::size_t i = 0; i < row.size(); ++i)
        tallest = std::max(tallest, double(cellHeights[i]) + 2 * columns_[i].padding);
    return tallest;
}

// Goes through the rows twice, as no height can be measured before the widths are settled.
double Table::measure(LayoutContext& context, double width) const
{
    const std::vector<double> widths = columnWidths(context, width);
    double height = header_.empty() ? 0 : rowHeight(header_, cellHeights(context, header_, widths));
    forEachRow([&](std::size_t, const TableRow& row) { height += rowHeight(row, cellHeights(context, row, widths)); });
    return height;
}

double Table::naturalWidth(LayoutContext& context) const
{
    // The million is the width offered, far more than a page has; the result is the sum of the
    // columns resolved against it.
    const std::vector<double> widths = columnWidths(context, 1e6);
    return std::accumulate(widths.begin(), widths.end(), 0.0);
}

// Paints fills first, then cells, then lines, so that nothing covers the text or the grid. With a
// part given, cellHeights is not read and may be empty.
void Table::paintRow(Canvas& canvas, const TableRow& row, bool isHeader, const std::vector<double>& widths,
                     const std::vector<float>& cellHeights, const QRectF& rect, const RowPart* part) const
{
    QPainter& painter = canvas.painter();
    const double tableWidth = std::accumulate(widths.begin(), widths.end(), 0.0);
    // Fill and outline follow the sum of the columns, which may be less than the width of rect.
    const QRectF area(rect.left(), rect.top(), tableWidth, rect.height());
    if (isHeader && style_.headerFill)
        painter.fillRect(area, *style_.headerFill);
    double x = rect.left();
    for (std::size_t i = 0; i < row.size(); ++i) {
        const double padding = columns_[i].padding;
        const double innerWidth = widths[i] - 2 * padding;
        if (!isHeader && columns_[i].fill)
            painter.fillRect(QRectF(x, rect.top(), widths[i], rect.height()), *columns_[i].fill);
        // A cut row sets its cells at the top, whatever the alignment. A cell already finished
        // paints nothing, but x still moves on so that the next one stays in its column.
        if (part) {
            if (part->to[i] > part->from[i])
                row[i]->paintPart(canvas, QRectF(x + padding, rect.top() + padding, innerWidth, part->to[i] - part->from[i]),
                                  part->from[i], part->to[i]);
            x += widths[i];
            continue;
        }
        const double height = cellHeights[i];
        double y = rect.top() + padding;
        // In a row 40 high at y 100 with padding 4, a cell 10 high starts at 115 when centred, 126
        // at the bottom and 104 at the top.
        if (style_.verticalAlign & Qt::AlignVCenter)
            y = rect.top() + (rect.height() - height) / 2;
        else if (style_.verticalAlign & Qt::AlignBottom)
            y = rect.bottom() - padding - height;
        row[i]->paint(canvas, QRectF(x + padding, y, innerWidth, height));
        x += widths[i];
    }
    if (style_.lineWidth > 0) {
        painter.setPen(QPen(style_.lineColor, style_.lineWidth));
        // Without this a brush left on the painter would fill the outline over the cells.
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(area);
        double edge = rect.left();
        // Inner edges only, the outer ones being part of the outline. Writing i + 1 avoids
        // wrapping when there are no columns.
        for (std::size_t i = 0; i + 1 < widths.size(); ++i) {
            edge += widths[i];
            painter.drawLine(QPointF(edge, area.top()), QPointF(edge, area.bottom()));
        }
    }
}

// Paints the table in one go without page breaks, measuring again at the width of rect.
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
    forEachRow([&](std::size_t, const TableRow& row) { paintOne(row, false); });
}

// Adds the header and then one piece per row. Painting happens later through the closures, which
// therefore own the heights, the shared widths and, for body rows, the row.
void Table::flow(Flow& flow) const
{
    const std::function<void()> checkpoint = [&flow] { flow.checkpoint(); };
    TableMeasures& measured = flow.tableMeasures(rows_->size());
    // Stored widths mean an earlier pass has measured this table. A table without columns stores
    // none in any pass, so it counts as remembered too.
    const bool remembered = !measured.columnWidths.empty() || columns_.empty();
    if (!remembered)
        measured.columnWidths = columnWidths(flow.context(), flow.width(), checkpoint);
    // The stored heights are addressed by row index, so another number of rows would read the
    // wrong ones or past the end.
    if (measured.rowCount != rows_->size())
        throw std::logic_error("A table was made with other rows the second time");
    auto widths = std::make_shared<const std::vector<double>>(measured.columnWidths);
    std::shared_ptr<const Piece> header;
    double headerHeight = 0;
    if (!header_.empty()) {
        Piece piece;
        std::vector<float> heights = cellHeights(flow.context(), header_, *widths);
        piece.height = headerHeight = rowHeight(header_, heights);
        piece.paint = [this, widths, heights = std::move(heights)](Canvas& canvas, const QRectF& rect) {
            paintRow(canvas, header_, true, *widths, heights, rect);
        };
        // With no rows to follow, the header must not cling to whatever comes after the table.
        piece.keepWithNext = rows_->size() > 0;
        // The copy for repeating must be taken before the piece is moved into the flow.
        header = std::make_shared<const Piece>(piece);
        flow.add(std::move(piece));
    }
    // The height a row has on a page under the repeated header row.
    const double room = flow.pageBodyHeight() - headerHeight;
    const std::size_t cells = columns_.size();
    forEachRow(
        [&](std::size_t index, TableRow& row) {
            // A row keeps only its measured heights until it is painted; the row itself goes with
            // its piece.
            std::vector<float> heights;
            // Heights lie row after row, one per column: with 3 columns, row 2 starts at position
            // 6.
            if (remembered && !row.empty()) {
                const auto first = measured.cellHeights.begin() + std::ptrdiff_t(index * cells);
                heights.assign(first, first + std::ptrdiff_t(cells));
            } else {
                heights = cellHeights(flow.context(), row, *widths);
                if (!remembered)
                    measured.cellHeights.insert(measured.cellHeights.end(), heights.begin(), heights.end());
                // An empty row measures no cells, so zeros fill its place and the rows after it
                // keep their positions.
                if (!remembered && row.empty())
                    measured.cellHeights.insert(measured.cellHeights.end(), cells, 0.0f);
            }
            Piece piece;
            piece.height = rowHeight(row, heights);
            // With a body of 700 and a header of 30, room is 670 and a row of 900 is made
            // cuttable. If the header leaves no room at all, rows are placed whole.
            if (piece.height > room && room > 0) {
                auto tall = std::make_shared<TallRow>(TallRow{std::move(row), widths, {}, header});
                // Cut points are not among the stored measures, so they are asked for in each
                // pass.
                for (std::size_t i = 0; i < tall->row.size(); ++i)
                    tall->cuts.push_back(tall->row[i]->cutPoints(flow.context(), (*widths)[i] - 2 * columns_[i].padding));
                std::vector<double> done(tall->row.size(), 0);
                flow.add(tallRowPiece(std::move(tall), std::move(done)));
                return;
            }
            // The heights are moved only now that the row's height has been taken from them.
            piece.paint = [this, widths, heights = std::move(heights), row = std::move(row)](Canvas& canvas,
                                                                                              const QRectF& rect) {
                paintRow(canvas, row, false, *widths, heights, rect);
            };
            piece.repeatHeader = header;
            flow.add(std::move(piece));
        },
        checkpoint);
}

// Makes the piece for what is left of a tall row; done holds, per cell, the height already placed,
// starting at zero.
Piece Table::tallRowPiece(std::shared_ptr<const TallRow> tall, std::vector<double> done) const
{
    // Absorbs rounding, so that a cut equal to done or to the limit is not taken for one beyond
    // it.
    constexpr double leeway = 0.01;
    // The part of the rest that fits in room: of each cell, the lines that fit, but at least one.
    const auto partFor = [this, tall, done](double room) {
        RowPart part{done, done};
        double height = 0;
        for (std::size_t i = 0; i < done.size(); ++i) {
            const double padding = columns_[i].padding;
            // Cuts count from the top of the cell, not of this part. With done 100, room 60 and
            // padding 5 the limit is 150; of cuts 136, 148 and 160 the part ends at 148 and is 58
            // high.
            const double limit = done[i] + room - 2 * padding;
            for (const double cut : tall->cuts[i]) {
                if (cut <= done[i] + leeway)
                    continue;
                // A first cut beyond the limit is still taken, since a part without progress would
                // be cut forever. The part may then be higher than room.
                if (cut > limit + leeway && part.to[i] > done[i])
                    break;
                part.to[i] = cut;
                if (cut > limit + leeway)
                    break;
            }
            // Finished cells are left out, so their padding does not keep the part high.
            if (part.to[i] > done[i])
                height = std::max(height, part.to[i] - done[i] + 2 * padding);
        }
        return std::pair{part, height};
    };
    const auto pieceOf = [this, tall](RowPart part, double height) {
        Piece piece;
        piece.height = height;
        piece.paint = [this, tall, part = std::move(part)](Canvas& canvas, const QRectF& rect) {
            paintRow(canvas, tall->row, false, *tall->widths, {}, rect, &part);
        };
        piece.repeatHeader = tall->header;
        return piece;
    };
    // The whole rest, and its least first part.
    auto [whole, height] = partFor(std::numeric_limits<double>::infinity());
    Piece piece = pieceOf(whole, height);
    // With no room, each unfinished cell takes just its next cut.
    piece.leastHeight = partFor(0).second;
    // The closure holds its own copies, as it runs after this call has ended. The rest is made by
    // calling tallRowPiece with the new ends as done, so it repeats the header and can be cut in
    // turn.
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
    // Wraps the finished rows so that both forms share one path through Table.
    return table(std::move(columns), std::move(header), std::make_shared<const HeldRows>(std::move(rows)), std::move(style));
}

BlockPtr table(std::vector<TableColumn> columns, TableRow header, std::shared_ptr<const TableRows> rows, TableStyle style)
{
    return std::make_shared<Table>(std::move(columns), std::move(header), std::move(rows), std::move(style));
}

} // namespace reports::layout
