#pragma once
// The program's theme in force while the guard lives, as the program applies it at start (its
// style sheet over every widget), and no style sheet nor palette of ours after. With
// contrastRatio, the readability of what a widget paints in it.

#include "app/ui/kit/theme.h"

#include <QApplication>
#include <QColor>
#include <QPalette>

#include <algorithm>
#include <cmath>

class AppliedTheme {
public:
    explicit AppliedTheme(ui::Brightness brightness) { ui::applyTheme(ui::buildTheme(brightness)); }
    ~AppliedTheme()
    {
        qApp->setStyleSheet(QString());
        QApplication::setPalette(QPalette());
    }
    AppliedTheme(const AppliedTheme&) = delete;
    AppliedTheme& operator=(const AppliedTheme&) = delete;
};

// The contrast of two colours as accessibility guidelines measure it: 1 for none, 21 for black
// on white. Text wants 4.5, the edges of a control 3.
inline double contrastRatio(const QColor& a, const QColor& b)
{
    const auto luminance = [](const QColor& c) {
        const auto channel = [](double v) { return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
        return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) + 0.0722 * channel(c.blueF());
    };
    const double la = luminance(a), lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// The greatest contrast between the colour at from and any pixel of the picture inside area.
inline double strongestContrast(const QImage& picture, const QRect& area, const QPoint& from)
{
    const QColor base = picture.pixelColor(from);
    double strongest = 1;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            strongest = std::max(strongest, contrastRatio(base, picture.pixelColor(x, y)));
    return strongest;
}
