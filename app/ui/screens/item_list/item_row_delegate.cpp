/*
 * Draws one row of the item list and answers its tooltips, reading what a row shows through the
 * model's roles. layoutOf() works out the places, fonts, texts and widths, and both paint() and
 * helpEvent() start from it, so a change to a width belongs there. paint() then goes from the
 * backdrop and divider to the leading picture, the trailing chevron and the two lines of text.
 * Ammunition rows differ: they are taller, wrap their title and leave the trailing space empty for
 * a count control.
 */
#include "app/ui/screens/item_list/item_row_delegate.h"

#include "app/media/thumbnails.h"
#include "app/ui/kit/icons.h"
#include "app/ui/kit/row_backdrop.h"
#include "app/ui/kit/row_metrics.h"
#include "app/ui/kit/kind_icon.h"
#include "app/ui/kit/theme.h"
#include "app/ui/screens/item_list/item_list_model.h"
#include "app/ui/widgets/cut_lines.h"
#include "app/ui/widgets/photo_thumb.h"

#include <QAbstractItemView>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QHelpEvent>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace ui {

namespace {

using M = RowMetrics;
const QString dirtyText = QStringLiteral("Dirty");

// The "Dirty" badge after the title, in the small label style made bold: dark brown on orange in
// either theme, with corners rounded by 8. Gives its width.
int paintDirtyBadge(QPainter* painter, const QPoint& leftMiddle, const QFont& base)
{
    // The box is 20 high around the given middle and 12 wider than the text, 6 on each side. Pen,
    // brush and font stay changed afterwards, so the caller has to set its own before it draws on.
    static const QColor badgeText(30, 15, 0);
    static const QColor badgeFill(255, 152, 0);
    const QFont font = M::font(base, M::Text::badge);
    const QFontMetrics metrics(font);
    const QRect box(leftMiddle.x(), leftMiddle.y() - 10, metrics.horizontalAdvance(dirtyText) + 12, 20);
    painter->setPen(Qt::NoPen);
    painter->setBrush(badgeFill);
    painter->drawRoundedRect(box, 8, 8);
    painter->setPen(badgeText);
    painter->setFont(font);
    painter->drawText(box, Qt::AlignCenter, dirtyText);
    return box.width();
}

} // namespace

// The sum is 2 * 24 + 20 + 20.02 = 88.02, which rounds up to 89; the floor of 88 would count only
// if these figures shrank. The row's texts play no part, so a lot with a one-line title is as tall
// as one with two.
int ammoTileHeight()
{
    constexpr double large = 16 * 1.5;
    constexpr double medium = 14 * 1.43;
    return std::max(88, int(std::ceil(2 * large + 20 + medium)));
}

ItemRowDelegate::ItemRowDelegate(bool ammo, QString kindId, QObject* parent)
    : QStyledItemDelegate(parent), ammo_(ammo), kindId_(std::move(kindId))
{
}

QSize ItemRowDelegate::sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const
{
    // No width of its own: the list gives every row its whole width, now and after a resize.
    return QSize(0, ammo_ ? ammoTileHeight() : M::itemRow);
}

ItemRowDelegate::Layout ItemRowDelegate::layoutOf(const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    // The cast gives null for an index of another model, a proxy for instance, and the row is then
    // laid out as not selecting.
    const auto* model = qobject_cast<const ItemListModel*>(index.model());
    const QRect rect = option.rect;
    Layout layout;
    layout.selecting = model && model->selecting();
    layout.leading =
        QRect(rect.left() + M::sidePadding, rect.top() + (rect.height() - leadingSize) / 2, leadingSize, leadingSize);
    // The trailing area: the count control's place, or the chevron's.
    const int trailing = layout.selecting ? 0 : ammo_ ? trailingCountWidth : 40;
    layout.textLeft = layout.leading.right() + M::gap;
    // A row narrower than its fixed parts gets a text width of 0 instead of a negative one. The
    // title's width below is held the same way: a dirty row with 200 for text leaves 136 for the
    // title, one with 50 leaves 0.
    layout.textWidth = std::max(0, rect.right() - M::sidePadding - trailing - layout.textLeft);
    const int textWidth = layout.textWidth;
    const bool dirty = index.data(ItemListModel::dirtyRole).toBool();
    const bool low = index.data(ItemListModel::lowRole).toBool();
    const QFont lowFont = M::font(option.font, M::Text::bodyBold);
    layout.title = {index.data(Qt::DisplayRole).toString(), M::font(option.font, M::Text::titleMedium),
                    // An ammunition lot's title takes up to two lines; another title leaves room for
                    // the "Dirty" badge.
                    ammo_ ? textWidth : std::max(0, textWidth - (dirty ? 64 : 0)), ammo_ ? 2 : 1};
    layout.lowWidth = low ? QFontMetrics(lowFont).horizontalAdvance(lowStockMark()) : 0;
    layout.details = {index.data(ItemListModel::detailsRole).toString(), M::font(option.font, M::Text::body),
                      textWidth - layout.lowWidth};
    return layout;
}

void ItemRowDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const ColorScheme& scheme = currentTheme().scheme;
    const Layout layout = layoutOf(option, index);
    const bool selected = index.data(ItemListModel::selectedRole).toBool();
    const QRect rect = option.rect;
    // Paired with the restore() at the end, since the painter is shared with the other rows; an
    // early return added between them would have to restore it too.
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);

    paintRowBackdrop(painter, option, selected);
    // The divider, one pixel high, under every row.
    painter->fillRect(QRect(rect.left(), rect.bottom(), rect.width(), 1), scheme.outlineVariant);

    // Leading picture.
    const QRect& leading = layout.leading;
    // Pixmaps are made for the device's pixel ratio to stay sharp on dense screens, while
    // positions remain in logical pixels: a 28 pixel icon is centred by stepping back 14.
    const qreal ratio = painter->device() ? painter->device()->devicePixelRatioF() : 1.0;
    if (layout.selecting) {
        const Icon mark = selected ? Icon::checkCircle : Icon::radioButtonUnchecked;
        const QColor colour = selected ? scheme.primary : scheme.onSurfaceVariant;
        const QPixmap pixmap = iconPixmap(mark, 28, colour, ratio);
        painter->drawPixmap(leading.center() - QPoint(14, 14), pixmap);
    } else {
        // The picture is drawn once decoded on a worker; until then, and when it cannot be read,
        // the kind's icon stands in.
        const QString cover = index.data(ItemListModel::coverRole).toString();
        QPixmap thumb;
        if (!cover.isEmpty()) {
            // Looked up anew at each paint, by path and decoded size. Any state other than ready
            // leaves thumb null, which leads to the icon below.
            const media::Thumbnails::Lookup found =
                media::Thumbnails::shared().find(cover, decodeCachePixels(leadingSize, ratio));
            if (found.state == media::Thumbnails::State::ready)
                thumb = roundedThumb(found.image, ratio);
        }
        if (!thumb.isNull()) {
            painter->drawPixmap(leading.topLeft(), thumb);
        } else {
            painter->setPen(Qt::NoPen);
            painter->setBrush(scheme.surfaceContainerHigh);
            painter->drawRoundedRect(leading, 8, 8);
            painter->drawPixmap(leading.center() - QPoint(14, 14), iconPixmap(kindIcon(kindId_), 28, scheme.onSurfaceVariant, ratio));
        }
    }

    // Trailing area: the count control's place (the screen places it), or the chevron.
    if (!layout.selecting && !ammo_) {
        painter->drawPixmap(QPoint(rect.right() - M::sidePadding - M::iconSize, rect.center().y() - M::iconSize / 2),
                            iconPixmap(Icon::chevronRight, M::iconSize, scheme.onSurfaceVariant, ratio));
    }

    const int textLeft = layout.textLeft;
    const int textWidth = layout.textWidth;
    const QFontMetrics titleMetrics(layout.title.font);
    const QFontMetrics detailsMetrics(layout.details.font);
    const QString& title = layout.title.text;

    painter->setFont(layout.title.font);
    painter->setPen(scheme.onSurface);
    int titleBottom;
    if (ammo_) {
        // Up to two lines of title, then one line of details, centred together.
        QString text = title;
        // Only the width is meant to limit the wrapping; the height of 1000 leaves room to measure
        // titles longer than two lines.
        const QRect wrapBox(0, 0, textWidth, 1000);
        if (isCut(layout.title)) {
            // A title longer than two lines ends in an ellipsis.
            const int twoLines = 2 * titleMetrics.lineSpacing();
            // Each round drops a twentieth of what is left, at least one character: 200 characters
            // lose 10 at once, fewer than 40 lose one at a time. That keeps the measuring short
            // for long titles, at the price of sometimes cutting a little more than needed. One
            // character is always kept, so the loop ends even when nothing fits.
            while (text.size() > 1 &&
                   titleMetrics.boundingRect(wrapBox, Qt::TextWordWrap, text + QChar(0x2026)).height() > twoLines)
                text.chop(std::max<qsizetype>(1, text.size() / 20));
            text += QChar(0x2026);
        }
        // An empty title still takes the height of one line, so the details keep their place under
        // it.
        const int titleHeight = std::max(titleMetrics.lineSpacing(),
                                         titleMetrics.boundingRect(wrapBox, Qt::TextWordWrap, text).height());
        // The 22 is the gap of 2 under the title plus the 20 of the details line. In a row 89
        // high, a title 48 high starts 9 below the top, as (89 - 48 - 22) / 2 is rounded down.
        const int top = rect.top() + (rect.height() - titleHeight - 22) / 2;
        painter->drawText(QRect(textLeft, top, textWidth, titleHeight), Qt::TextWordWrap | Qt::AlignLeft | Qt::AlignTop, text);
        titleBottom = top + titleHeight + 2;
    } else {
        // Here the block is 44 high: 24 for the title and 20 for the details, with no gap.
        const int top = rect.top() + (rect.height() - 44) / 2;
        const QString elided = titleMetrics.elidedText(title, Qt::ElideRight, layout.title.width);
        painter->drawText(QRect(textLeft, top, textWidth, 24), Qt::AlignLeft | Qt::AlignVCenter, elided);
        // The badge follows the text as elided, not the title's full width, so it sits 8 after a
        // short title too. The 64 that layoutOf() held back covers this gap and leaves 56 for the
        // badge; top + 12 is the middle of the title line.
        if (index.data(ItemListModel::dirtyRole).toBool())
            paintDirtyBadge(painter, QPoint(textLeft + titleMetrics.horizontalAdvance(elided) + 8, top + 12), option.font);
        titleBottom = top + 24;
    }

    // The second line.
    QRect line(textLeft, titleBottom, textWidth, 20);
    if (layout.lowWidth > 0) {
        painter->setFont(M::font(option.font, M::Text::bodyBold));
        painter->setPen(scheme.error);
        painter->drawText(line, Qt::AlignLeft | Qt::AlignVCenter, lowStockMark());
        // Moving the left edge keeps the right one, so the line narrows by the mark's width and
        // the details are elided to what remains.
        line.setLeft(line.left() + layout.lowWidth);
    }
    painter->setFont(layout.details.font);
    painter->setPen(scheme.onSurfaceVariant);
    painter->drawText(line, Qt::AlignLeft | Qt::AlignVCenter,
                      detailsMetrics.elidedText(layout.details.text, Qt::ElideRight, line.width()));
    painter->restore();
}

bool ItemRowDelegate::helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                                const QModelIndex& index)
{
    // Other help events keep the standard handling.
    if (event->type() != QEvent::ToolTip)
        return QStyledItemDelegate::helpEvent(event, view, option, index);
    const Layout layout = layoutOf(option, index);
    // The second line whole as it is painted, with its low-stock mark.
    PaintedLine details = layout.details;
    if (layout.lowWidth > 0)
        details.text = lowStockMark() + details.text;
    // The standard tooltip gets its turn only when no cut line was shown.
    return showCutLinesWhole(event, view, option.rect, {layout.title, details})
        || QStyledItemDelegate::helpEvent(event, view, option, index);
}

} // namespace ui

#include "moc_item_row_delegate.cpp"
