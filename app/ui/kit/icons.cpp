#include "app/ui/kit/icons.h"

#include <QApplication>
#include <QFile>
#include <QGlyphRun>
#include <QIconEngine>
#include <QLabel>
#include <QPainter>
#include <QPixmapCache>
#include <QRawFont>
#include <QStyle>
#include <QStyleOption>

#include <algorithm>
#include <cstdio>
#include <variant>

namespace ui {

namespace {

// The embedded icon font, read from its asset once and drawn from directly. Looked up by its
// family name instead, it was the system's copy that the font database chose whenever one is
// installed (Debian's is compressed WOFF2, decompressed at the first icon of every start).
QRawFont iconFont(int pixelSize)
{
    // Kept for the whole process: its font engine must not be released after the toolkit's own
    // font library has gone at exit.
    static const QRawFont* const embedded = [] {
        QFile asset(QStringLiteral(":/assets/fonts/MaterialIcons-Regular.ttf"));
        auto* font = new QRawFont(asset.open(QIODevice::ReadOnly) ? QRawFont(asset.readAll(), 24) : QRawFont());
        if (!font->isValid())
            std::fprintf(stderr, "The icon font could not be loaded\n");
        return font;
    }();
    QRawFont font = *embedded;
    if (font.isValid())
        font.setPixelSize(pixelSize);
    return font;
}

QPixmap drawIcon(Icon icon, int size, const QColor& color, qreal devicePixelRatio)
{
    QPixmap pixmap(QSize(size, size) * devicePixelRatio);
    pixmap.setDevicePixelRatio(devicePixelRatio);
    pixmap.fill(Qt::transparent);
    const QRawFont font = iconFont(size);
    QGlyphRun glyph;
    glyph.setRawFont(font);
    glyph.setGlyphIndexes(font.glyphIndexesForString(QString(QChar(char16_t(icon)))));
    glyph.setPositions({QPointF(0, 0)});
    // Centred in the square as one line of text is: its advance across, its ascent and descent down.
    const qreal advance = font.advancesForGlyphIndexes(glyph.glyphIndexes()).value(0).x();
    const QPointF baseline((size - advance) / 2, (size - font.ascent() - font.descent()) / 2 + font.ascent());
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.setPen(color);
    painter.drawGlyphRun(baseline, glyph);
    return pixmap;
}

} // namespace

QPixmap iconPixmap(Icon icon, int size, const QColor& color, qreal devicePixelRatio)
{
    // Each drawing sizes a font engine of its own, so a glyph drawn once at a size and colour is
    // kept in the toolkit's bounded pixmap cache for the next field, row or repaint that shows it.
    const QString key = QStringLiteral("quelbrook-icon:%1:%2:%3:%4")
                            .arg(uint(icon))
                            .arg(size)
                            .arg(color.rgba(), 0, 16)
                            .arg(devicePixelRatio);
    QPixmap pixmap;
    if (QPixmapCache::find(key, &pixmap))
        return pixmap;
    pixmap = drawIcon(icon, size, color, devicePixelRatio);
    QPixmapCache::insert(key, pixmap);
    return pixmap;
}

namespace {

// Draws the glyph when a size of it is first asked for, in a fixed colour or in the colour its
// role has in the theme in force at that moment. A form makes many icons it may never show, or
// shows at one size only: none is drawn before it is painted.
class GlyphIconEngine : public QIconEngine {
public:
    GlyphIconEngine(Icon icon, std::variant<QColor, ColorRole> color) : icon_(icon), color_(std::move(color)) {}

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state) override
    {
        const int side = std::min(rect.width(), rect.height());
        const QPixmap glyph = pixmap(QSize(side, side) * painter->device()->devicePixelRatio(), mode, state);
        painter->drawPixmap(QRect(rect.center() - QPoint(side / 2, side / 2), QSize(side, side)), glyph);
    }
    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State) override
    {
        const int side = std::min(size.width(), size.height());
        if (const ColorRole* role = std::get_if<ColorRole>(&color_)) {
            QColor color = currentTheme().scheme.*(*role);
            if (mode == QIcon::Disabled)
                color.setAlphaF(0.38f);
            return iconPixmap(icon_, side, color);
        }
        const QPixmap normal = iconPixmap(icon_, side, std::get<QColor>(color_));
        if (mode == QIcon::Normal || !qApp)
            return normal;
        // Disabled and selected looks made by the style, as for an icon of plain pixmaps.
        QStyleOption option(0);
        option.palette = QGuiApplication::palette();
        return QApplication::style()->generatedIconPixmap(mode, normal, &option);
    }
    QSize actualSize(const QSize& size, QIcon::Mode, QIcon::State) override
    {
        const int side = std::min(size.width(), size.height());
        return {side, side};
    }
    QIconEngine* clone() const override { return new GlyphIconEngine(icon_, color_); }

private:
    Icon icon_;
    std::variant<QColor, ColorRole> color_;
};

} // namespace

QIcon makeIcon(Icon icon, const QColor& color)
{
    return QIcon(new GlyphIconEngine(icon, color));
}

QIcon makeIcon(Icon icon, ColorRole role)
{
    return QIcon(new GlyphIconEngine(icon, role));
}

IconLabel::IconLabel(Icon icon, int size, ColorRole role, QWidget* parent)
    : QLabel(parent), icon_(icon), size_(size), role_(role)
{
    setFixedSize(size, size);
}

void IconLabel::setIcon(Icon icon, ColorRole role)
{
    icon_ = icon;
    role_ = role;
    update();
}

void IconLabel::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.drawPixmap(0, 0, iconPixmap(icon_, size_, currentTheme().scheme.*role_, devicePixelRatioF()));
}

IconLabel* iconLabel(Icon icon, int size, ColorRole role, QWidget* parent)
{
    return new IconLabel(icon, size, role, parent);
}

QLabel* iconLabel(Icon icon, int size, const QColor& color, QWidget* parent)
{
    auto* label = new QLabel(parent);
    label->setPixmap(iconPixmap(icon, size, color, parent ? parent->devicePixelRatioF() : 2.0));
    label->setFixedSize(size, size);
    label->setAlignment(Qt::AlignCenter);
    return label;
}

} // namespace ui
