#include "app/ui/widgets/photo_thumb.h"

#include "app/media/thumbnails.h"
#include "app/ui/kit/icons.h"
#include "app/ui/kit/theme.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

#include <cmath>

namespace ui {

namespace {

constexpr int cornerRadius = 8;

} // namespace

int decodeCachePixels(double logicalSize, double devicePixelRatio)
{
    const double ratio = (std::isfinite(devicePixelRatio) && devicePixelRatio > 0) ? devicePixelRatio : 1.0;
    const double pixels = std::round(logicalSize * ratio);
    return pixels < 1 ? 1 : int(pixels);
}

QPixmap roundedThumb(const QImage& square, qreal devicePixelRatio)
{
    if (square.isNull())
        return {};
    const int edge = square.width();
    QPixmap rounded(edge, edge);
    rounded.fill(Qt::transparent);
    QPainter painter(&rounded);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    path.addRoundedRect(QRectF(0, 0, edge, edge), cornerRadius * devicePixelRatio, cornerRadius * devicePixelRatio);
    painter.setClipPath(path);
    painter.drawImage(0, 0, square);
    painter.end();
    rounded.setDevicePixelRatio(devicePixelRatio);
    return rounded;
}

QPixmap roundedThumb(const QString& file, int size, qreal devicePixelRatio)
{
    return roundedThumb(media::Thumbnails::shared().decodeNow(file, decodeCachePixels(size, devicePixelRatio)),
                        devicePixelRatio);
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
