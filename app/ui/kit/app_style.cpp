/*
 * A proxy style over Fusion that draws the check box and radio button indicators itself, from the
 * option's palette, and leaves other primitives to Fusion. pixelMetric reports the same
 * indicatorSize that caps the drawing, so the space laid out and the shape painted agree.
 * Polishing also changes how labels read their text.
 */
#include "app/ui/kit/app_style.h"

#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QStyleFactory>
#include <QStyleOption>

#include <algorithm>

namespace ui {

namespace {

constexpr int indicatorSize = 18;

void drawCheckBox(const QStyleOption& option, QPainter& painter)
{
    const bool enabled = option.state & QStyle::State_Enabled;
    // A partly checked box is filled like a checked one; only the mark on it differs.
    const bool on = option.state & (QStyle::State_On | QStyle::State_NoChange);
    const QPalette::ColorGroup group = enabled ? QPalette::Normal : QPalette::Disabled;
    // Disabled boxes use one colour whether on or off, so the fill alone tells them apart.
    const QColor edge = enabled ? option.palette.color(group, on ? QPalette::Highlight : QPalette::PlaceholderText)
                                : option.palette.color(QPalette::Disabled, QPalette::Text);
    // The smallest of the three keeps the box square and inside its rectangle: 14 by 20 gives a
    // side of 14.
    const int side = std::min({option.rect.width(), option.rect.height(), indicatorSize});
    QRectF box(0, 0, side, side);
    box.moveCenter(QRectF(option.rect).center());
    // The painter is the caller's, so its pen, brush and hints are put back at the end.
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    if (on) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(edge);
        // The fill is inset by 1. The empty box is inset by 2 but its pen, 2 wide, reaches 1
        // further out, so both states have the same outer edge.
        painter.drawRoundedRect(box.adjusted(1, 1, -1, -1), 2, 2);
        // The stroke grows with the box, 18 / 8 = 2.25 at full size. On a disabled box the mark
        // takes the window colour and looks cut out of the fill.
        QPen mark(enabled ? option.palette.color(group, QPalette::HighlightedText) : option.palette.color(QPalette::Window),
                  side / 8.0, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
        painter.setPen(mark);
        painter.setBrush(Qt::NoBrush);
        const double s = side;
        const QPointF o = box.topLeft();
        if (option.state & QStyle::State_NoChange) {
            painter.drawLine(o + QPointF(s * 0.28, s * 0.5), o + QPointF(s * 0.72, s * 0.5));
        } else {
            QPainterPath tick;
            tick.moveTo(o + QPointF(s * 0.25, s * 0.52));
            tick.lineTo(o + QPointF(s * 0.43, s * 0.70));
            tick.lineTo(o + QPointF(s * 0.76, s * 0.33));
            painter.drawPath(tick);
        }
    } else {
        painter.setPen(QPen(edge, 2));
        painter.setBrush(Qt::NoBrush);
        painter.drawRoundedRect(box.adjusted(2, 2, -2, -2), 2, 2);
    }
    painter.restore();
}

// A ring in the muted text colour; on, a ring and a dot in the accent.
void drawRadioButton(const QStyleOption& option, QPainter& painter)
{
    const bool enabled = option.state & QStyle::State_Enabled;
    const bool on = option.state & QStyle::State_On;
    const QColor colour = enabled ? option.palette.color(QPalette::Normal, on ? QPalette::Highlight : QPalette::PlaceholderText)
                                  : option.palette.color(QPalette::Disabled, QPalette::Text);
    const int side = std::min({option.rect.width(), option.rect.height(), indicatorSize});
    QRectF ring(0, 0, side, side);
    ring.moveCenter(QRectF(option.rect).center());
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(colour, 2));
    painter.setBrush(Qt::NoBrush);
    painter.drawEllipse(ring.adjusted(2, 2, -2, -2));
    if (on) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(colour);
        // At side 18 the inset is 5.4, which leaves a dot 7.2 across inside the ring.
        const double inset = side * 0.3;
        painter.drawEllipse(ring.adjusted(inset, inset, -inset, -inset));
    }
    painter.restore();
}

} // namespace

// The proxy takes ownership of the Fusion style created here.
AppStyle::AppStyle() : QProxyStyle(QStyleFactory::create(QStringLiteral("Fusion"))) {}

void AppStyle::polish(QWidget* widget)
{
    QProxyStyle::polish(widget);
    // With AutoText, Qt would render text that looks like HTML as rich text. A label that needs
    // markup must ask for RichText explicitly; formats other than AutoText are left as they are.
    if (auto* label = qobject_cast<QLabel*>(widget); label && label->textFormat() == Qt::AutoText)
        label->setTextFormat(Qt::PlainText);
}

void AppStyle::drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                             const QWidget* widget) const
{
    if (element == PE_IndicatorCheckBox && option && painter) {
        drawCheckBox(*option, *painter);
        return;
    }
    if (element == PE_IndicatorRadioButton && option && painter) {
        drawRadioButton(*option, *painter);
        return;
    }
    QProxyStyle::drawPrimitive(element, option, painter, widget);
}

int AppStyle::pixelMetric(PixelMetric metric, const QStyleOption* option, const QWidget* widget) const
{
    // The exclusive metrics are those of radio buttons, so both kinds of indicator take the same
    // space.
    if (metric == PM_IndicatorWidth || metric == PM_IndicatorHeight || metric == PM_ExclusiveIndicatorWidth ||
        metric == PM_ExclusiveIndicatorHeight)
        return indicatorSize;
    return QProxyStyle::pixelMetric(metric, option, widget);
}

} // namespace ui
