#pragma once

#include <QStyledItemDelegate>

namespace ui {

// Paints one ledger entry of the list: its title (the display text) over its subtitle lines
// (subtitleRole) in a smaller face in the muted colour, each line elided to the width (the whole
// entry is its tooltip).
class LedgerEntryDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    static constexpr int subtitleRole = Qt::UserRole + 1;

    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
};

} // namespace ui
