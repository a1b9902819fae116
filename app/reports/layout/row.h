#pragma once

#include "app/reports/layout/block.h"
#include "app/reports/layout/widths.h"

namespace reports::layout {

// Blocks side by side, each as wide as its Width says, aligned at the top, centre or bottom of
// the tallest. Never splits.
class Row : public Block {
public:
    struct Child {
        BlockPtr block;
        Width width = Width::flex(1);
    };

    Row(std::vector<Child> children, Qt::Alignment verticalAlign = Qt::AlignTop, double gap = 0)
        : children_(std::move(children)), align_(verticalAlign), gap_(gap) {}

    double measure(LayoutContext& context, double width) const override;
    void paint(Canvas& canvas, const QRectF& rect) const override;
    double naturalWidth(LayoutContext& context) const override;
    QStringList outlineTitles() const override;

private:
    std::vector<double> widths(LayoutContext& context, double width) const;

    std::vector<Child> children_;
    Qt::Alignment align_;
    double gap_;
};

// Shorthands; flexibleSpace() takes what a row has left over, pushing its neighbours apart.
BlockPtr row(std::vector<Row::Child> children, Qt::Alignment verticalAlign = Qt::AlignTop, double gap = 0);
BlockPtr flexibleSpace();

} // namespace reports::layout
