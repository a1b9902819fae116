/*
 * Draws picker rows from what the model answers role by role, keeping nothing between calls. A
 * valid rowRole tells a record from a heading, and a valid Qt::CheckStateRole tells selecting from
 * browsing, so the model's invalid answers matter as much as its values. The leading and trailing
 * rectangles follow from the row's rectangle and the metrics alone, and the text is fitted between
 * them.
 */
#include "app/ui/screens/picker/picker_row_delegate.h"

#include "app/ui/kit/icons.h"
#include "app/ui/kit/row_backdrop.h"
#include "app/ui/kit/row_metrics.h"
#include "app/ui/kit/theme.h"
#include "app/ui/screens/picker/picker_rows_model.h"

#include <QApplication>
#include <QFontMetrics>
#include <QIcon>
#include <QPainter>
#include <QStyleOptionButton>

#include <algorithm>

namespace ui {

namespace {

using M = RowMetrics;

} // namespace

QSize PickerRowDelegate::sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const
{
    // No width of its own: the list gives every row its whole width, now and after a resize.
    return QSize(0, RowMetrics::pickerRow);
}

QRect PickerRowDelegate::leadingRect(const QRect& rect)
{
    // QRect::center() rounds down for an even height, hence the + 1: in a row 64 high from y 0 the
    // centre is 31, and a 24 pixel icon starts at 31 - 12 + 1 = 20, leaving 20 above and below.
    return QRect(rect.left() + M::sidePadding, rect.center().y() - M::iconSize / 2 + 1, M::iconSize, M::iconSize);
}

QRect PickerRowDelegate::trailingRect(const QRect& rect)
{
    // QRect::right() is the last pixel inside, hence the + 1: with right() 99, padding 16 and icon
    // 24 the icon covers 60 to 83.
    return QRect(rect.right() - M::sidePadding - M::iconSize + 1, rect.center().y() - M::iconSize / 2 + 1, M::iconSize,
                 M::iconSize);
}

void PickerRowDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const ColorScheme& scheme = currentTheme().scheme;
    const QRect rect = option.rect;
    const QString title = index.data(Qt::DisplayRole).toString();
    painter->save();
    if (!index.data(PickerRowsModel::rowRole).isValid()) {
        // A kind's heading: its plural name under a little air, over the kind's rows.
        painter->setPen(scheme.primary);
        painter->setFont(M::font(option.font, M::Text::bodyBold));
        painter->drawText(rect.adjusted(M::sidePadding, 0, -M::sidePadding, -M::verticalPadding),
                          Qt::AlignLeft | Qt::AlignBottom, title);
        // This early return needs its own restore to match the save above, or the heading's pen
        // and font would stay on the view's painter.
        painter->restore();
        return;
    }

    const QVariant check = index.data(Qt::CheckStateRole);
    const bool selecting = check.isValid();
    const bool ticked = selecting && check.toInt() == Qt::Checked;
    paintRowBackdrop(painter, option, ticked);

    const QRect leading = leadingRect(rect);
    if (selecting) {
        QStyleOptionButton box;
        box.rect = leading;
        box.state = QStyle::State_Enabled | (ticked ? QStyle::State_On : QStyle::State_Off);
        box.palette = option.palette;
        const QWidget* widget = option.widget;
        QStyle* style = widget ? widget->style() : QApplication::style();
        style->drawPrimitive(QStyle::PE_IndicatorCheckBox, &box, painter, widget);
    } else {
        index.data(Qt::DecorationRole).value<QIcon>().paint(painter, leading);
        painter->drawPixmap(trailingRect(rect).topLeft(),
                            iconPixmap(Icon::chevronRight, M::iconSize, scheme.onSurfaceVariant,
                                       painter->device() ? painter->device()->devicePixelRatioF() : 1.0));
    }

    const int textLeft = leading.right() + 1 + M::gap;
    const int textRight = selecting ? rect.right() - M::sidePadding : trailingRect(rect).left() - M::gap;
    // In a very narrow row the two edges can cross; the width then stops at 0.
    const int textWidth = std::max(0, textRight - textLeft);
    const QFont titleFont = M::font(option.font, M::Text::titleMedium);
    const QFont subtitleFont = M::font(option.font, M::Text::body);
    // The title over the subtitle, centred together; a title alone in the middle.
    const QString subtitle = index.data(PickerRowsModel::subtitleRole).toString();
    // With a row of 64 and lines of 24 and 20, both lines start 10 down and a lone title 20 down.
    const int top = rect.top() + (rect.height() - (subtitle.isEmpty() ? M::titleLine : M::titleLine + M::secondLine)) / 2;
    drawRowLine(painter, QRect(textLeft, top, textWidth, M::titleLine), titleFont, scheme.onSurface, title);
    if (!subtitle.isEmpty())
        drawRowLine(painter, QRect(textLeft, top + M::titleLine, textWidth, M::secondLine), subtitleFont,
                    scheme.onSurfaceVariant, subtitle);
    painter->restore();
}

} // namespace ui

#include "moc_picker_row_delegate.cpp"
