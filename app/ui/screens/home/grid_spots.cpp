/*
 * Paints the two markers of the home grid: a button on a free spot and the outline where a dragged
 * tile will land. Both take their colours from the current theme at painting time and share one
 * corner radius, and neither knows about the layout.
 */
#include "app/ui/screens/home/grid_spots.h"

#include "app/ui/kit/icons.h"
#include "app/ui/kit/theme.h"

#include <QKeyEvent>
#include <QPainter>
#include <QPainterPath>

namespace ui {

namespace {

constexpr double kCornerRadius = 12;

} // namespace

PlusSlot::PlusSlot(std::pair<int, int> cell, QWidget* parent) : QAbstractButton(parent)
{
    // The cell in row 2, column 0 is named home-slot-2-0.
    setObjectName(QStringLiteral("home-slot-%1-%2").arg(cell.first).arg(cell.second));
    setAccessibleName(QStringLiteral("Add a section here"));
    setToolTip(accessibleName());
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
}

void PlusSlot::paintEvent(QPaintEvent*)
{
    const ColorScheme& scheme = currentTheme().scheme;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath box;
    // Half a pixel inward puts the one pixel outline on whole pixels and keeps it inside the
    // widget.
    box.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), kCornerRadius, kCornerRadius);
    QColor fill = scheme.primary;
    fill.setAlphaF(underMouse() ? 0.10 : 0.04);
    painter.fillPath(box, fill);
    painter.strokePath(box, QPen(hasFocus() ? scheme.primary : scheme.outlineVariant, hasFocus() ? 2 : 1));
    const QPixmap add = iconPixmap(Icon::add, 24, scheme.primary, devicePixelRatioF());
    painter.drawPixmap((width() - 24) / 2, (height() - 24) / 2, add);
}

void PlusSlot::keyPressEvent(QKeyEvent* event)
{
    // The base class already handles Space; Return and Enter are added here and go through
    // click(), so they send the same signal.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        click();
        return;
    }
    QAbstractButton::keyPressEvent(event);
}

LandingSpot::LandingSpot(QWidget* parent) : QWidget(parent)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void LandingSpot::paintEvent(QPaintEvent*)
{
    const QColor primary = currentTheme().scheme.primary;
    QColor fill = primary;
    fill.setAlphaF(0.12);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath box;
    // The inset of 1 is half the pen's width of 2, so the outline is not cut off at the edge.
    box.addRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), kCornerRadius, kCornerRadius);
    painter.fillPath(box, fill);
    painter.strokePath(box, QPen(primary, 2));
}

} // namespace ui
