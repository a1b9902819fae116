#pragma once

#include "app/reports/layout/block.h"
#include "app/reports/layout/widths.h"

#include <QColor>

#include <memory>

#include <optional>
#include <vector>

namespace reports::layout {

struct TableColumn {
    Width width = Width::flex(1);
    // Space between the cell's edges and its content on every side.
    double padding = 3;
    // The background of the column's body cells (not of the header row).
    std::optional<QColor> fill{};
};

struct TableStyle {
    // Fill the width given; otherwise the table is only as wide as its fixed and content-sized
    // columns.
    bool fillWidth = true;
    // The lines around every cell; none when the width is 0.
    QColor lineColor = Qt::black;
    double lineWidth = 0.5;
    std::optional<QColor> headerFill;
    // Where a cell's content sits in the height of its row: top, centre or bottom.
    Qt::Alignment verticalAlign = Qt::AlignTop;
};

using TableRow = std::vector<BlockPtr>;

// The body rows of a table, made a slice at a time as the layout comes to them, so that a table
// of thousands of rows holds only the rows of the pages being made. Made the same each time.
class TableRows {
public:
    virtual ~TableRows() = default;
    virtual std::size_t size() const = 0;
    // Rows [from, to) in order.
    virtual std::vector<TableRow> rows(std::size_t from, std::size_t to) const = 0;
};

// What a table measured in the writer's first pass and uses again in its second: the widths of
// its columns and the content height of every body row's cells, row after row.
struct TableMeasures {
    std::size_t rowCount = 0;
    std::vector<double> columnWidths;
    std::vector<float> cellHeights;
};

// Rows of cells under columns; with a header row, that row is repeated at the top of every page
// the table continues on. In a page flow the table breaks between rows, and inside a row only
// when the row is taller than a page: the row then fills the page it starts on, its cells
// top-aligned, and each cell goes on where it was cut (between its lines) on the next page, so
// every value is printed whole. A cell is any block
// (usually a Text with its alignment, or a Picture); a table without a header row is a grid.
// Throws std::invalid_argument for a row with another number of cells than the table has columns.
class Table : public Block {
public:
    // Rows made a slice at a time are held only while the flow needs them.
    static constexpr std::size_t rowSlice = 200;

    Table(std::vector<TableColumn> columns, TableRow header, std::shared_ptr<const TableRows> rows, TableStyle style);

    double measure(LayoutContext& context, double width) const override;
    void paint(Canvas& canvas, const QRectF& rect) const override;
    double naturalWidth(LayoutContext& context) const override;
    void flow(Flow& flow) const override;

private:
    // Calls each with every body row in order, made a slice at a time, the checkpoint called before each.
    void forEachRow(const std::function<void(std::size_t, TableRow&)>& each,
                    const std::function<void()>& checkpoint = {}) const;
    std::vector<double> columnWidths(LayoutContext& context, double width,
                                     const std::function<void()>& checkpoint = {}) const;
    // The height of each cell's content and the row's height (tallest cell and its padding).
    std::vector<float> cellHeights(LayoutContext& context, const TableRow& row, const std::vector<double>& widths) const;
    double rowHeight(const TableRow& row, const std::vector<float>& cellHeights) const;
    // The part of each cell a piece of a row shows: its content from one height to another.
    struct RowPart {
        std::vector<double> from;
        std::vector<double> to;
    };
    void paintRow(Canvas& canvas, const TableRow& row, bool isHeader, const std::vector<double>& widths,
                  const std::vector<float>& cellHeights, const QRectF& rect, const RowPart* part = nullptr) const;
    // What is left of a row taller than a page from the heights done on (per cell) as a piece
    // of the page flow, to be cut where the page ends.
    struct TallRow;
    Piece tallRowPiece(std::shared_ptr<const TallRow> tall, std::vector<double> done) const;

    std::vector<TableColumn> columns_;
    TableRow header_;
    std::shared_ptr<const TableRows> rows_;
    TableStyle style_;
};

// A table of rows made beforehand, and one of rows made as the layout comes to them.
BlockPtr table(std::vector<TableColumn> columns, TableRow header, std::vector<TableRow> rows, TableStyle style);
BlockPtr table(std::vector<TableColumn> columns, TableRow header, std::shared_ptr<const TableRows> rows, TableStyle style);

} // namespace reports::layout
