#pragma once

#include <QProxyStyle>

namespace ui {

// Fusion with the controls it draws too faintly on the dark page redrawn from the palette: a
// check box is an outlined square in the muted text colour, filled with the accent and a check
// mark when on; a radio button a ring, with a dot in the accent when on. Both stand out on
// either page.
// Every label, tool tips included, shows its text as plain text: a text that comes from a file or
// from the user (a backup's version, a CSV cell, an item's fields) is never read as rich text,
// whichever screen shows it. A label that is meant to show rich text sets Qt::RichText itself.
class AppStyle : public QProxyStyle {
public:
    AppStyle();

    using QProxyStyle::polish;
    void polish(QWidget* widget) override;

    void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                       const QWidget* widget = nullptr) const override;
    int pixelMetric(PixelMetric metric, const QStyleOption* option = nullptr, const QWidget* widget = nullptr) const override;
};

} // namespace ui
