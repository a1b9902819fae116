#include "app/ui/screens/reports/ledger_entry_delegate.h"

#include <QPainter>

namespace ui {

namespace {

constexpr int verticalPadding = 5;
constexpr int titleGap = 2;

QFont subtitleFont(const QFont& base)
{
    QFont font = base;
    font.setPointSizeF(base.pointSizeF() * 0.9);
    return font;
}

QStringList subtitleLines(const QModelIndex& index)
{
    return index.data(LedgerEntryDelegate::subtitleRole).toString().split(u'\n');
}

} // namespace

void LedgerEntryDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    painter->save();
    const QFont small = subtitleFont(option.font);
    const QFontMetrics titleMetrics(option.font);
    const QFontMetrics smallMetrics(small);
    const int width = option.rect.width();
    int y = option.rect.top() + verticalPadding;
    painter->setFont(option.font);
    painter->setPen(option.palette.color(QPalette::Text));
    painter->drawText(QRect(option.rect.left(), y, width, titleMetrics.height()), Qt::AlignLeft | Qt::AlignVCenter,
                      titleMetrics.elidedText(index.data(Qt::DisplayRole).toString(), Qt::ElideRight, width));
    y += titleMetrics.lineSpacing() + titleGap;
    painter->setFont(small);
    painter->setPen(option.palette.color(QPalette::PlaceholderText));
    for (const QString& line : subtitleLines(index)) {
        painter->drawText(QRect(option.rect.left(), y, width, smallMetrics.height()), Qt::AlignLeft | Qt::AlignVCenter,
                          smallMetrics.elidedText(line, Qt::ElideRight, width));
        y += smallMetrics.lineSpacing();
    }
    painter->restore();
}

QSize LedgerEntryDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    return {option.rect.width(), heightFor(option.font, index.data(subtitleLinesRole).toInt())};
}

int LedgerEntryDelegate::heightFor(const QFont& font, int subtitleLines) const
{
    if (titleSpacing_ < 0 || font != measuredFont_) {
        measuredFont_ = font;
        titleSpacing_ = QFontMetrics(font).lineSpacing();
        subtitleSpacing_ = QFontMetrics(subtitleFont(font)).lineSpacing();
    }
    return 2 * verticalPadding + titleSpacing_ + titleGap + subtitleLines * subtitleSpacing_;
}

} // namespace ui

#include "moc_ledger_entry_delegate.cpp"
