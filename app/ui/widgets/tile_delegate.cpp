#include "app/ui/widgets/tile_delegate.h"

#include "app/ui/kit/icons.h"
#include "app/ui/kit/theme.h"
#include "app/ui/widgets/cut_lines.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QFontMetrics>
#include <QHelpEvent>
#include <QPainter>
#include <QStyleOption>

#include <algorithm>

namespace ui {

namespace {

constexpr int sidePadding = 16;
constexpr int verticalPadding = 10;
constexpr int gap = 16;
constexpr int lineGap = 2;
constexpr int iconSize = 24;
constexpr int chevronSize = 20;
constexpr int headingAbove = 16;
constexpr int headingBelow = 4;

QFont sized(QFont font, int pixels, int weight)
{
    font.setPixelSize(pixels);
    font.setWeight(QFont::Weight(weight));
    return font;
}

// The fonts of the row's lines, as the text styles of ListTile's labels give them.
struct TileFonts {
    QFont title;   // body large
    QFont warning; // title small
    QFont subtitle; // body medium
    QFont heading; // title small

    explicit TileFonts(const QFont& base)
        : title(sized(base, 16, QFont::Normal)), warning(sized(base, 14, QFont::Medium)),
          subtitle(sized(base, 14, QFont::Normal)), heading(sized(base, 14, QFont::Medium))
    {
    }
};

int lineHeight(const QFont& font)
{
    return QFontMetrics(font).height();
}

// One line of text in the box, cut with an ellipsis.
void drawLine(QPainter* painter, const QRect& box, const QFont& font, const QColor& colour, const QString& text)
{
    painter->setFont(font);
    painter->setPen(colour);
    painter->drawText(box, Qt::AlignLeft | Qt::AlignVCenter,
                      QFontMetrics(font).elidedText(text, Qt::ElideRight, std::max(0, box.width())));
}

// The lines of text a row shows, top to bottom, with their fonts and colours.
struct Line {
    const QFont* font;
    QColor colour;
    QString text;
};

std::vector<Line> linesOf(const QModelIndex& index, const TileFonts& fonts, const ColorScheme& scheme)
{
    std::vector<Line> lines{{&fonts.title, scheme.onSurface, index.data(Qt::DisplayRole).toString()}};
    if (const QString warning = index.data(TileDelegate::warningRole).toString(); !warning.isEmpty())
        lines.push_back({&fonts.warning, scheme.error, warning});
    if (const QString subtitle = index.data(TileDelegate::subtitleRole).toString(); !subtitle.isEmpty())
        lines.push_back({&fonts.subtitle, scheme.onSurfaceVariant, subtitle});
    return lines;
}

// Whether the row leads with a symbol or a check box, in the same place.
bool hasLeading(const QModelIndex& index)
{
    return index.data(TileDelegate::iconRole).isValid() || index.data(Qt::CheckStateRole).isValid();
}

// The left and right ends of the row's texts: after the symbol or check box, before the row's
// widget and the chevron.
std::pair<int, int> textEnds(const QRect& rect, const QModelIndex& index)
{
    int left = rect.left() + sidePadding;
    if (hasLeading(index))
        left += iconSize + gap;
    int right = rect.right() + 1 - sidePadding - index.data(TileDelegate::trailingRole).toInt();
    if (index.data(TileDelegate::chevronRole).toBool())
        right -= chevronSize + gap;
    return {left, right};
}

} // namespace

TileDelegate::TileDelegate(QObject* parent) : QStyledItemDelegate(parent) {}

const TileDelegate::LineHeights& TileDelegate::heightsFor(const QFont& font) const
{
    if (!heights_ || heights_->font != font) {
        const TileFonts fonts(font);
        heights_ = LineHeights{font, lineHeight(fonts.title), lineHeight(fonts.warning), lineHeight(fonts.subtitle),
                               lineHeight(fonts.heading)};
    }
    return *heights_;
}

QSize TileDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const LineHeights& lines = heightsFor(option.font);
    // No width of its own: the list gives every row its whole width.
    if (index.data(headingRole).toBool())
        return {0, headingAbove + lines.heading + headingBelow};
    int texts = lines.title;
    if (!index.data(warningRole).toString().isEmpty())
        texts += lineGap + lines.warning;
    if (roomForSubtitle_ || !index.data(subtitleRole).toString().isEmpty())
        texts += lineGap + lines.subtitle;
    return {0, 2 * verticalPadding + std::max(texts, hasLeading(index) ? iconSize : 0)};
}

void TileDelegate::updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option, const QModelIndex&) const
{
    const QSize wanted = editor->sizeHint();
    const QRect row = option.rect;
    const int width = std::min(wanted.width(), row.width());
    const int height = std::min(wanted.height(), row.height());
    editor->setGeometry(row.right() + 1 - sidePadding - width, row.top() + (row.height() - height) / 2, width, height);
}

void TileDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const ColorScheme& scheme = currentTheme().scheme;
    const TileFonts fonts(option.font);
    const QRect rect = option.rect;
    painter->save();
    if (index.data(headingRole).toBool()) {
        drawLine(painter,
                 QRect(rect.left() + sidePadding, rect.top() + headingAbove, rect.width() - 2 * sidePadding,
                       lineHeight(fonts.heading)),
                 fonts.heading, scheme.primary, index.data(Qt::DisplayRole).toString());
        painter->restore();
        return;
    }
    if (index.flags() & Qt::ItemIsEnabled) {
        const bool focused = option.state & QStyle::State_HasFocus;
        if (focused || (option.state & QStyle::State_MouseOver)) {
            QColor wash = scheme.onSurface;
            wash.setAlphaF(0.06f);
            painter->fillRect(rect, wash);
        }
        if (focused) {
            painter->setPen(QPen(scheme.primary, 2));
            painter->setBrush(Qt::NoBrush);
            painter->drawRect(rect.adjusted(1, 1, -1, -1));
        }
    }

    const qreal ratio = painter->device() ? painter->device()->devicePixelRatioF() : 1.0;
    const auto [left, right] = textEnds(rect, index);
    const QRect leading(rect.left() + sidePadding, rect.center().y() - iconSize / 2 + 1, iconSize, iconSize);
    if (const QVariant icon = index.data(iconRole); icon.isValid()) {
        painter->drawPixmap(leading.topLeft(), iconPixmap(Icon(icon.toInt()), iconSize, scheme.primary, ratio));
    } else if (const QVariant check = index.data(Qt::CheckStateRole); check.isValid()) {
        QStyleOptionButton box;
        box.rect = leading;
        box.state = QStyle::State_Enabled | (check.toInt() == Qt::Checked ? QStyle::State_On : QStyle::State_Off);
        box.palette = option.palette;
        const QWidget* widget = option.widget;
        QStyle* style = widget ? widget->style() : QApplication::style();
        style->drawPrimitive(QStyle::PE_IndicatorCheckBox, &box, painter, widget);
    }
    if (index.data(chevronRole).toBool()) {
        painter->drawPixmap(QPoint(right + gap, rect.center().y() - chevronSize / 2 + 1),
                            iconPixmap(Icon::chevronRight, chevronSize, scheme.onSurfaceVariant, ratio));
    }

    const std::vector<Line> lines = linesOf(index, fonts, scheme);
    int height = -lineGap;
    for (const Line& line : lines)
        height += lineGap + lineHeight(*line.font);
    int top = rect.top() + (rect.height() - height) / 2;
    for (const Line& line : lines) {
        const int lineTall = lineHeight(*line.font);
        drawLine(painter, QRect(left, top, right - left, lineTall), *line.font, line.colour, line.text);
        top += lineTall + lineGap;
    }
    painter->restore();
}

QString tileDescription(const QModelIndex& index)
{
    return rowDescription(
        {index.data(TileDelegate::warningRole).toString(), index.data(TileDelegate::subtitleRole).toString()});
}

bool TileDelegate::helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                             const QModelIndex& index)
{
    if (event->type() != QEvent::ToolTip || index.data(headingRole).toBool())
        return QStyledItemDelegate::helpEvent(event, view, option, index);
    const TileFonts fonts(option.font);
    const auto [left, right] = textEnds(option.rect, index);
    std::vector<PaintedLine> lines;
    for (const Line& line : linesOf(index, fonts, currentTheme().scheme))
        lines.push_back({line.text, *line.font, right - left});
    return showCutLinesWhole(event, view, option.rect, lines)
        || QStyledItemDelegate::helpEvent(event, view, option, index);
}

} // namespace ui

#include "moc_tile_delegate.cpp"
