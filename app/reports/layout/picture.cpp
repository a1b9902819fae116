#include "app/reports/layout/picture.h"

#include <QImage>
#include <QPainter>

#include <algorithm>

namespace reports::layout {

void Picture::paint(Canvas& canvas, const QRectF& rect) const
{
    QImage image;
    if (!image.loadFromData(bytes_) || image.isNull())
        throw PictureError("A picture of the document could not be read");
    const QSizeF box(std::min(box_.width(), rect.width()), box_.height());
    const QRectF frame(rect.left() + (rect.width() - box.width()) / 2, rect.top() + (rect.height() - box.height()) / 2,
                       box.width(), box.height());
    const QSizeF imageSize = image.size();
    QRectF source(QPointF(0, 0), imageSize);
    QRectF target = frame;
    if (fit_ == Fit::cover) {
        const QSizeF shown = box.scaled(imageSize, Qt::KeepAspectRatio);
        source = QRectF(QPointF((imageSize.width() - shown.width()) / 2, (imageSize.height() - shown.height()) / 2), shown);
    } else {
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

} // namespace reports::layout
