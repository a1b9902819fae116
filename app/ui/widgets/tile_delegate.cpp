/*
 * Paints list rows from the model's roles: a leading symbol or check box, up to three lines of
 * text and a chevron. linesOf() and textEnds() settle the texts and their room for both paint()
 * and helpEvent(), so the tooltip judges the lines as they were painted. sizeHint() adds up the
 * same heights without building the lines, so a change to the lines or gaps in one place must be
 * made in the other too.
 */
#include "app/ui/widgets/tile_delegate.h"

#include "app/ui/kit/icons.h"
#include "app/ui/kit/row_metrics.h"
#include "app/ui/kit/theme.h"
#include "app/ui/widgets/cut_lines.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QHelpEvent>
#include <QPainter>
#include <QStyleOption>

#include <algorithm>

namespace ui {

namespace {

using M = RowMetrics;

// The fonts of the row's lines.
struct TileFonts {
    QFont title;
    QFont warning;
    QFont subtitle;
    QFont fixedSubtitle; // a serial number's line, in a fixed-width face
    QFont heading;

    // Members are initialised in the order they are declared, so subtitle has to stay above
    // fixedSubtitle, which is made from it.
    explicit TileFonts(const QFont& base)
        : title(M::font(base, M::Text::title)), warning(M::font(base, M::Text::bodyMedium)),
          subtitle(M::font(base, M::Text::body)), fixedSubtitle(fixedPitch(subtitle)),
          heading(M::font(base, M::Text::bodyMedium))
    {
    }

private:
    static QFont fixedPitch(QFont font)
    {
        // Only the families are replaced; the size and weight stay those of the subtitle.
        font.setFamilies(QFontDatabase::systemFont(QFontDatabase::FixedFont).families());
        return font;
    }
};

int lineHeight(const QFont& font)
{
    return QFontMetrics(font).height();
}

// The lines of text a row shows, top to bottom, with their fonts and colours.
struct Line {
    // Points into the TileFonts passed to linesOf(), which must outlive the lines.
    const QFont* font;
    QColor colour;
    QString text;
};

std::vector<Line> linesOf(const QModelIndex& index, const TileFonts& fonts, const ColorScheme& scheme)
{
    // A heading that can be ticked is a row whose title is the heading.
    const bool heading = index.data(TileDelegate::headingRole).toBool();
    std::vector<Line> lines{{heading ? &fonts.heading : &fonts.title, heading ? scheme.primary : scheme.onSurface,
                             index.data(Qt::DisplayRole).toString()}};
    if (const QString warning = index.data(TileDelegate::warningRole).toString(); !warning.isEmpty())
        lines.push_back({&fonts.warning, scheme.error, warning});
    if (const QString subtitle = index.data(TileDelegate::subtitleRole).toString(); !subtitle.isEmpty()) {
        const bool fixed = index.data(TileDelegate::fixedPitchRole).toBool();
        lines.push_back({fixed ? &fonts.fixedSubtitle : &fonts.subtitle, scheme.onSurfaceVariant, subtitle});
    }
    return lines;
}

// A heading over a group, drawn as text alone; a heading that can be ticked is drawn as a row.
bool isPlainHeading(const QModelIndex& index)
{
    return index.data(TileDelegate::headingRole).toBool() && !index.data(Qt::CheckStateRole).isValid();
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
    // The leading symbol and its gap are added only when there is one, so texts of rows with and
    // without it start at different places.
    int left = rect.left() + M::sidePadding;
    if (hasLeading(index))
        left += M::iconSize + M::gap;
    // QRect::right() is the last pixel inside: for a row at 0 and 400 wide it is 399, and adding 1
    // gives the edge at 400. The end returned is thus exclusive, and right minus left is the
    // width. A row without a trailing width counts as 0.
    int right = rect.right() + 1 - M::sidePadding - index.data(TileDelegate::trailingRole).toInt();
    if (index.data(TileDelegate::chevronRole).toBool())
        right -= M::tileChevronSize + M::gap;
    return {left, right};
}

} // namespace

TileDelegate::TileDelegate(QObject* parent) : QStyledItemDelegate(parent) {}

const TileDelegate::LineHeights& TileDelegate::heightsFor(const QFont& font) const
{
    // Size hints are asked for row after row, mostly in one font, so the measured heights are kept
    // until another font comes. The returned reference shows the new values after such a change.
    if (!heights_ || heights_->font != font) {
        const TileFonts fonts(font);
        // A fixed-width subtitle takes no more room than another.
        heights_ = LineHeights{font, lineHeight(fonts.title), lineHeight(fonts.warning),
                               std::max(lineHeight(fonts.subtitle), lineHeight(fonts.fixedSubtitle)),
                               lineHeight(fonts.heading)};
    }
    return *heights_;
}

QSize TileDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const LineHeights& lines = heightsFor(option.font);
    // No width of its own: the list gives every row its whole width.
    if (isPlainHeading(index))
        return {0, M::headingAbove + lines.heading + M::headingBelow};
    int texts = index.data(headingRole).toBool() ? lines.heading : lines.title;
    if (!index.data(warningRole).toString().isEmpty())
        texts += M::lineGap + lines.warning;
    // With roomForSubtitle_ set, a row without a subtitle is as tall as one with it; paint() then
    // centres the lines that are there.
    if (roomForSubtitle_ || !index.data(subtitleRole).toString().isEmpty())
        texts += M::lineGap + lines.subtitle;
    // Texts lower than the leading symbol do not shrink the row below the symbol's height.
    return {0, 2 * M::verticalPadding + std::max(texts, hasLeading(index) ? M::iconSize : 0)};
}

void TileDelegate::updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option, const QModelIndex&) const
{
    const QSize wanted = editor->sizeHint();
    const QRect row = option.rect;
    // An editor larger than the row is cut down to it, so it does not cover the neighbouring rows.
    const int width = std::min(wanted.width(), row.width());
    const int height = std::min(wanted.height(), row.height());
    // Sets the editor against the right padding and centres it: 40 high in a row of 60 starts 10
    // below the top. The texts keep clear of it only by the width given in trailingRole.
    editor->setGeometry(row.right() + 1 - M::sidePadding - width, row.top() + (row.height() - height) / 2, width, height);
}

void TileDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const ColorScheme& scheme = currentTheme().scheme;
    const TileFonts fonts(option.font);
    const QRect rect = option.rect;
    // Both ways out of this method must restore the painter, which the view goes on using for the
    // next rows.
    painter->save();
    if (isPlainHeading(index)) {
        drawRowLine(painter,
                 QRect(rect.left() + M::sidePadding, rect.top() + M::headingAbove, rect.width() - 2 * M::sidePadding,
                       lineHeight(fonts.heading)),
                 fonts.heading, scheme.primary, index.data(Qt::DisplayRole).toString());
        painter->restore();
        return;
    }
    // A disabled row gets neither the wash nor the focus frame.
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
            // A pen 2 wide paints one pixel to either side of the rectangle's edge, so moving the
            // edge in by 1 keeps the whole frame inside the row.
            painter->drawRect(rect.adjusted(1, 1, -1, -1));
        }
    }

    const qreal ratio = painter->device() ? painter->device()->devicePixelRatioF() : 1.0;
    const auto [left, right] = textEnds(rect, index);
    // For a row 60 high at 0, center().y() is 29, because QRect counts the last pixel row as 59;
    // adding 1 gives the true middle, 30.
    const QRect leading(rect.left() + M::sidePadding, rect.center().y() - M::iconSize / 2 + 1, M::iconSize, M::iconSize);
    // A row with both an icon and a check state shows the icon alone, as they share one place.
    if (const QVariant icon = index.data(iconRole); icon.isValid()) {
        painter->drawPixmap(leading.topLeft(), iconPixmap(Icon(icon.toInt()), M::iconSize, scheme.primary, ratio));
    } else if (const QVariant check = index.data(Qt::CheckStateRole); check.isValid()) {
        QStyleOptionButton box;
        box.rect = leading;
        box.state = QStyle::State_Enabled | (check.toInt() == Qt::Checked ? QStyle::State_On : QStyle::State_Off);
        box.palette = option.palette;
        const QWidget* widget = option.widget;
        // The view's own style may differ from the application's, which serves only when the
        // option names no widget.
        QStyle* style = widget ? widget->style() : QApplication::style();
        style->drawPrimitive(QStyle::PE_IndicatorCheckBox, &box, painter, widget);
    }
    if (index.data(chevronRole).toBool()) {
        // textEnds() has taken the chevron and one gap off the right end, so adding the gap back
        // gives the chevron's left edge.
        painter->drawPixmap(QPoint(right + M::gap, rect.center().y() - M::tileChevronSize / 2 + 1),
                            iconPixmap(Icon::chevronRight, M::tileChevronSize, scheme.onSurfaceVariant, ratio));
    }

    const std::vector<Line> lines = linesOf(index, fonts, scheme);
    // Starting one gap below zero leaves gaps only between lines: with a gap of 2 and lines of 20
    // and 16, the sum is -2 + 22 + 18 = 38.
    int height = -M::lineGap;
    for (const Line& line : lines)
        height += M::lineGap + lineHeight(*line.font);
    int top = rect.top() + (rect.height() - height) / 2;
    for (const Line& line : lines) {
        const int lineTall = lineHeight(*line.font);
        drawRowLine(painter, QRect(left, top, right - left, lineTall), *line.font, line.colour, line.text);
        top += lineTall + M::lineGap;
    }
    painter->restore();
}

// Gives the warning before the subtitle, in the order they are painted, and leaves the title out.
QString tileDescription(const QModelIndex& index)
{
    return rowDescription(
        {index.data(TileDelegate::warningRole).toString(), index.data(TileDelegate::subtitleRole).toString()});
}

bool TileDelegate::helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                             const QModelIndex& index)
{
    // A plain heading is not laid out by textEnds(), so the widths worked out below would not hold
    // for it.
    if (event->type() != QEvent::ToolTip || isPlainHeading(index))
        return QStyledItemDelegate::helpEvent(event, view, option, index);
    // Built from the same option font as in paint(), so a line counts as cut here at the width it
    // was painted with.
    const TileFonts fonts(option.font);
    const auto [left, right] = textEnds(option.rect, index);
    std::vector<PaintedLine> lines;
    for (const Line& line : linesOf(index, fonts, currentTheme().scheme))
        lines.push_back({line.text, *line.font, right - left});
    // The default tooltip gets its turn only when showCutLinesWhole() returns false.
    return showCutLinesWhole(event, view, option.rect, lines)
        || QStyledItemDelegate::helpEvent(event, view, option, index);
}

} // namespace ui

#include "moc_tile_delegate.cpp"
