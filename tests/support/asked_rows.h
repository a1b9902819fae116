#pragma once

#include <QAbstractItemView>
#include <QIdentityProxyModel>
#include <QSet>

// Stands between a view and its model and notes the rows whose text the view asked for: the rows
// it made to show.
class AskedRows : public QIdentityProxyModel {
public:
    QVariant data(const QModelIndex& index, int role) const override
    {
        if (role == Qt::DisplayRole)
            asked_.insert(index.row());
        return QIdentityProxyModel::data(index, role);
    }
    const QSet<int>& asked() const { return asked_; }

private:
    mutable QSet<int> asked_;
};

// Puts an AskedRows between the view and the model it shows; the view owns it. A view that does
// not let its model be changed keeps it, and the counter hears of nothing.
inline AskedRows* countAskedRows(QAbstractItemView* view)
{
    auto* counter = new AskedRows;
    counter->setParent(view);
    counter->setSourceModel(view->model());
    view->setModel(counter);
    return counter;
}
