/*
 * Keeps the decoded image with a zoom factor and an offset from the widget's centre; pictureRect
 * turns them into the rectangle to paint. It measures from the current size at each call, so a
 * resized widget refits the picture and keeps zoom and offset.
 */
#include "app/ui/widgets/zoom_view.h"

#include "app/ui/kit/icons.h"

#include <QImageReader>
#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>

#include <algorithm>

namespace ui {

ZoomView::ZoomView(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("zoom-view"));
    setMinimumSize(120, 120);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
}

void ZoomView::setFile(const QString& file)
{
    QImageReader reader(file);
    // Applies the orientation stored in the file; it must be set before read.
    reader.setAutoTransform(true);
    image_ = reader.read();
    zoom_ = 1.0;
    offset_ = {};
    update();
}

void ZoomView::zoomBy(double factor)
{
    // From 5.0 a factor of 1.25 asks for 6.25 and gets 6.0. Back at 1.0 the pan is dropped, so the
    // picture is centred again.
    zoom_ = std::clamp(zoom_ * factor, 1.0, maxZoom);
    if (zoom_ == 1.0)
        offset_ = {};
    update();
}

QRectF ZoomView::pictureRect() const
{
    if (image_.isNull())
        return {};
    // A 400x200 image in a 200x200 widget fits as 200x100, and at zoom 2 becomes 400x200.
    QSizeF fitted = QSizeF(image_.size()).scaled(size(), Qt::KeepAspectRatio) * zoom_;
    QRectF rect(QPointF(), fitted);
    rect.moveCenter(QRectF(this->rect()).center() + offset_);
    return rect;
}

void ZoomView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), Qt::black);
    if (image_.isNull()) {
        const QPixmap icon = iconPixmap(Icon::brokenImage, 96, QColor(0xBDBDBD), devicePixelRatioF());
        painter.drawPixmap(QRectF(QRectF(rect()).center() - QPointF(48, 48), QSizeF(96, 96)), icon, icon.rect());
        return;
    }
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(pictureRect(), image_);
}

void ZoomView::wheelEvent(QWheelEvent* event)
{
    // The two factors are reciprocal, so a step in and a step out cancel unless a limit cuts one
    // short.
    zoomBy(event->angleDelta().y() > 0 ? 1.25 : 0.8);
    event->accept();
}

void ZoomView::mousePressEvent(QMouseEvent* event)
{
    lastDrag_ = event->position();
}

void ZoomView::mouseMoveEvent(QMouseEvent* event)
{
    if (zoom_ <= 1.0)
        return;
    // Adds just the step since the last event, so lastDrag_ must move along with it.
    offset_ += event->position() - lastDrag_;
    lastDrag_ = event->position();
    update();
}

} // namespace ui

#include "moc_zoom_view.cpp"
