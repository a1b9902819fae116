#include "app/ui/kit/row_metrics.h"

#include <QFontMetrics>
#include <QPainter>

#include <algorithm>
#include <optional>

namespace ui {

namespace {

struct Style {
    int pixels;
    QFont::Weight weight;
};

// The pixel size and weight of a style; none for a compact row's, which follow the view's font.
std::optional<Style> styleOf(RowMetrics::Text text)
{
    using Text = RowMetrics::Text;
    switch (text) {
    case Text::title:
        return Style{16, QFont::Normal};
    case Text::titleMedium:
        return Style{16, QFont::Medium};
    case Text::body:
        return Style{14, QFont::Normal};
    case Text::bodyMedium:
        return Style{14, QFont::Medium};
    case Text::bodyBold:
        return Style{14, QFont::Bold};
    case Text::small:
        return Style{12, QFont::Normal};
    case Text::badge:
        return Style{11, QFont::Bold};
    case Text::compactTitle:
    case Text::compactLine:
        break;
    }
    return std::nullopt;
}

} // namespace

QFont RowMetrics::font(const QFont& base, Text text)
{
    QFont font = base;
    if (const std::optional<Style> style = styleOf(text)) {
        font.setPixelSize(style->pixels);
        font.setWeight(style->weight);
    } else if (text == Text::compactLine) {
        font.setPointSizeF(base.pointSizeF() * 0.9);
    }
    return font;
}

void drawRowLine(QPainter* painter, const QRect& box, const QFont& font, const QColor& colour, const QString& text)
{
    painter->setFont(font);
    painter->setPen(colour);
    painter->drawText(box, Qt::AlignLeft | Qt::AlignVCenter,
                      QFontMetrics(font).elidedText(text, Qt::ElideRight, std::max(0, box.width())));
}

} // namespace ui
