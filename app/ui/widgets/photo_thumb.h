#pragma once

#include <QImage>
#include <QLabel>
#include <QPixmap>
#include <QString>

namespace ui {

// The whole number of device pixels at which to decode a picture shown logicalSize logical
// pixels wide: the ratio taken as 1 when it is not a finite positive number, rounded half away
// from zero, at least 1.
int decodeCachePixels(double logicalSize, double devicePixelRatio);

// The picture of file scaled to cover a square size logical pixels wide, with the rounded corners
// of a thumbnail, through the process's thumbnails (decoded now when not kept); a null pixmap
// when the file cannot be read.
QPixmap roundedThumb(const QString& file, int size, qreal devicePixelRatio);
// A decoded square picture with the rounded corners of a thumbnail; null for a null image.
QPixmap roundedThumb(const QImage& square, qreal devicePixelRatio);

// A square photo thumbnail with rounded corners, the picture scaled to cover the square and
// decoded at its displayed size; a broken-picture icon when the file cannot be read.
class PhotoThumb : public QLabel {
    Q_OBJECT
public:
    PhotoThumb(const QString& file, int size, QWidget* parent = nullptr);

    bool decoded() const { return decoded_; }

signals:
    void clicked();

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    bool decoded_ = false;
};

} // namespace ui
