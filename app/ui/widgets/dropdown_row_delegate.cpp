/*
 * Measures and paints a menu row from the texts and flags that the model gives through its roles.
 * With one line the base delegate does all the painting; with two, the style first fills the whole
 * row, the base paints the entry into the upper part, and the detail is drawn below it. Painting
 * the detail and the pointer's help both take their width from textSpan and their font from
 * detailFont, so a change to either reaches both.
 */
#include "app/ui/widgets/dropdown_row_delegate.h"

#include "app/ui/kit/row_metrics.h"
#include "app/ui/kit/theme.h"
#include "app/ui/widgets/cut_lines.h"
#include "app/ui/widgets/dropdown_rows.h"

#include <QApplication>
#include <QFontDatabase>
#include <QHelpEvent>
#include <QPainter>

#include <algorithm>
#include <vector>

namespace ui {

namespace {

using M = RowMetrics;

} // namespace

int DropdownRowDelegate::rowHeight(bool twoLines)
{
    return M::menuRow + (twoLines ? M::secondLine : 0);
}

int DropdownRowDelegate::rowWidth(int textWidth)
{
    return DropdownRows::tickWidth + rowTextGap + textWidth + rowEndGap;
}

QSize DropdownRowDelegate::sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const
{
    // No width of its own: the list gives every row its whole width.
    return {0, rowHeight(twoLines_)};
}

void DropdownRowDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    if (!twoLines_) {
        QStyledItemDelegate::paint(painter, option, index);
        return;
    }
    // The row's ground over its whole height, then the entry on the first line.
    QStyleOptionViewItem ground = option;
    initStyleOption(&ground, index);
    // initStyleOption has just filled in the text and icon. Left there, the style would draw them
    // over the full height, and the base paint below would draw them a second time on the first
    // line.
    ground.text.clear();
    ground.icon = QIcon();
    ground.features.setFlag(QStyleOptionViewItem::HasDecoration, false);
    const QWidget* widget = option.widget;
    QStyle* style = widget ? widget->style() : QApplication::style();
    style->drawControl(QStyle::CE_ItemViewItem, &ground, painter, widget);
    QStyleOptionViewItem first = option;
    // Keeps the entry within the height of a one-line row, though the option's rectangle covers
    // both lines.
    first.rect.setHeight(M::menuRow);
    QStyledItemDelegate::paint(painter, first, index);

    const QString detail = index.data(DropdownRows::detailRole).toString();
    if (detail.isEmpty())
        return;
    const ColorScheme& scheme = currentTheme().scheme;
    const QFont font = detailFont(option.font, index);
    const auto [left, width] = textSpan(option.rect);
    painter->save();
    painter->setFont(font);
    painter->setPen(option.state & QStyle::State_Selected ? scheme.onSecondaryContainer : scheme.onSurfaceVariant);
    // Starts three line gaps above the end of the first line, which brings the detail closer to
    // its entry.
    painter->drawText(QRect(left, option.rect.top() + M::menuRow - M::lineGap * 3, width, M::secondLine),
                      Qt::AlignLeft | Qt::AlignVCenter, QFontMetrics(font).elidedText(detail, Qt::ElideRight, width));
    painter->restore();
}

bool DropdownRowDelegate::helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                                    const QModelIndex& index)
{
    if (event->type() != QEvent::ToolTip)
        return QStyledItemDelegate::helpEvent(event, view, option, index);
    const int width = textSpan(option.rect).second;
    const std::vector<PaintedLine> lines{{index.data(Qt::DisplayRole).toString(), option.font, width},
                                         {index.data(DropdownRows::detailRole).toString(),
                                          detailFont(option.font, index), width}};
    // When no line is shown whole, the base gets the event and can offer the model's own tooltip.
    return showCutLinesWhole(event, view, option.rect, lines) || QStyledItemDelegate::helpEvent(event, view, option, index);
}

std::pair<int, int> DropdownRowDelegate::textSpan(const QRect& row)
{
    const int left = row.left() + M::lineGap + DropdownRows::tickWidth + rowTextGap;
    // QRect's right() is the last pixel inside, hence the 1: a row from 0 that is 200 wide has
    // right() 199, and its text ends at 184. A row too narrow for any text gives 0, not a negative
    // width.
    return {left, std::max(0, row.right() + 1 - rowEndGap - left)};
}

QFont DropdownRowDelegate::detailFont(const QFont& base, const QModelIndex& index)
{
    QFont font = M::font(base, M::Text::small);
    // Only the families change, so the detail keeps its small size.
    if (index.data(DropdownRows::fixedPitchRole).toBool())
        font.setFamilies(QFontDatabase::systemFont(QFontDatabase::FixedFont).families());
    return font;
}

} // namespace ui
