#pragma once

#include "app/reports/layout/block.h"
#include "app/reports/layout/text_style.h"

#include <QString>

#include <memory>
#include <optional>
#include <vector>

class QTextLayout;

namespace reports::layout {

// A run of text in one style.
struct Span {
    QString text;
    TextStyle style;
};

struct TextOptions {
    Qt::Alignment align = Qt::AlignLeft;
    // At most this many lines are set, the rest of the text left out; 0 sets every line.
    int maxLines = 0;
    // Never broken across lines (an amount, a date): a table column is made at least as wide.
    bool keepWhole = false;
    // Never broken inside a word (a column's header).
    bool keepWords = false;
};

// A paragraph of one or more spans, wrapped at word boundaries (inside a word when a word is
// wider than the line); a line break in the text starts a new line. On its own in a page flow
// it splits between lines across pages.
class Text : public Block {
public:
    explicit Text(std::vector<Span> spans, TextOptions options = {});
    Text(QString text, TextStyle style, TextOptions options = {});

    double measure(LayoutContext& context, double width) const override;
    void paint(Canvas& canvas, const QRectF& rect) const override;
    double naturalWidth(LayoutContext& context) const override;
    // Required: the whole text when it is kept whole, its widest word when words are kept.
    // Preferred: at least the widest word, up to a limit past which a word breaks rather than
    // starve the columns beside it.
    MinimumWidth minimumWidth(LayoutContext& context) const override;
    void flow(Flow& flow) const override;
    // Between its lines.
    std::vector<double> cutPoints(LayoutContext& context, double width) const override;
    void paintPart(Canvas& canvas, const QRectF& rect, double from, double to) const override;

    const std::vector<Span>& spans() const { return spans_; }

private:
    bool isSingleLine() const;
    // The glyphs and advances of each line of a one-span text of simple script (no shaping
    // needed), broken to the width within the line cap; none for any other text.
    struct SimpleLine;
    std::optional<std::vector<SimpleLine>> simpleLines(LayoutContext& context, double width) const;
    bool fitsOnOneLine(LayoutContext& context, double width) const;
    std::unique_ptr<QTextLayout> layOut(LayoutContext& context, double width) const;
    // Paints lines [first, last] of the text laid out at rect's width, line first at rect's top.
    void paintLines(Canvas& canvas, const QRectF& rect, int first, int last) const;
    // Paints the lines that lie between the heights from and to, the height from at rect's top.
    void paintBetween(Canvas& canvas, const QRectF& rect, double from, double to) const;

    std::vector<Span> spans_;
    TextOptions options_;
};

struct HeadingOptions {
    double spaceAbove = 0;
    double spaceBelow = 0;
    // A level-1 heading is an entry of the document's outline.
    bool inOutline = true;
};

// A heading: one paragraph with space above and below that stays on the page of what follows it.
class Heading : public Block {
public:
    Heading(QString text, TextStyle style, HeadingOptions options = {});
    double measure(LayoutContext& context, double width) const override;
    void paint(Canvas& canvas, const QRectF& rect) const override;
    double naturalWidth(LayoutContext& context) const override;
    void flow(Flow& flow) const override;
    QStringList outlineTitles() const override;

private:
    QString title_;
    Text text_;
    HeadingOptions options_;
};

// Shorthands.
BlockPtr text(QString text, TextStyle style, TextOptions options = {});
BlockPtr spans(std::vector<Span> spans, TextOptions options = {});
BlockPtr heading(QString text, TextStyle style, HeadingOptions options = {});

} // namespace reports::layout
