#pragma once

#include <QItemSelectionModel>

class QAbstractItemView;

namespace ui {

// The current row of a list view whose rows come and go (an IdRowsModel's): when it goes, the
// row after it becomes current, or the one before when it was the last; rows that are not
// enabled (headings) are stepped over. The view keeps the focus it had; when no row is left
// there is no current row. (Qt's own selection model makes the row before it current.)
class CurrentRowKeeper : public QItemSelectionModel {
    Q_OBJECT
public:
    explicit CurrentRowKeeper(QAbstractItemModel* model, QObject* parent = nullptr);

private:
    void rowsLeaving(const QModelIndex& parent, int first, int last);
};

// Gives the view a CurrentRowKeeper over its model in place of its selection model; a view
// without a model is left as it is.
void keepCurrentRow(QAbstractItemView* view);

} // namespace ui
