#include "app/ui/screens/item_list/item_row_delegate.h"

#include "app/media/thumbnails.h"
#include "app/ui/kit/icons.h"
#include "app/ui/kit/row_backdrop.h"
#include "app/ui/kit/kind_icon.h"
#include "app/ui/kit/theme.h"
#include "app/ui/screens/item_list/item_list_model.h"
#include "app/ui/widgets/photo_thumb.h"

#include <QAbstractItemView>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace ui {

namespace {

constexpr int sidePadding = 16;
constexpr int gap = 16;
constexpr int plainRowHeight = 72;
const QString lowMark = QStringLiteral("LOW \u2022 ");
const QString dirtyText = QStringLiteral("Dirty");

QFont sized(QFont font, int pixels, int weight = QFont::Normal)
{
    font.setPixelSize(pixels);
    font.setWeight(QFont::Weight(weight));
    return font;
}

// The "Dirty" badge after the title, in the small label style made bold: dark brown on orange in
// either theme, with corners rounded by 8. Gives its width.
int paintDirtyBadge(QPainter* painter, const QPoint& leftMiddle, const QFont& base)
{
    static const QColor badgeText(30, 15, 0);
    static const QColor badgeFill(255, 152, 0);
    const QFont font = sized(base, 11, QFont::Bold);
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
    return QSize(0, ammo_ ? ammoTileHeight() : plainRowHeight);
}

void ItemRowDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const ColorScheme& scheme = currentTheme().scheme;
    const auto* model = qobject_cast<const ItemListModel*>(index.model());
    const bool selecting = model && model->selecting();
    const bool selected = index.data(ItemListModel::selectedRole).toBool();
    const QRect rect = option.rect;
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);

    paintRowBackdrop(painter, option, selected);
    // The divider, one pixel high, under every row.
    painter->fillRect(QRect(rect.left(), rect.bottom(), rect.width(), 1), scheme.outlineVariant);

    // Leading picture.
    const QRect leading(rect.left() + sidePadding, rect.top() + (rect.height() - leadingSize) / 2, leadingSize, leadingSize);
    const qreal ratio = painter->device() ? painter->device()->devicePixelRatioF() : 1.0;
    if (selecting) {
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

    // Trailing area: the count control's place, or the chevron.
    int trailing = 0;
    if (!selecting) {
        if (ammo_) {
            trailing = trailingCountWidth;
        } else {
            trailing = 40;
            painter->drawPixmap(QPoint(rect.right() - sidePadding - 24, rect.center().y() - 12),
                                iconPixmap(Icon::chevronRight, 24, scheme.onSurfaceVariant, ratio));
        }
    }

    const int textLeft = leading.right() + gap;
    const int textWidth = std::max(0, rect.right() - sidePadding - trailing - textLeft);
    const QFont titleFont = sized(option.font, 16, QFont::Medium);
    const QFont detailsFont = sized(option.font, 14);
    const QFontMetrics titleMetrics(titleFont);
    const QFontMetrics detailsMetrics(detailsFont);
    const QString title = index.data(Qt::DisplayRole).toString();
    const QString details = index.data(ItemListModel::detailsRole).toString();
    const bool low = index.data(ItemListModel::lowRole).toBool();
    const bool dirty = index.data(ItemListModel::dirtyRole).toBool();

    painter->setFont(titleFont);
    painter->setPen(scheme.onSurface);
    int titleBottom;
    if (ammo_) {
        // Up to two lines of title, then one line of details, centred together.
        QString text = title;
        const QRect wrapBox(0, 0, textWidth, 1000);
        const int twoLines = 2 * titleMetrics.lineSpacing();
        if (titleMetrics.boundingRect(wrapBox, Qt::TextWordWrap, text).height() > twoLines) {
            // A title longer than two lines ends in an ellipsis.
            while (text.size() > 1 &&
                   titleMetrics.boundingRect(wrapBox, Qt::TextWordWrap, text + QChar(0x2026)).height() > twoLines)
                text.chop(std::max<qsizetype>(1, text.size() / 20));
            text += QChar(0x2026);
        }
        const int titleHeight = std::max(titleMetrics.lineSpacing(),
                                         titleMetrics.boundingRect(wrapBox, Qt::TextWordWrap, text).height());
        const int top = rect.top() + (rect.height() - titleHeight - 22) / 2;
        painter->drawText(QRect(textLeft, top, textWidth, titleHeight), Qt::TextWordWrap | Qt::AlignLeft | Qt::AlignTop, text);
        titleBottom = top + titleHeight + 2;
    } else {
        const int top = rect.top() + (rect.height() - 44) / 2;
        const int badgeSpace = dirty ? 64 : 0;
        const QString elided = titleMetrics.elidedText(title, Qt::ElideRight, std::max(0, textWidth - badgeSpace));
        painter->drawText(QRect(textLeft, top, textWidth, 24), Qt::AlignLeft | Qt::AlignVCenter, elided);
        if (dirty)
            paintDirtyBadge(painter, QPoint(textLeft + titleMetrics.horizontalAdvance(elided) + 8, top + 12), option.font);
        titleBottom = top + 24;
    }

    // The second line.
    QRect line(textLeft, titleBottom, textWidth, 20);
    painter->setFont(detailsFont);
    if (low) {
        const QFont bold = sized(option.font, 14, 700);
        painter->setFont(bold);
        painter->setPen(scheme.error);
        const int markWidth = QFontMetrics(bold).horizontalAdvance(lowMark);
        painter->drawText(line, Qt::AlignLeft | Qt::AlignVCenter, lowMark);
        line.setLeft(line.left() + markWidth);
        painter->setFont(detailsFont);
    }
    painter->setPen(scheme.onSurfaceVariant);
    painter->drawText(line, Qt::AlignLeft | Qt::AlignVCenter, detailsMetrics.elidedText(details, Qt::ElideRight, line.width()));
    painter->restore();
}

} // namespace ui

#include "moc_item_row_delegate.cpp"
