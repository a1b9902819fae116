#include "app/ui/kit/current_row_keeper.h"

#include <QAbstractItemView>

namespace ui {

CurrentRowKeeper::CurrentRowKeeper(QAbstractItemModel* model, QObject* parent) : QItemSelectionModel(nullptr, parent)
{
    // Heard before the selection model's own handling, which would make the row before current.
    if (model)
        connect(model, &QAbstractItemModel::rowsAboutToBeRemoved, this, &CurrentRowKeeper::rowsLeaving);
    setModel(model);
}

void CurrentRowKeeper::rowsLeaving(const QModelIndex& parent, int first, int last)
{
    const QModelIndex current = currentIndex();
    if (!current.isValid() || current.parent() != parent || current.row() < first || current.row() > last)
        return;
    const QAbstractItemModel* rows = model();
    const auto enabled = [&](int row) {
        return rows->flags(rows->index(row, current.column(), parent)).testFlag(Qt::ItemIsEnabled);
    };
    const int count = rows->rowCount(parent);
    int next = last + 1;
    while (next < count && !enabled(next))
        ++next;
    if (next >= count) {
        next = first - 1;
        while (next >= 0 && !enabled(next))
            --next;
    }
    // Made current while the rows are all still there: the index follows its row through the
    // removal.
    if (next >= 0)
        setCurrentIndex(rows->index(next, current.column(), parent), QItemSelectionModel::NoUpdate);
    else
        clearCurrentIndex();
}

void keepCurrentRow(QAbstractItemView* view)
{
    if (!view->model())
        return;
    QItemSelectionModel* before = view->selectionModel();
    view->setSelectionModel(new CurrentRowKeeper(view->model(), view));
    delete before;
}

} // namespace ui

#include "moc_current_row_keeper.cpp"
