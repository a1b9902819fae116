/*
 * Makes the fonts of painted rows from the view's font and draws single lines with them. Compact
 * styles scale the view's size in points, while the others set a fixed pixel size and weight and
 * keep the rest, such as the family.
 */
#include "app/ui/kit/row_metrics.h"

#include <QFontMetrics>
#include <QPainter>

#include <algorithm>

namespace ui {

QFont RowMetrics::font(const QFont& base, Text text)
{
    // A compact row keeps to the view's font, the lines under its title a little smaller.
    if (text == Text::compactTitle || text == Text::compactLine) {
        QFont font = base;
        // A view font of 10 pt gives 9 pt here.
        if (text == Text::compactLine)
            font.setPointSizeF(base.pointSizeF() * 0.9);
        return font;
    }
    struct Style {
        int pixels;
        QFont::Weight weight;
    };
    const Style style = [text]() -> Style {
        switch (text) {
        case Text::title:
            return {16, QFont::Normal};
        case Text::titleMedium:
            return {16, QFont::Medium};
        case Text::body:
            return {14, QFont::Normal};
        case Text::bodyMedium:
            return {14, QFont::Medium};
        case Text::bodyBold:
            return {14, QFont::Bold};
        case Text::small:
            return {12, QFont::Normal};
        // A badge takes the return after the switch; the compact styles have returned earlier and
        // stand here to complete the cases.
        case Text::badge:
        case Text::compactTitle:
        case Text::compactLine:
            break;
        }
        return {11, QFont::Bold};
    }();
    QFont font = base;
    font.setPixelSize(style.pixels);
    font.setWeight(style.weight);
    return font;
}

void drawRowLine(QPainter* painter, const QRect& box, const QFont& font, const QColor& colour, const QString& text)
{
    painter->setFont(font);
    painter->setPen(colour);
    // Measured with the font set on the painter, so the cut matches what is drawn; a box of
    // negative width counts as 0.
    painter->drawText(box, Qt::AlignLeft | Qt::AlignVCenter,
                      QFontMetrics(font).elidedText(text, Qt::ElideRight, std::max(0, box.width())));
}

} // namespace ui
