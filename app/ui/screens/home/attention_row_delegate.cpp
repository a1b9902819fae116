#include "app/ui/screens/home/attention_row_delegate.h"

#include "app/ui/kit/icons.h"
#include "app/ui/kit/row_metrics.h"
#include "app/ui/kit/theme.h"
#include "app/ui/screens/home/attention_list_model.h"
#include "app/ui/tell_apart.h"
#include "app/ui/widgets/cut_lines.h"

#include <QAbstractItemView>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QHelpEvent>
#include <QPainter>
#include <QToolTip>

#include <algorithm>
#include <array>
#include <optional>

namespace ui {

namespace {

using Kind = AttentionRow::Kind;

using M = RowMetrics;
constexpr int iconSize = M::iconSize;
constexpr int wrapFlags = Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap;
// Painted centred in its box, which is as high as the text or, for one short line, a little more.
constexpr int paintFlags = Qt::AlignLeft | Qt::AlignVCenter | Qt::TextWordWrap;
// Rows of title and second line: the space above and below, the title's line and the least
// height of the second line.
constexpr int textPadding = M::verticalPadding;
constexpr int titleLine = M::titleLine;
constexpr int secondLine = M::secondLine;
// Headers: the space over one without a note and over one with, the title's line, the least
// height of the note and the space below.
constexpr int headerTop = 28;
constexpr int headerNoteTop = 14;
constexpr int headerLine = 22;
constexpr int headerNoteLine = 18;
constexpr int headerBottom = 10;
// Where the texts of a low-ammo row start after its warning icon, and the room of its chevron.
constexpr int lotTextInset = 8 + iconSize + 12;
constexpr int lotChevronRoom = 16 + iconSize;

QFont titleFont(const QFont& base, Kind kind)
{
    return M::font(base, kind == Kind::header ? M::Text::bodyMedium : M::Text::titleMedium);
}

QFont wrapFont(const QFont& base, WrapBox box)
{
    return M::font(base, box == WrapBox::headerNote ? M::Text::small : M::Text::body);
}

// The line that tells an item apart: as its second line is, a serial number in a fixed-width face.
QFont apartFont(const QFont& base, const QModelIndex& index)
{
    QFont font = M::font(base, M::Text::body);
    if (index.data(AttentionListModel::fixedPitchRole).toBool())
        font.setFamilies(QFontDatabase::systemFont(QFontDatabase::FixedFont).families());
    return font;
}

// Where the texts of a row start, from the row's left edge.
int textInset(Kind kind)
{
    switch (kind) {
    case Kind::cleaning:
        return AttentionRowDelegate::sidePadding + 8;
    case Kind::lowLot:
        return AttentionRowDelegate::sidePadding + lotTextInset;
    case Kind::header:
    case Kind::note:
        break;
    }
    return AttentionRowDelegate::sidePadding;
}

// How wide the texts of a row as wide as rowWidth are.
int textWidth(Kind kind, int rowWidth)
{
    int end = AttentionRowDelegate::sidePadding;
    if (kind == Kind::cleaning)
        end += AttentionRowDelegate::buttonsWidth;
    else if (kind == Kind::lowLot)
        end += lotChevronRoom;
    return std::max(1, rowWidth - textInset(kind) - end);
}

Kind kindOf(WrapBox box)
{
    switch (box) {
    case WrapBox::cleaningSubtitle:
        return Kind::cleaning;
    case WrapBox::lotSubtitle:
        return Kind::lowLot;
    case WrapBox::headerNote:
        return Kind::header;
    case WrapBox::note:
        break;
    }
    return Kind::note;
}

WrapBox boxOf(Kind kind)
{
    switch (kind) {
    case Kind::cleaning:
        return WrapBox::cleaningSubtitle;
    case Kind::lowLot:
        return WrapBox::lotSubtitle;
    case Kind::header:
        return WrapBox::headerNote;
    case Kind::note:
        break;
    }
    return WrapBox::note;
}

// Text wrapped at the box's width.
void drawWrapped(QPainter* painter, const QRect& box, const QFont& font, const QColor& colour, const QString& text)
{
    painter->setFont(font);
    painter->setPen(colour);
    painter->drawText(box, paintFlags, text);
}

} // namespace

WrappedHeights AttentionRowDelegate::measure(const std::vector<WrappedText>& texts, const QFont& base, int rowWidth)
{
    std::array<std::optional<QFontMetrics>, 4> metrics;
    WrappedHeights measured{.width = rowWidth, .heights = {}};
    measured.heights.reserve(texts.size());
    for (const WrappedText& text : texts) {
        std::optional<QFontMetrics>& fits = metrics[size_t(text.box)];
        if (!fits)
            fits.emplace(wrapFont(base, text.box));
        const QRect room(0, 0, textWidth(kindOf(text.box), rowWidth), 1 << 20);
        measured.heights.push_back(fits->boundingRect(room, wrapFlags, text.text).height());
    }
    return measured;
}

int AttentionRowDelegate::heightOf(Kind kind, int wrappedHeight, bool toldApart)
{
    switch (kind) {
    case Kind::header:
        if (wrappedHeight <= 0)
            return rowHeight;
        return std::max(rowHeight, headerNoteTop + headerLine + std::max(headerNoteLine, wrappedHeight) + headerBottom);
    case Kind::note:
        return std::max(rowHeight, wrappedHeight + 2 * textPadding);
    case Kind::cleaning:
    case Kind::lowLot:
        break;
    }
    return std::max(rowHeight, 2 * textPadding + titleLine + (toldApart ? secondLine : 0) + std::max(secondLine, wrappedHeight));
}

QSize AttentionRowDelegate::sizeHint(const QStyleOptionViewItem&, const QModelIndex& index) const
{
    // No width of its own: the list gives every row its whole width.
    return QSize(0, heightOf(Kind(index.data(AttentionListModel::kindRole).toInt()),
                             index.data(AttentionListModel::wrappedHeightRole).toInt(),
                             !index.data(AttentionListModel::tellApartRole).toString().isEmpty()));
}

void AttentionRowDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const ColorScheme& scheme = currentTheme().scheme;
    const QRect rect = option.rect;
    const auto kind = Kind(index.data(AttentionListModel::kindRole).toInt());
    const QString text = index.data(Qt::DisplayRole).toString();
    const QString subtitle = index.data(AttentionListModel::subtitleRole).toString();
    const int left = rect.left() + textInset(kind);
    const int width = textWidth(kind, rect.width());
    const QFont wrapped = wrapFont(option.font, boxOf(kind));
    painter->save();
    // A row laid out for another width until its new height is known shows what fits.
    painter->setClipRect(rect);
    painter->setRenderHint(QPainter::Antialiasing);
    switch (kind) {
    case Kind::header: {
        // Set apart from the rows above by the space over it.
        const int top = rect.top() + (subtitle.isEmpty() ? headerTop : headerNoteTop);
        drawRowLine(painter, QRect(left, top, width, headerLine), titleFont(option.font, kind), scheme.onSurface, text);
        if (!subtitle.isEmpty())
            drawWrapped(painter, QRect(left, top + headerLine, width, rect.bottom() + 1 - headerBottom - top - headerLine),
                        wrapped, scheme.onSurfaceVariant, subtitle);
        break;
    }
    case Kind::note:
        drawWrapped(painter, rect.adjusted(textInset(kind), textPadding, -sidePadding, -textPadding), wrapped,
                    scheme.onSurface, text);
        break;
    case Kind::cleaning:
    case Kind::lowLot: {
        if (kind == Kind::lowLot) {
            if (option.state & QStyle::State_MouseOver)
                painter->fillRect(rect.adjusted(sidePadding, 0, -sidePadding, 0), scheme.surfaceContainerLow);
            const qreal ratio = painter->device() ? painter->device()->devicePixelRatioF() : 1.0;
            const int iconTop = rect.center().y() - iconSize / 2;
            painter->drawPixmap(QPoint(rect.left() + sidePadding + 8, iconTop),
                                iconPixmap(Icon::warning, iconSize, scheme.error, ratio));
            painter->drawPixmap(QPoint(rect.left() + rect.width() - sidePadding - 8 - iconSize, iconTop),
                                iconPixmap(Icon::chevronRight, iconSize, scheme.onSurfaceVariant, ratio));
        }
        // The title, the line that tells the item apart when there is one (its value kept whole
        // where the row is narrow), and the second line, which has the rest of the row.
        const int top = rect.top() + textPadding;
        drawRowLine(painter, QRect(left, top, width, titleLine), titleFont(option.font, kind), scheme.onSurface, text);
        int below = top + titleLine;
        if (const QString apart = index.data(AttentionListModel::tellApartRole).toString(); !apart.isEmpty()) {
            const QFont font = apartFont(option.font, index);
            drawRowLine(painter, QRect(left, below, width, secondLine), font, scheme.onSurfaceVariant,
                        fitTellApartLine(apart, QFontMetrics(font), width));
            below += secondLine;
        }
        drawWrapped(painter, QRect(left, below, width, rect.bottom() + 1 - textPadding - below), wrapped,
                    scheme.onSurfaceVariant, subtitle);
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

bool AttentionRowDelegate::helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                                     const QModelIndex& index)
{
    if (event->type() != QEvent::ToolTip || !index.isValid())
        return QStyledItemDelegate::helpEvent(event, view, option, index);
    // A title or a line telling the item apart cut short is shown whole.
    const auto kind = Kind(index.data(AttentionListModel::kindRole).toInt());
    const int width = textWidth(kind, option.rect.width());
    std::vector<PaintedLine> lines{{index.data(Qt::DisplayRole).toString(), titleFont(option.font, kind), width}};
    if (const QString apart = index.data(AttentionListModel::tellApartRole).toString(); !apart.isEmpty())
        lines.push_back({apart, apartFont(option.font, index), width});
    if (kind != Kind::note && showCutLinesWhole(event, view, option.rect, lines))
        return true;
    QToolTip::hideText();
    event->ignore();
    return true;
}

} // namespace ui

#include "moc_attention_row_delegate.cpp"
