#pragma once

#include "app/reports/layout/block.h"

#include <QByteArray>
#include <QSizeF>

namespace reports::layout {

// A picture in a box of a given size: scaled to fit inside it (contain) or to fill it, cut to
// its shape (cover), centred either way. The bytes are decoded only while the page is painted;
// bytes that are no picture make painting throw PictureError.
class Picture : public Block {
public:
    enum class Fit { contain, cover };

    Picture(QByteArray bytes, QSizeF box, Fit fit) : bytes_(std::move(bytes)), box_(box), fit_(fit) {}

    double measure(LayoutContext&, double) const override { return box_.height(); }
    void paint(Canvas& canvas, const QRectF& rect) const override;
    double naturalWidth(LayoutContext&) const override { return box_.width(); }

private:
    QByteArray bytes_;
    QSizeF box_;
    Fit fit_;
};

class PictureError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

BlockPtr picture(QByteArray bytes, QSizeF box, Picture::Fit fit);

} // namespace reports::layout
