/*
 * Gathers glyphs into one run per font and colour, then draws the runs together on flush. Since
 * fills and lines are painted at once, gathered text lands on top of them, whatever the order of
 * calls.
 */
#include "app/reports/layout/canvas.h"

#include <QPainter>
#include <QTextLayout>

namespace reports::layout {

Canvas::Run& Canvas::runFor(const QRawFont& font, const QColor& color)
{
    auto run = std::find_if(runs_.begin(), runs_.end(), [&](const Run& r) { return r.color == color && r.font == font; });
    if (run != runs_.end())
        return *run;
    runs_.push_back(Run{font, color, {}, {}});
    // The reference holds only until the next new run, which may move the vector's storage.
    return runs_.back();
}

void Canvas::addText(const QTextLayout& layout, const QPointF& origin, const QColor& color, int from, int length)
{
    for (const QGlyphRun& glyphRun : layout.glyphRuns(from, length)) {
        Run& run = runFor(glyphRun.rawFont(), color);
        run.glyphs += glyphRun.glyphIndexes();
        // Positions become page coordinates here, so pieces with different origins can share a run
        // that flush draws at (0, 0).
        for (const QPointF& position : glyphRun.positions())
            run.positions.append(position + origin);
    }
}

void Canvas::addGlyphs(const QRawFont& font, const QColor& color, const QVector<quint32>& glyphs,
                       const QVector<QPointF>& positions)
{
    Run& run = runFor(font, color);
    run.glyphs += glyphs;
    run.positions += positions;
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
    // The same canvas serves every page, so runs left here would be drawn again on the next one.
    runs_.clear();
}

} // namespace reports::layout
