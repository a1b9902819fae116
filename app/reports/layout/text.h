#pragma once

#include "app/reports/layout/block.h"
#include "app/reports/layout/text_style.h"

#include <QString>

#include <memory>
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
    void flow(Flow& flow) const override;

    const std::vector<Span>& spans() const { return spans_; }

private:
    bool isSingleLine() const;
    std::unique_ptr<QTextLayout> layOut(LayoutContext& context, double width) const;
    // Paints lines [first, last] of the text laid out at rect's width, line first at rect's top.
    void paintLines(Canvas& canvas, const QRectF& rect, int first, int last) const;

    std::vector<Span> spans_;
    TextOptions options_;
};

// A heading: a paragraph that stays on the page of what follows it and, at level 1, is an entry
// of the document's outline.
class Heading : public Text {
public:
    Heading(QString text, TextStyle style, bool inOutline = true);
    void flow(Flow& flow) const override;

private:
    bool inOutline_;
};

// Shorthands.
BlockPtr text(QString text, TextStyle style, TextOptions options = {});
BlockPtr spans(std::vector<Span> spans, TextOptions options = {});
BlockPtr heading(QString text, TextStyle style, bool inOutline = true);

} // namespace reports::layout
