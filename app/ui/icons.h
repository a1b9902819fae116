#pragma once

#include <QColor>
#include <QIcon>
#include <QPixmap>

class QLabel;
class QWidget;

namespace ui {

// The icons in use, by their code point in the embedded Material Icons font.
enum class Icon : char16_t {
    lock = 0xe897,
    lockOutline = 0xe899,
    fingerprint = 0xe90d,
    minimize = 0xe931,
    timer = 0xe425,
    openInNew = 0xe89e,
    close = 0xe5cd,
    info = 0xe88e,
    calendar = 0xe935,
    add = 0xe145,
};

// The icon drawn at the given logical size in the given colour, for the device pixel ratio given.
QPixmap iconPixmap(Icon icon, int size, const QColor& color, qreal devicePixelRatio = 1.0);
QIcon makeIcon(Icon icon, const QColor& color);
// A label that shows only the icon.
QLabel* iconLabel(Icon icon, int size, const QColor& color, QWidget* parent = nullptr);

} // namespace ui
