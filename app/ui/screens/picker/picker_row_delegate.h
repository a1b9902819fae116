#pragma once

#include <QStyledItemDelegate>

namespace ui {

// Paints the item picker's rows, every one of the same height so that the list never measures
// them one by one: a kind's heading in the accent colour; a record's row with the kind's icon
// leading (a check box while selecting), its title over its subtitle and the chevron trailing
// (none while selecting), highlighted while ticked. Its measures are RowMetrics'.
class PickerRowDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

    // Where a row in rect draws its leading icon or check box, and its trailing chevron.
    static QRect leadingRect(const QRect& rect);
    static QRect trailingRect(const QRect& rect);
};

} // namespace ui
