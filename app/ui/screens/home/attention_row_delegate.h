#pragma once

#include "app/ui/kit/row_metrics.h"
#include "app/ui/screens/home/attention_list.h"

#include <QStyledItemDelegate>

namespace ui {

// Paints one row of the Notifications tab: a header with its note, a note, a cleaning row (its
// title, the line that tells its item apart where titles repeat, and second line; its "Mark
// cleaned" and "Open" buttons are widgets the screen places on the rows in view) or a low-ammo
// row (the warning icon, title, second line and chevron). A title keeps to one line, cut with an
// ellipsis, and the line that tells an item apart to one line that keeps its value whole
// (fitTellApartLine); either cut short is shown whole as the row's hover text. The note and the
// second line wrap to the row's width. A row is as high as its wrapped text needs, from heights
// measured once per distinct text and width (measure, on a worker), which the model gives; so
// the list lays out thousands of rows without measuring any. Its measures are RowMetrics', but
// for the headers' own spacing.
class AttentionRowDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    // The least height of a row.
    static constexpr int rowHeight = RowMetrics::noticeRow;
    static constexpr int sidePadding = RowMetrics::sidePadding;
    // The width kept free at the end of a cleaning row for its buttons.
    static constexpr int buttonsWidth = 190;

    using QStyledItemDelegate::QStyledItemDelegate;

    // The heights of the texts wrapped in rows as wide as rowWidth, in the fonts the rows take
    // from base. Touches nothing else, so it runs on any thread.
    static WrappedHeights measure(const std::vector<WrappedText>& texts, const QFont& base, int rowWidth);
    // The height of a row of that kind whose wrapped text is that high (0 for none), with or
    // without the line that tells its item apart.
    static int heightOf(AttentionRow::Kind kind, int wrappedHeight, bool toldApart = false);

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    bool helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                   const QModelIndex& index) override;
};

} // namespace ui
