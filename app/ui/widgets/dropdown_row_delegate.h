#pragma once

#include <QStyledItemDelegate>

#include <utility>

namespace ui {

// Paints a drop-down menu's row as the style does, its text on the row's first line; where
// entries carry a second line, every row is as high as two lines and the entry's second line,
// muted, fills the rest. A line cut short shows whole under the pointer.
class DropdownRowDelegate : public QStyledItemDelegate {
public:
    DropdownRowDelegate(bool twoLines, QObject* parent) : QStyledItemDelegate(parent), twoLines_(twoLines) {}

    static int rowHeight(bool twoLines);
    // How wide a row must be to show a text of that width whole, after its tick.
    static int rowWidth(int textWidth);

    QSize sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const override;
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    bool helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                   const QModelIndex& index) override;

private:
    // Space between a row's tick and its text, and after the text.
    static constexpr int rowTextGap = 8;
    static constexpr int rowEndGap = 16;

    // Where the texts of a row start, after the tick, and how wide they may be.
    static std::pair<int, int> textSpan(const QRect& row);
    static QFont detailFont(const QFont& base, const QModelIndex& index);

    bool twoLines_;
};

} // namespace ui
