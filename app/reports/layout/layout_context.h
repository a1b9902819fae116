#pragma once

#include "app/reports/layout/pdf_fonts.h"
#include "app/reports/layout/text_style.h"

#include <QFont>
#include <QFontMetricsF>
#include <QRawFont>

#include <memory>
#include <vector>

class QPaintDevice;

namespace reports::layout {

// What measuring and painting need: the faces and the device the text is set for. Fonts and
// their metrics are made once per style. One context serves one thread.
class LayoutContext {
public:
    LayoutContext(const PdfFonts& fonts, QPaintDevice* device) : fonts_(fonts), device_(device) {}

    QPaintDevice* device() const { return device_; }
    const QFont& font(const TextStyle& style);
    const QFontMetricsF& metrics(const TextStyle& style);
    const QRawFont& rawFont(const TextStyle& style);

private:
    struct Face {
        TextStyle style;
        QFont font;
        QFontMetricsF metrics;
        QRawFont raw;
    };
    Face& face(const TextStyle& style);

    const PdfFonts& fonts_;
    QPaintDevice* device_;
    std::vector<std::unique_ptr<Face>> faces_;
};

} // namespace reports::layout
