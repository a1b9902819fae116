#pragma once

#include "app/reports/layout/layout_context.h"

#include <QColor>
#include <QGlyphRun>
#include <QPointF>
#include <QRawFont>
#include <QVector>

#include <vector>

class QPainter;
class QTextLayout;

namespace reports::layout {

// The painter of one page and the text gathered for it. Lines, fills and pictures are painted at
// once; text is gathered per face and colour and drawn as a few glyph runs when the page ends,
// which is far cheaper in the PDF writer than one text call per piece of text.
class Canvas {
public:
    Canvas(QPainter& painter, LayoutContext& context) : painter_(painter), context_(context) {}

    QPainter& painter() const { return painter_; }
    LayoutContext& context() const { return context_; }

    // The laid-out text at origin, the characters [from, from + length) in colour (all when
    // length is negative).
    void addText(const QTextLayout& layout, const QPointF& origin, const QColor& color, int from = -1, int length = -1);
    // Glyphs of the font at their positions on the page.
    void addGlyphs(const QRawFont& font, const QColor& color, const QVector<quint32>& glyphs,
                   const QVector<QPointF>& positions);
    // Draws the gathered text and forgets it.
    void flush();

private:
    struct Run;
    Run& runFor(const QRawFont& font, const QColor& color);

    struct Run {
        QRawFont font;
        QColor color;
        QVector<quint32> glyphs;
        QVector<QPointF> positions;
    };

    QPainter& painter_;
    LayoutContext& context_;
    std::vector<Run> runs_;
};

} // namespace reports::layout
