#include "app/ui/screens/home/attention_row_delegate.h"

#include "app/ui/kit/icons.h"
#include "app/ui/kit/theme.h"
#include "app/ui/screens/home/attention_list.h"
#include "app/ui/screens/home/attention_list_model.h"

#include <QFontMetrics>
#include <QPainter>

#include <algorithm>

namespace ui {

namespace {

constexpr int iconSize = 24;

QFont sized(QFont font, int pixels, int weight)
{
    font.setPixelSize(pixels);
    font.setWeight(QFont::Weight(weight));
    return font;
}

// One line of text in the box, elided at its end.
void drawLine(QPainter* painter, const QRect& box, const QFont& font, const QColor& colour, const QString& text)
{
    painter->setFont(font);
    painter->setPen(colour);
    painter->drawText(box, Qt::AlignLeft | Qt::AlignVCenter,
                      QFontMetrics(font).elidedText(text, Qt::ElideRight, std::max(0, box.width())));
}

// The title over the second line, centred in the row between left and right.
void drawTexts(QPainter* painter, const QRect& row, int left, int right, const QFont& base, const QString& title,
               const QString& subtitle)
{
    const ColorScheme& scheme = currentTheme().scheme;
    const int top = row.top() + (row.height() - 44) / 2;
    drawLine(painter, QRect(left, top, right - left, 24), sized(base, 16, 500), scheme.onSurface, title);
    drawLine(painter, QRect(left, top + 24, right - left, 20), sized(base, 14, 400), scheme.onSurfaceVariant, subtitle);
}

} // namespace

QSize AttentionRowDelegate::sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const
{
    // No width of its own: the list gives every row its whole width.
    return QSize(0, rowHeight);
}

void AttentionRowDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const ColorScheme& scheme = currentTheme().scheme;
    const QRect rect = option.rect;
    const auto kind = AttentionRow::Kind(index.data(AttentionListModel::kindRole).toInt());
    const QString text = index.data(Qt::DisplayRole).toString();
    const QString subtitle = index.data(AttentionListModel::subtitleRole).toString();
    const int left = rect.left() + sidePadding;
    const int right = rect.right() - sidePadding;
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    switch (kind) {
    case AttentionRow::Kind::header: {
        // Set apart from the rows above by the space over it.
        const int top = rect.top() + (subtitle.isEmpty() ? 28 : 14);
        drawLine(painter, QRect(left, top, right - left, 22), sized(option.font, 14, 500), scheme.onSurface, text);
        if (!subtitle.isEmpty())
            drawLine(painter, QRect(left, top + 22, right - left, 18), sized(option.font, 12, 400),
                     scheme.onSurfaceVariant, subtitle);
        break;
    }
    case AttentionRow::Kind::note:
        drawLine(painter, rect.adjusted(sidePadding, 0, -sidePadding, 0), sized(option.font, 14, 400), scheme.onSurface,
                 text);
        break;
    case AttentionRow::Kind::cleaning:
        drawTexts(painter, rect, left + 8, right - buttonsWidth, option.font, text, subtitle);
        break;
    case AttentionRow::Kind::lowLot: {
        if (option.state & QStyle::State_MouseOver)
            painter->fillRect(rect.adjusted(sidePadding, 0, -sidePadding, 0), scheme.surfaceContainerLow);
        const qreal ratio = painter->device() ? painter->device()->devicePixelRatioF() : 1.0;
        const int iconTop = rect.center().y() - iconSize / 2;
        painter->drawPixmap(QPoint(left + 8, iconTop), iconPixmap(Icon::warning, iconSize, scheme.error, ratio));
        painter->drawPixmap(QPoint(right - 8 - iconSize, iconTop),
                            iconPixmap(Icon::chevronRight, iconSize, scheme.onSurfaceVariant, ratio));
        drawTexts(painter, rect, left + 8 + iconSize + 12, right - 16 - iconSize, option.font, text, subtitle);
        break;
    }
    }
    if (option.state & QStyle::State_HasFocus) {
        painter->setPen(QPen(scheme.primary, 2));
        painter->setBrush(Qt::NoBrush);
        painter->drawRect(rect.adjusted(sidePadding, 1, -sidePadding - 1, -2));
    }
    painter->restore();
}

} // namespace ui

#include "moc_attention_row_delegate.cpp"
