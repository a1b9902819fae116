/*
 * Paints a list row's background and focus frame straight from the row's style option, in the
 * colours of the theme in force at that paint.
 */
#include "app/ui/kit/row_backdrop.h"

#include "app/ui/kit/theme.h"

#include <QPainter>
#include <QStyleOptionViewItem>

namespace ui {

void paintRowBackdrop(QPainter* painter, const QStyleOptionViewItem& option, bool marked)
{
    const ColorScheme& scheme = currentTheme().scheme;
    const QRect rect = option.rect;
    if (marked) {
        QColor highlight = scheme.primaryContainer;
        highlight.setAlphaF(0.35f);
        painter->fillRect(rect, highlight);
    } else if (option.state & QStyle::State_MouseOver) {
        painter->fillRect(rect, scheme.surfaceContainerLow);
    }
    if (option.state & QStyle::State_HasFocus) {
        // The 2 px pen straddles its path, so the inset keeps the frame within the row.
        painter->setPen(QPen(scheme.primary, 2));
        painter->setBrush(Qt::NoBrush);
        painter->drawRect(rect.adjusted(1, 1, -2, -2));
    }
}

} // namespace ui
