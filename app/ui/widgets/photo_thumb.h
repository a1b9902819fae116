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

// A decoded square picture with the rounded corners of a thumbnail; null for a null image.
QPixmap roundedThumb(const QImage& square, qreal devicePixelRatio);

// A square photo thumbnail with rounded corners, the picture scaled to cover the square and
// decoded at its displayed size through the process's thumbnails, on a worker when it is not kept
// yet: an empty tile until then; a broken-picture icon when the file cannot be read. With the
// keyboard on it, a frame in the theme's primary colour runs round it.
class PhotoThumb : public QLabel {
    Q_OBJECT
public:
    PhotoThumb(const QString& file, int size, QWidget* parent = nullptr);

    // Whether the picture is shown; false while it is decoded and for a file that cannot be read.
    bool decoded() const { return decoded_; }
    // Whether the file was found not to be a picture.
    bool unreadable() const { return unreadable_; }

signals:
    void clicked();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    // Shows the picture when the thumbnails have it; true when nothing is left to wait for.
    bool takeDecoded();

    QString file_;
    int size_;
    int edge_;
    bool decoded_ = false;
    bool unreadable_ = false;
};

} // namespace ui
