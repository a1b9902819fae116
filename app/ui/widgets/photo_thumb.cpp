/*
 * Shows a photo file as a rounded square tile that can be clicked or pressed from the keyboard.
 * The constructor fixes the pixel size and asks the shared thumbnails for the picture through
 * takeDecoded(). If it is pending, an empty tile stands in, and the ready signal leads back to
 * takeDecoded(). File and edge together identify a picture, so both must match.
 */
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
    // 45 logical pixels at a ratio of 1.5 are 67.5, which gives 68.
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
    // The pixmap gets its ratio only after the drawing, so the radius is scaled by hand: 8 at a
    // ratio of 2 is 16 device pixels.
    path.addRoundedRect(QRectF(0, 0, edge, edge), cornerRadius * devicePixelRatio, cornerRadius * devicePixelRatio);
    painter.setClipPath(path);
    painter.drawImage(0, 0, square);
    painter.end();
    rounded.setDevicePixelRatio(devicePixelRatio);
    return rounded;
}

PhotoThumb::PhotoThumb(const QString& file, int size, QWidget* parent)
    : QLabel(parent), file_(file), size_(size),
      edge_(decodeCachePixels(size, qGuiApp ? qGuiApp->devicePixelRatio() : 1.0))
{
    setFixedSize(size, size);
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
    setAlignment(Qt::AlignCenter);
    // A picture already kept, or a file known to be unreadable, needs neither tile nor connection.
    if (takeDecoded())
        return;
    // An empty tile of the thumbnail's shape until the picture is decoded.
    QImage empty(edge_, edge_, QImage::Format_ARGB32_Premultiplied);
    empty.fill(currentTheme().scheme.surfaceContainerHigh);
    setPixmap(roundedThumb(empty, qGuiApp ? qGuiApp->devicePixelRatio() : 1.0));
    auto* thumbnails = &media::Thumbnails::shared();
    // The signal reports any finished thumbnail, including the same file at another size, so each
    // tile picks out its own and then stops listening.
    connect(thumbnails, &media::Thumbnails::ready, this, [this, thumbnails](const QString& ready, int edge) {
        if (ready == file_ && edge == edge_ && takeDecoded())
            disconnect(thumbnails, &media::Thumbnails::ready, this, nullptr);
    });
}

bool PhotoThumb::takeDecoded()
{
    const media::Thumbnails::Lookup found = media::Thumbnails::shared().find(file_, edge_);
    const qreal ratio = qGuiApp ? qGuiApp->devicePixelRatio() : 1.0;
    switch (found.state) {
    case media::Thumbnails::State::pending:
        return false;
    case media::Thumbnails::State::unreadable: {
        const ColorScheme& scheme = currentTheme().scheme;
        // The result is final, so true is returned although decoded_ stays false.
        unreadable_ = true;
        setPixmap(iconPixmap(Icon::brokenImage, size_ / 3, scheme.onSurfaceVariant, ratio));
        // The icon covers only a third of the tile, 32 of 96, so the style sheet draws the rounded
        // ground that a picture would bring along.
        setStyleSheet(QStringLiteral("background: %1; border-radius: %2px;")
                          .arg(scheme.surfaceContainerHigh.name())
                          .arg(cornerRadius));
        return true;
    }
    case media::Thumbnails::State::ready:
        break;
    }
    decoded_ = true;
    setPixmap(roundedThumb(found.image, ratio));
    return true;
}

} // namespace ui

namespace ui {

void PhotoThumb::paintEvent(QPaintEvent* event)
{
    QLabel::paintEvent(event);
    if (!hasFocus())
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(currentTheme().scheme.primary, 2));
    painter.setBrush(Qt::NoBrush);
    // A pen 2 wide reaches 1 to either side of its line, so an inset of 1 keeps the frame inside
    // the widget.
    painter.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), cornerRadius, cornerRadius);
}

void PhotoThumb::mouseReleaseEvent(QMouseEvent* event)
{
    // Releasing outside the tile does not count, so a press can be taken back by dragging away.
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
