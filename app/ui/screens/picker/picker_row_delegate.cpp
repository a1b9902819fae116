#include "app/ui/screens/picker/picker_row_delegate.h"

#include "app/ui/kit/icons.h"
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

constexpr int sidePadding = 16;
constexpr int iconSize = 24;
constexpr int gap = 16;

QFont sized(QFont font, int pixels, int weight = QFont::Normal)
{
    font.setPixelSize(pixels);
    font.setWeight(QFont::Weight(weight));
    return font;
}

} // namespace

QSize PickerRowDelegate::sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const
{
    // No width of its own: the list gives every row its whole width, now and after a resize.
    return QSize(0, rowHeight);
}

QRect PickerRowDelegate::leadingRect(const QRect& rect)
{
    return QRect(rect.left() + sidePadding, rect.center().y() - iconSize / 2 + 1, iconSize, iconSize);
}

QRect PickerRowDelegate::trailingRect(const QRect& rect)
{
    return QRect(rect.right() - sidePadding - iconSize + 1, rect.center().y() - iconSize / 2 + 1, iconSize, iconSize);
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
        painter->setFont(sized(option.font, 14, QFont::Bold));
        painter->drawText(rect.adjusted(sidePadding, 0, -sidePadding, -10), Qt::AlignLeft | Qt::AlignBottom, title);
        painter->restore();
        return;
    }

    const QVariant check = index.data(Qt::CheckStateRole);
    const bool selecting = check.isValid();
    const bool ticked = selecting && check.toInt() == Qt::Checked;
    if (ticked) {
        QColor highlight = scheme.primaryContainer;
        highlight.setAlphaF(0.35f);
        painter->fillRect(rect, highlight);
    } else if (option.state & QStyle::State_MouseOver) {
        painter->fillRect(rect, scheme.surfaceContainerLow);
    }
    if (option.state & QStyle::State_HasFocus) {
        painter->setPen(QPen(scheme.primary, 2));
        painter->setBrush(Qt::NoBrush);
        painter->drawRect(rect.adjusted(1, 1, -2, -2));
    }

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
                            iconPixmap(Icon::chevronRight, iconSize, scheme.onSurfaceVariant,
                                       painter->device() ? painter->device()->devicePixelRatioF() : 1.0));
    }

    const int textLeft = leading.right() + 1 + gap;
    const int textRight = selecting ? rect.right() - sidePadding : trailingRect(rect).left() - gap;
    const int textWidth = std::max(0, textRight - textLeft);
    const QFont titleFont = sized(option.font, 16, QFont::Medium);
    const QFont subtitleFont = sized(option.font, 14);
    // The title over the subtitle, centred together; a title alone in the middle.
    const QString subtitle = index.data(PickerRowsModel::subtitleRole).toString();
    const int top = rect.top() + (rect.height() - (subtitle.isEmpty() ? 24 : 44)) / 2;
    painter->setFont(titleFont);
    painter->setPen(scheme.onSurface);
    painter->drawText(QRect(textLeft, top, textWidth, 24), Qt::AlignLeft | Qt::AlignVCenter,
                      QFontMetrics(titleFont).elidedText(title, Qt::ElideRight, textWidth));
    if (!subtitle.isEmpty()) {
        painter->setFont(subtitleFont);
        painter->setPen(scheme.onSurfaceVariant);
        painter->drawText(QRect(textLeft, top + 24, textWidth, 20), Qt::AlignLeft | Qt::AlignVCenter,
                          QFontMetrics(subtitleFont).elidedText(subtitle, Qt::ElideRight, textWidth));
    }
    painter->restore();
}

} // namespace ui

#include "moc_picker_row_delegate.cpp"
