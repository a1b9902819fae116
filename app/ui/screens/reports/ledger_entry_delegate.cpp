/*
 * Draws a ledger entry as a title with subtitle lines below it, and tells the view how tall that
 * entry is. Painting splits the subtitle text itself, while the height comes from the line count
 * the model supplies, so the two must agree. Both take their fonts and gaps from RowMetrics.
 */
#include "app/ui/screens/reports/ledger_entry_delegate.h"

#include "app/ui/kit/row_metrics.h"

#include <QPainter>

namespace ui {

namespace {

using M = RowMetrics;

// An empty subtitle still yields one empty line, as split keeps empty parts.
QStringList subtitleLines(const QModelIndex& index)
{
    return index.data(LedgerEntryDelegate::subtitleRole).toString().split(u'\n');
}

} // namespace

void LedgerEntryDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    painter->save();
    const QFont title = M::font(option.font, M::Text::compactTitle);
    const QFont line = M::font(option.font, M::Text::compactLine);
    const QFontMetrics titleMetrics(title);
    const QFontMetrics lineMetrics(line);
    const int left = option.rect.left();
    const int width = option.rect.width();
    int y = option.rect.top() + M::compactPadding;
    drawRowLine(painter, QRect(left, y, width, titleMetrics.height()), title, option.palette.color(QPalette::Text),
                index.data(Qt::DisplayRole).toString());
    // These steps down, one title spacing, the gap, then one spacing per line, mirror the sum in
    // heightFor; change both together or rows get clipped or gain blank space.
    y += titleMetrics.lineSpacing() + M::lineGap;
    for (const QString& text : subtitleLines(index)) {
        drawRowLine(painter, QRect(left, y, width, lineMetrics.height()), line,
                    option.palette.color(QPalette::PlaceholderText), text);
        y += lineMetrics.lineSpacing();
    }
    painter->restore();
}

QSize LedgerEntryDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    return {option.rect.width(), heightFor(option.font, index.data(subtitleLinesRole).toInt())};
}

int LedgerEntryDelegate::heightFor(const QFont& font, int subtitleLines) const
{
    // A spacing of -1 means nothing has been measured yet. Only the last font is remembered, so
    // another font replaces both spacings.
    if (titleSpacing_ < 0 || font != measuredFont_) {
        measuredFont_ = font;
        titleSpacing_ = QFontMetrics(M::font(font, M::Text::compactTitle)).lineSpacing();
        subtitleSpacing_ = QFontMetrics(M::font(font, M::Text::compactLine)).lineSpacing();
    }
    return 2 * M::compactPadding + titleSpacing_ + M::lineGap + subtitleLines * subtitleSpacing_;
}

} // namespace ui

#include "moc_ledger_entry_delegate.cpp"
