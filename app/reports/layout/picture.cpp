/*
 * Draws an image into a frame centred in the rectangle given, cropping the source for cover and
 * shrinking or growing the target for contain. Both constructors end in a loader function, called
 * at each painting, so the pixels live no longer than one paint call.
 */
#include "app/reports/layout/picture.h"

#include <QImage>
#include <QPainter>

#include <algorithm>

namespace reports::layout {

Picture::Picture(QByteArray bytes, QSizeF box, Fit fit)
    : Picture([bytes = std::move(bytes)] { return QImage::fromData(bytes); }, box, fit, IfUnreadable::fail)
{
}

Picture::Picture(Load load, QSizeF box, Fit fit, IfUnreadable ifUnreadable)
    : load_(std::move(load)), box_(box), fit_(fit), ifUnreadable_(ifUnreadable)
{
}

void Picture::paint(Canvas& canvas, const QRectF& rect) const
{
    const QImage image = load_();
    if (image.isNull()) {
        if (ifUnreadable_ == IfUnreadable::leaveEmpty)
            return;
        throw PictureError("A picture of the document could not be read");
    }
    // Only the width gives way: a 200 by 100 box in a rectangle 150 wide becomes a 150 by 100
    // frame.
    const QSizeF box(std::min(box_.width(), rect.width()), box_.height());
    const QRectF frame(rect.left() + (rect.width() - box.width()) / 2, rect.top() + (rect.height() - box.height()) / 2,
                       box.width(), box.height());
    const QSizeF imageSize = image.size();
    QRectF source(QPointF(0, 0), imageSize);
    QRectF target = frame;
    // Cover takes the largest area of the box's shape inside the image: for 400 by 300 in a 100 by
    // 100 box, 300 by 300 starting at x 50.
    if (fit_ == Fit::cover) {
        const QSizeF shown = box.scaled(imageSize, Qt::KeepAspectRatio);
        source = QRectF(QPointF((imageSize.width() - shown.width()) / 2, (imageSize.height() - shown.height()) / 2), shown);
    } else {
        // Contain makes the same image 100 by 75, placed 12.5 below the frame's top.
        const QSizeF shown = imageSize.scaled(box, Qt::KeepAspectRatio);
        target = QRectF(QPointF(frame.left() + (box.width() - shown.width()) / 2,
                                frame.top() + (box.height() - shown.height()) / 2),
                        shown);
    }
    canvas.painter().drawImage(target, image, source);
}

BlockPtr picture(QByteArray bytes, QSizeF box, Picture::Fit fit)
{
    return std::make_shared<Picture>(std::move(bytes), box, fit);
}

BlockPtr picture(Picture::Load load, QSizeF box, Picture::Fit fit, Picture::IfUnreadable ifUnreadable)
{
    return std::make_shared<Picture>(std::move(load), box, fit, ifUnreadable);
}

} // namespace reports::layout
