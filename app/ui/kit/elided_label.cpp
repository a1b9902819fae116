/*
 * Paints the label's text itself, cut to the current width, and lets a layout shrink it to
 * nothing.
 */
#include "app/ui/kit/elided_label.h"

#include <QPainter>

namespace ui {

ElidedLabel::ElidedLabel(const QString& text, QWidget* parent) : QLabel(text, parent)
{
    // Ignored keeps a long text's width hint from widening the layout.
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
}

QSize ElidedLabel::minimumSizeHint() const
{
    return {0, QLabel::minimumSizeHint().height()};
}

void ElidedLabel::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const QRect area = contentsRect();
    painter.setPen(palette().color(foregroundRole()));
    // Cut afresh at each paint, so text() stays whole and a wider label shows more.
    painter.drawText(area, Qt::AlignLeft | Qt::AlignVCenter, fontMetrics().elidedText(text(), Qt::ElideRight, area.width()));
}

} // namespace ui

#include "moc_elided_label.cpp"
