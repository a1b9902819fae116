#pragma once

#include <QFont>
#include <QStyledItemDelegate>

namespace ui {

// Paints one ledger entry of the list, a compact row: its title (the display text) over its
// subtitle lines (subtitleRole) in a smaller face in the muted colour, each line elided to the
// width (the whole entry is its tooltip). An entry is as tall as its number of lines
// (subtitleLinesRole) needs. Its measures and fonts are RowMetrics'.
class LedgerEntryDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    static constexpr int subtitleRole = Qt::UserRole + 1;
    static constexpr int subtitleLinesRole = Qt::UserRole + 2;

    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    // The height of an entry of that many subtitle lines in that font; the fonts' metrics are
    // read once, as the view asks for every entry's height when it lays them out.
    int heightFor(const QFont& font, int subtitleLines) const;

private:
    mutable QFont measuredFont_;
    mutable int titleSpacing_ = -1;
    mutable int subtitleSpacing_ = 0;
};

} // namespace ui
