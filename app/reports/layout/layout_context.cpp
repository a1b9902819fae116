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
    faces_.push_back(std::make_unique<Face>(Face{style, font, QFontMetricsF(font, device_)}));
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

} // namespace reports::layout
