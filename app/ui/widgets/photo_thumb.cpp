#include "app/ui/widgets/photo_thumb.h"

#include "app/ui/icons.h"
#include "app/ui/theme.h"

#include <QCache>
#include <QGuiApplication>
#include <QImageReader>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

#include <cmath>

namespace ui {

namespace {

constexpr int cornerRadius = 8;
constexpr int cachedThumbs = 64;

// The pictures decoded lately, by file and pixel size, so a redrawn page does not read them again.
QCache<QString, QImage>& thumbCache()
{
    static QCache<QString, QImage> cache(cachedThumbs);
    return cache;
}

// The picture scaled to cover a square of edge pixels, read at no more than it needs.
QImage coverSquare(const QString& file, int edge)
{
    const QString cacheKey = file + u'|' + QString::number(edge);
    if (QImage* hit = thumbCache().object(cacheKey))
        return *hit;
    QImageReader reader(file);
    reader.setAutoTransform(true);
    const QSize full = reader.size();
    if (full.isValid() && !full.isEmpty()) {
        QSize scaled = full.scaled(edge, edge, Qt::KeepAspectRatioByExpanding);
        if (reader.transformation() & QImageIOHandler::TransformationRotate90)
            scaled.transpose();
        reader.setScaledSize(scaled);
    }
    QImage image = reader.read();
    if (image.isNull())
        return {};
    image = image.scaled(edge, edge, Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation);
    image = image.copy((image.width() - edge) / 2, (image.height() - edge) / 2, edge, edge);
    thumbCache().insert(cacheKey, new QImage(image));
    return image;
}

} // namespace

int decodeCachePixels(double logicalSize, double devicePixelRatio)
{
    const double ratio = (std::isfinite(devicePixelRatio) && devicePixelRatio > 0) ? devicePixelRatio : 1.0;
    const double pixels = std::round(logicalSize * ratio);
    return pixels < 1 ? 1 : int(pixels);
}

QPixmap roundedThumb(const QString& file, int size, qreal devicePixelRatio)
{
    const int edge = decodeCachePixels(size, devicePixelRatio);
    const QImage image = coverSquare(file, edge);
    if (image.isNull())
        return {};
    QPixmap rounded(edge, edge);
    rounded.fill(Qt::transparent);
    QPainter painter(&rounded);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    path.addRoundedRect(QRectF(0, 0, edge, edge), cornerRadius * devicePixelRatio, cornerRadius * devicePixelRatio);
    painter.setClipPath(path);
    painter.drawImage(0, 0, image);
    painter.end();
    rounded.setDevicePixelRatio(devicePixelRatio);
    return rounded;
}

PhotoThumb::PhotoThumb(const QString& file, int size, QWidget* parent) : QLabel(parent)
{
    setFixedSize(size, size);
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
    setAlignment(Qt::AlignCenter);
    const qreal ratio = qGuiApp ? qGuiApp->devicePixelRatio() : 1.0;
    const QPixmap rounded = roundedThumb(file, size, ratio);
    const ColorScheme& scheme = currentTheme().scheme;
    if (rounded.isNull()) {
        setPixmap(iconPixmap(Icon::brokenImage, size / 3, scheme.onSurfaceVariant, ratio));
        setStyleSheet(QStringLiteral("background: %1; border-radius: %2px;")
                          .arg(scheme.surfaceContainerHigh.name())
                          .arg(cornerRadius));
        return;
    }
    decoded_ = true;
    setPixmap(rounded);
}

} // namespace ui

namespace ui {

void PhotoThumb::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        emit clicked();
}

void PhotoThumb::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter || event->key() == Qt::Key_Space)
        emit clicked();
    else
        QLabel::keyPressEvent(event);
}

} // namespace ui

#include "moc_photo_thumb.cpp"
