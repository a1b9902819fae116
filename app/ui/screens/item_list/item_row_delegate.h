#pragma once

#include "app/ui/kit/row_metrics.h"
#include "app/ui/widgets/cut_lines.h"

#include <QStyledItemDelegate>

namespace ui {

// The least height of an ammunition lot's row: two lines of the large body text, 20 pixels and
// one line of the medium body text, at least 88.
int ammoTileHeight();

// Paints one row of the item list: the leading picture (the selection mark while selecting, else
// the cover photo, else the kind's icon), the title with the "Dirty" badge, the second line with
// "LOW • " for a lot at its low-stock mark, and the trailing chevron. An ammunition row leaves
// its trailing area to the count control widget the screen places on visible rows. Under the
// pointer, a row whose lines are cut with an ellipsis shows them whole.
class ItemRowDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    static constexpr int leadingSize = RowMetrics::pictureSize;
    static constexpr int trailingCountWidth = 168;

    ItemRowDelegate(bool ammo, QString kindId, QObject* parent = nullptr);

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    bool helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                   const QModelIndex& index) override;

private:
    // Where a row's parts go and the room its lines have.
    struct Layout {
        bool selecting = false;
        QRect leading;
        int textLeft = 0; // the texts' column
        int textWidth = 0;
        PaintedLine title;
        int lowWidth = 0; // of the low-stock mark before the details; 0 without it
        PaintedLine details;
    };
    Layout layoutOf(const QStyleOptionViewItem& option, const QModelIndex& index) const;

    bool ammo_;
    QString kindId_;
};

} // namespace ui
