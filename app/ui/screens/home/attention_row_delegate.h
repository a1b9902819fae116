#pragma once

#include <QStyledItemDelegate>

namespace ui {

// Paints one row of the Notifications tab: a header with its note, a note, a cleaning row (its
// title and second line; its "Mark cleaned" and "Open" buttons are widgets the screen places on
// the rows in view) or a low-ammo row (the warning icon, title, second line and chevron). Every
// row has the same height, so the list lays out thousands of rows at no cost.
class AttentionRowDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    static constexpr int rowHeight = 64;
    static constexpr int sidePadding = 16;
    // The width kept free at the end of a cleaning row for its buttons.
    static constexpr int buttonsWidth = 190;

    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
};

} // namespace ui
