#pragma once

#include <QColor>

namespace reports::layout {

// How a run of text is set: size in points, regular or bold, colour and extra space after every
// character. There is no italic.
struct TextStyle {
    double size = 9;
    bool bold = false;
    QColor color = Qt::black;
    double letterSpacing = 0;

    TextStyle withSize(double points) const { TextStyle s = *this; s.size = points; return s; }
    TextStyle withBold(bool on = true) const { TextStyle s = *this; s.bold = on; return s; }
    TextStyle withColor(const QColor& c) const { TextStyle s = *this; s.color = c; return s; }
    TextStyle withLetterSpacing(double points) const { TextStyle s = *this; s.letterSpacing = points; return s; }

    bool operator==(const TextStyle&) const = default;
};

} // namespace reports::layout
