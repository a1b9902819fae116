#pragma once

#include "app/reports/layout/block.h"
#include "app/reports/layout/widths.h"

#include <QColor>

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

// Rows of cells under columns; with a header row, that row is repeated at the top of every page
// the table continues on. In a page flow the table breaks only between rows. A cell is any
// block (usually a Text with its alignment and a line cap, or a Picture); a table without a
// header row is a grid.
class Table : public Block {
public:
    Table(std::vector<TableColumn> columns, TableRow header, std::vector<TableRow> rows, TableStyle style);

    double measure(LayoutContext& context, double width) const override;
    void paint(Canvas& canvas, const QRectF& rect) const override;
    double naturalWidth(LayoutContext& context) const override;
    void flow(Flow& flow) const override;

private:
    std::vector<double> columnWidths(LayoutContext& context, double width) const;
    // The height of each cell's content and the row's height (tallest cell and its padding).
    std::vector<float> cellHeights(LayoutContext& context, const TableRow& row, const std::vector<double>& widths) const;
    double rowHeight(const TableRow& row, const std::vector<float>& cellHeights) const;
    void paintRow(Canvas& canvas, const TableRow& row, bool isHeader, const std::vector<double>& widths,
                  const std::vector<float>& cellHeights, const QRectF& rect) const;

    std::vector<TableColumn> columns_;
    TableRow header_;
    std::vector<TableRow> rows_;
    TableStyle style_;
};

BlockPtr table(std::vector<TableColumn> columns, TableRow header, std::vector<TableRow> rows, TableStyle style);

} // namespace reports::layout
