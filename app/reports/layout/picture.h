#pragma once

#include "app/reports/layout/block.h"

#include <QByteArray>
#include <QImage>
#include <QSizeF>

#include <functional>
#include <stdexcept>

namespace reports::layout {

// A picture in a box of a given size: scaled to fit inside it (contain) or to fill it, cut to
// its shape (cover), centred either way. The picture is read only while its page is painted
// (decoded from its bytes, or loaded, from a file for one), so that a document of many pictures
// holds one at a time. A picture that cannot be read makes painting throw PictureError, or,
// when asked, leaves its box empty.
class Picture : public Block {
public:
    enum class Fit { contain, cover };
    enum class IfUnreadable { fail, leaveEmpty };
    // Gives the picture's pixels; a null image when it cannot be read.
    using Load = std::function<QImage()>;

    Picture(QByteArray bytes, QSizeF box, Fit fit);
    Picture(Load load, QSizeF box, Fit fit, IfUnreadable ifUnreadable);

    double measure(LayoutContext&, double) const override { return box_.height(); }
    void paint(Canvas& canvas, const QRectF& rect) const override;
    double naturalWidth(LayoutContext&) const override { return box_.width(); }

private:
    Load load_;
    QSizeF box_;
    Fit fit_;
    IfUnreadable ifUnreadable_;
};

class PictureError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

BlockPtr picture(QByteArray bytes, QSizeF box, Picture::Fit fit);
BlockPtr picture(Picture::Load load, QSizeF box, Picture::Fit fit, Picture::IfUnreadable ifUnreadable);

} // namespace reports::layout
