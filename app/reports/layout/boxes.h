#pragma once

#include "app/reports/layout/block.h"

#include <QColor>
#include <QMarginsF>

#include <optional>

namespace reports::layout {

// Fixed vertical space; left out at the top of a page.
class Spacer : public Block {
public:
    explicit Spacer(double height) : height_(height) {}
    double measure(LayoutContext&, double) const override { return height_; }
    void paint(Canvas&, const QRectF&) const override {}
    void flow(Flow& flow) const override;

private:
    double height_;
};

// A horizontal line across the width.
class Rule : public Block {
public:
    Rule(double thickness, QColor color) : thickness_(thickness), color_(std::move(color)) {}
    double measure(LayoutContext&, double) const override { return thickness_; }
    void paint(Canvas& canvas, const QRectF& rect) const override;

private:
    double thickness_;
    QColor color_;
};

// Blocks one under the other. In a page flow each child flows on its own, so a column splits
// between (and inside) its children.
class Column : public Block {
public:
    explicit Column(BlockList children) : children_(std::move(children)) {}
    double measure(LayoutContext& context, double width) const override;
    void paint(Canvas& canvas, const QRectF& rect) const override;
    double naturalWidth(LayoutContext& context) const override;
    void flow(Flow& flow) const override;
    QStringList outlineTitles() const override;

private:
    BlockList children_;
};

// A column that goes onto one page whole; one taller than a page splits like a column.
class KeepTogether : public Column {
public:
    using Column::Column;
    void flow(Flow& flow) const override;
};

struct BoxStyle {
    QMarginsF padding;
    std::optional<QColor> fill;
    std::optional<QColor> border;
    double borderWidth = 0.5;
};

// A child inside padding, on a filled background and inside a border when asked; never splits.
class Box : public Block {
public:
    Box(BlockPtr child, BoxStyle style) : child_(std::move(child)), style_(std::move(style)) {}
    double measure(LayoutContext& context, double width) const override;
    void paint(Canvas& canvas, const QRectF& rect) const override;
    double naturalWidth(LayoutContext& context) const override;
    QStringList outlineTitles() const override { return child_->outlineTitles(); }

private:
    BlockPtr child_;
    BoxStyle style_;
};

// Shorthands.
BlockPtr space(double height);
BlockPtr rule(double thickness, const QColor& color);
BlockPtr column(BlockList children);
BlockPtr keepTogether(BlockList children);
BlockPtr box(BlockPtr child, BoxStyle style);

} // namespace reports::layout
