#include "app/reports/layout/layout_context.h"

namespace reports::layout {

LayoutContext::Face& LayoutContext::face(const TextStyle& style)
{
    // Colour does not change the face.
    for (const auto& face : faces_) {
        if (face->style.size == style.size && face->style.bold == style.bold
            && face->style.letterSpacing == style.letterSpacing)
            return *face;
    }
    QFont font = fonts_.font(style);
    // The raw font is sized in pixels of the screen; on the page a pixel is a point.
    QRawFont raw = QRawFont::fromFont(font);
    raw.setPixelSize(style.size);
    faces_.push_back(std::make_unique<Face>(Face{style, font, QFontMetricsF(font, device_), raw}));
    return *faces_.back();
}

const QFont& LayoutContext::font(const TextStyle& style)
{
    return face(style).font;
}

const QFontMetricsF& LayoutContext::metrics(const TextStyle& style)
{
    return face(style).metrics;
}

const QRawFont& LayoutContext::rawFont(const TextStyle& style)
{
    return face(style).raw;
}

} // namespace reports::layout
