#pragma once

#include <QImage>
#include <QPointF>
#include <QWidget>

namespace ui {

// A picture shown whole and centred, zoomed with the wheel up to maxZoom times its fitted size
// and panned by dragging; a broken-picture icon when the file cannot be decoded.
class ZoomView : public QWidget {
    Q_OBJECT
public:
    static constexpr double maxZoom = 6.0;

    explicit ZoomView(QWidget* parent = nullptr);

    void setFile(const QString& file);
    bool decoded() const { return !image_.isNull(); }
    double zoom() const { return zoom_; }
    // Zooms by the factor, kept between 1 and maxZoom.
    void zoomBy(double factor);

protected:
    void paintEvent(QPaintEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

private:
    QRectF pictureRect() const;

    QImage image_;
    double zoom_ = 1.0;
    QPointF offset_;
    QPointF lastDrag_;
};

} // namespace ui
