#include "app/ui/screens/item_list/item_list_model.h"

#include "app/models/record_helpers.h"

namespace ui {

ItemListModel::ItemListModel(const models::TableItemKind& kind, QObject* parent) : QAbstractListModel(parent), kind_(kind)
{
}

void ItemListModel::setRows(std::vector<const ListRow*> rows)
{
    beginResetModel();
    rows_ = std::move(rows);
    endResetModel();
}

void ItemListModel::setCovers(QMap<QString, QString> coverFiles)
{
    covers_ = std::move(coverFiles);
    refreshAll();
}

void ItemListModel::setDirtyTest(DirtyTest test)
{
    dirtyTest_ = std::move(test);
    dirty_.clear();
    refreshAll();
}

void ItemListModel::setSelection(const QSet<QString>& selected)
{
    selected_ = selected;
    refreshAll();
}

void ItemListModel::refreshAll()
{
    if (!rows_.empty())
        emit dataChanged(index(0), index(int(rows_.size()) - 1));
}

const ListRow* ItemListModel::rowAt(int index) const
{
    return index >= 0 && index < int(rows_.size()) ? rows_[index] : nullptr;
}

int ItemListModel::indexOfId(const QString& id) const
{
    for (int i = 0; i < int(rows_.size()); ++i)
        if (rows_[i]->id == id)
            return i;
    return -1;
}

int ItemListModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(rows_.size());
}

QVariant ItemListModel::data(const QModelIndex& index, int role) const
{
    const ListRow* row = rowAt(index.row());
    if (!row)
        return {};
    const bool ammo = &kind_ == &models::ammoKind();
    switch (role) {
    case Qt::DisplayRole:
        return row->title;
    case keyRole:
        return QStringLiteral("item-") + row->id;
    case idRole:
        return row->id;
    case detailsRole:
        return ammo ? models::ammoDetails(*row->record) : kind_.subtitleOf(*row->record);
    case lowRole:
        return ammo && models::isLowStock(*row->record);
    case dirtyRole: {
        if (!dirtyTest_)
            return false;
        auto known = dirty_.constFind(row->id);
        if (known == dirty_.constEnd())
            known = dirty_.insert(row->id, dirtyTest_(*row->record));
        return *known;
    }
    case coverRole:
        return covers_.value(row->id);
    case selectedRole:
        return selected_.contains(row->id);
    default:
        return {};
    }
}

} // namespace ui

#include "moc_item_list_model.cpp"
