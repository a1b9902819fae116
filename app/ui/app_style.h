#pragma once

#include <QProxyStyle>

namespace ui {

// Fusion with the controls it draws too faintly on the dark page redrawn from the palette: a
// check box is an outlined square in the muted text colour, filled with the accent and a check
// mark when on; a radio button a ring, with a dot in the accent when on. Both stand out on
// either page.
class AppStyle : public QProxyStyle {
public:
    AppStyle();

    void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                       const QWidget* widget = nullptr) const override;
    int pixelMetric(PixelMetric metric, const QStyleOption* option = nullptr, const QWidget* widget = nullptr) const override;
};

} // namespace ui
