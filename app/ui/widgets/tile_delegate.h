#pragma once

#include <QStyledItemDelegate>

#include <optional>

namespace ui {

// Paints the rows of a list that grows with the collection as ListTile draws a row: an optional
// symbol at the front (or, for a row with a Qt::CheckStateRole, its check box), the title
// (Qt::DisplayRole), a warning line in the error colour, the muted subtitle (in a fixed-width
// face for a serial number), each on one line cut with an ellipsis, and at the end room for the
// row's widget (a RowsView's row widget, which it places there) and an optional chevron. A
// heading row is the accent-coloured text over a group; one with a check box is drawn as a row
// whose title is that text. Enabled rows are washed under the pointer and framed while current
// in a focused view. Its measures are RowMetrics'.
//
// A row's height follows from which lines it has, never from measuring its texts, so a view lays
// out thousands of rows at little cost; with roomForSubtitle every row keeps room for a subtitle
// (the title alone sits in the middle) and its subtitle is not asked for to size it.
class TileDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    enum Role {
        subtitleRole = Qt::UserRole + 64,
        warningRole,
        iconRole,     // an Icon as a whole number; none: no symbol
        headingRole,  // true: a heading over a group
        trailingRole, // the width kept free at the end for the row's widget
        chevronRole,  // true: a chevron at the end
        keyRole,      // the row's key, as a widget's object name would be
        fixedPitchRole, // true: the subtitle in a fixed-width face
    };

    explicit TileDelegate(QObject* parent = nullptr);

    void setRoomForSubtitle(bool room) { roomForSubtitle_ = room; }

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    // A row's widget sits at the row's end, as tall as it asks, in the middle of the height.
    void updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    // Under the pointer, a row whose lines are cut with an ellipsis shows them whole.
    bool helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                   const QModelIndex& index) override;

private:
    // The heights of the lines for the view's font, worked out once per font.
    struct LineHeights {
        QFont font;
        int title = 0;
        int warning = 0;
        int subtitle = 0;
        int heading = 0;
    };
    const LineHeights& heightsFor(const QFont& font) const;

    bool roomForSubtitle_ = false;
    mutable std::optional<LineHeights> heights_;
};

// What a screen reader says of a row beside its title: its warning and subtitle lines, the
// painted lines that the row may cut short. For a model's Qt::AccessibleDescriptionRole.
QString tileDescription(const QModelIndex& index);

} // namespace ui
