/*
 * Draws icons as glyphs of a font into pixmaps, from which the QIcon and QLabel builders are made.
 */
#include "app/ui/icons.h"

#include "app/ui/fonts.h"

#include <QFont>
#include <QLabel>
#include <QPainter>

namespace ui {

QPixmap iconPixmap(Icon icon, int size, const QColor& color, qreal devicePixelRatio)
{
    // Comes before the font is built, because the glyph is looked up by family name.
    registerAppFonts();
    // Size 24 at ratio 2.0 gives 48 by 48 device pixels, while the painter below still works in 24
    // logical units.
    QPixmap pixmap(QSize(size, size) * devicePixelRatio);
    pixmap.setDevicePixelRatio(devicePixelRatio);
    // A new pixmap has undefined content, so it is cleared first.
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::TextAntialiasing);
    QFont font(iconFamily);
    font.setPixelSize(size);
    painter.setFont(font);
    painter.setPen(color);
    painter.drawText(QRect(0, 0, size, size), Qt::AlignCenter, QString(QChar(char16_t(icon))));
    return pixmap;
}

QIcon makeIcon(Icon icon, const QColor& color)
{
    QIcon result;
    for (int size : {16, 24, 32, 48})
        result.addPixmap(iconPixmap(icon, size, color, 2.0));
    return result;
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
