#pragma once

#include <QListView>
#include <QPersistentModelIndex>
#include <QPointer>

#include <functional>
#include <vector>

class QScrollBar;

namespace ui {

// The view of a list that grows with the collection: a model (such as an IdRowsModel) whose rows
// a delegate paints (such as TileDelegate), nothing made per row.
// - A click on an enabled row, or Enter, Return or Space on the current row, reports rowChosen,
//   and the pointer is a hand over the row; setChosenRows narrows that to the rows it names (a
//   list read more than chosen from, whose rows carry buttons). The arrow, Home, End and page
//   keys move the current row; rows that are not enabled (headings) are stepped over.
// - fitToRows(): laid into a page that scrolls as a whole, the view is as tall as its rows, up to
//   a limit past which it scrolls them itself, and the keyboard's current row is kept in sight of
//   the page.
// - setRowWidgets(make): real widgets (buttons) only on the rows in sight, of the view and of any
//   page scrolled around it: made when a row comes into sight, let go when it leaves it or goes.
//   A widget follows its row when rows move; the delegate places it (TileDelegate at the row's
//   end). Tab from the view goes to the current row's widget, through its buttons, then on past
//   the view; Shift+Tab comes back the same way; Enter or Return on a button of a row widget
//   presses it. Rows may differ in height.
// - When the current row goes, the next row becomes current (CurrentRowKeeper); the focus stays in
//   the view, also when it was on the widget of a row that goes or is scrolled out of sight, when
//   no row is left, and when the model is reset.
class RowsView : public QListView {
    Q_OBJECT
public:
    explicit RowsView(QWidget* parent = nullptr);

    void fitToRows(int maxHeight = QWIDGETSIZE_MAX);
    // make gives the widget of a row, or none for a row without one; the widgets made before are
    // let go.
    using RowWidgetMaker = std::function<QWidget*(const QModelIndex&)>;
    void setRowWidgets(RowWidgetMaker make);
    // The widget on the row, while the row is in sight.
    QWidget* rowWidget(int row) const;
    // The row widgets made since the view was built.
    int rowWidgetsMade() const { return made_; }
    // The widget on the row, the row scrolled into sight first and its widget made at once.
    QWidget* rowWidgetShown(const QModelIndex& index);
    // The row whose widget has the focus; none when no row's widget has it.
    QModelIndex focusedRow() const;
    // Which enabled rows are chosen (a click, Enter or Space) and show the pointer as a hand:
    // every enabled row when none is given.
    using RowTest = std::function<bool(const QModelIndex&)>;
    void setChosenRows(RowTest chosen);

    void setModel(QAbstractItemModel* model) override;
    void reset() override;

signals:
    void rowChosen(const QModelIndex& index);

protected:
    void rowsAboutToBeRemoved(const QModelIndex& parent, int start, int end) override;
    bool edit(const QModelIndex& index, EditTrigger trigger, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    bool focusNextPrevChild(bool next) override;
    void updateGeometries() override;
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;
    void scrollContentsBy(int dx, int dy) override;
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void placeRowWidgets();
    void placeLater();
    // The widgets of rows gone and of rows out of first to last are let go.
    void dropRowWidgets(int first, int last);
    // The rows of the view in sight, in the viewport's coordinates; empty when none are.
    QRect inSight() const;
    void followPageScrolling();
    // The part of the row's widget that Tab (first) or Shift+Tab (last) comes to.
    QWidget* focusTargetOn(const QModelIndex& index, bool last = false) const;
    // Whether a row's widget has the focus.
    bool rowWidgetFocused() const;
    // The row widget holding the focus; null when none does.
    QWidget* focusedRowWidget() const;
    // Tab or Shift+Tab from a part of a row's widget to the next or the one before in the same
    // widget; false when there is none that way.
    bool focusWithinRow(bool next);
    bool focusPastView();
    bool chosen(const QModelIndex& index) const;

    bool fitted_ = false;
    int maxHeight_ = QWIDGETSIZE_MAX;
    RowWidgetMaker make_;
    RowTest chosen_;
    // The rows holding a widget, with it.
    std::vector<std::pair<QPersistentModelIndex, QPointer<QWidget>>> withWidgets_;
    std::vector<QPointer<QScrollBar>> followed_;
    bool placeQueued_ = false;
    int made_ = 0;
};

} // namespace ui
