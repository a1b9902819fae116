#pragma once
// A list model on the base of the lists that grow with the collection (IdRowsModel), its rows
// spelled out: "a b #k c" gives the rows a and b, the heading #k (not enabled) and c, each row
// showing its id.

#include "app/ui/kit/id_rows_model.h"

#include <QStringList>

#include <vector>

class SpelledRows : public ui::IdRowsModel<QString> {
public:
    void spell(const QString& rows)
    {
        std::vector<QString> ids;
        for (const QString& id : rows.split(u' ', Qt::SkipEmptyParts))
            ids.push_back(id);
        setRows(std::move(ids));
    }
    QVariant data(const QModelIndex& index, int role) const override
    {
        if (!index.isValid() || index.row() >= rowCount() || role != Qt::DisplayRole)
            return {};
        return shownRow(index.row());
    }
    Qt::ItemFlags flags(const QModelIndex& index) const override
    {
        if (index.isValid() && index.row() < rowCount() && shownRow(index.row()).startsWith(u'#'))
            return Qt::ItemNeverHasChildren;
        return IdRowsModel::flags(index);
    }

protected:
    QString idOf(const QString& row) const override { return row; }
};
