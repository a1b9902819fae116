#include "app/reports/layout/canvas.h"

#include <QPainter>
#include <QTextLayout>

namespace reports::layout {

void Canvas::addText(const QTextLayout& layout, const QPointF& origin, const QColor& color, int from, int length)
{
    for (const QGlyphRun& glyphRun : layout.glyphRuns(from, length)) {
        const QRawFont font = glyphRun.rawFont();
        auto run = std::find_if(runs_.begin(), runs_.end(),
                                [&](const Run& r) { return r.color == color && r.font == font; });
        if (run == runs_.end()) {
            runs_.push_back(Run{font, color, {}, {}});
            run = std::prev(runs_.end());
        }
        run->glyphs += glyphRun.glyphIndexes();
        for (const QPointF& position : glyphRun.positions())
            run->positions.append(position + origin);
    }
}

void Canvas::flush()
{
    for (const Run& run : runs_) {
        QGlyphRun glyphRun;
        glyphRun.setRawFont(run.font);
        glyphRun.setGlyphIndexes(run.glyphs);
        glyphRun.setPositions(run.positions);
        painter_.setPen(run.color);
        painter_.drawGlyphRun(QPointF(0, 0), glyphRun);
    }
    runs_.clear();
}

} // namespace reports::layout
