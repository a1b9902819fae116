#include "app/ui/screens/item_list/item_list_model.h"

#include "app/models/record_helpers.h"

namespace ui {

ItemListModel::ItemListModel(const models::TableItemKind& kind, QObject* parent) : QAbstractListModel(parent), kind_(kind)
{
}

void ItemListModel::setRows(std::vector<const ListRow*> rows)
{
    // What stays at the start and at the end (the same items in the same places) is kept, and only
    // the stretch between them is replaced: a write changes a few rows, a delivery without changes
    // none, and the view keeps its place and its current row. Rows with nothing in common, as
    // after a new search, or none replace the whole list.
    const size_t before = rows_.size();
    const size_t after = rows.size();
    size_t head = 0;
    const auto sameItem = [](const ListRow* a, const ListRow* b) { return a == b || a->id == b->id; };
    while (head < before && head < after && sameItem(rows_[head], rows[head]))
        ++head;
    size_t tail = 0;
    while (tail < before - head && tail < after - head && sameItem(rows_[before - 1 - tail], rows[after - 1 - tail]))
        ++tail;
    if (head + tail == 0 && before > 0) {
        beginResetModel();
        rows_ = std::move(rows);
        dirty_.clear();
        endResetModel();
        return;
    }
    if (const size_t removed = before - head - tail; removed > 0) {
        beginRemoveRows({}, int(head), int(head + removed - 1));
        rows_.erase(rows_.begin() + qsizetype(head), rows_.begin() + qsizetype(head + removed));
        endRemoveRows();
    }
    if (const size_t added = after - head - tail; added > 0) {
        for (size_t i = head; i < head + added; ++i)
            dirty_.remove(rows[i]->id);
        beginInsertRows({}, int(head), int(head + added - 1));
        rows_.insert(rows_.begin() + qsizetype(head), rows.begin() + qsizetype(head), rows.begin() + qsizetype(head + added));
        endInsertRows();
    }
    // The rows kept may be newer reads of the same items: those are drawn again, and their badge
    // worked out again.
    for (size_t i = 0; i < after; ++i) {
        if (rows_[i] == rows[i])
            continue;
        dirty_.remove(rows[i]->id);
        rows_[i] = rows[i];
        emit dataChanged(index(int(i)), index(int(i)));
    }
}

void ItemListModel::setCovers(QMap<QString, QString> coverFiles)
{
    covers_ = std::move(coverFiles);
    refreshAll();
}

void ItemListModel::setDirtyTest(DirtyTest test)
{
    dirtyTest_ = std::move(test);
    // The answers known are those of the rows drawn so far: each is worked out again, and the rows
    // whose badge changes are drawn again.
    if (dirty_.isEmpty())
        return;
    for (int i = 0; i < int(rows_.size()); ++i) {
        const auto known = dirty_.find(rows_[size_t(i)]->id);
        if (known == dirty_.end())
            continue;
        const bool dirty = dirtyTest_ && dirtyTest_(rows_[size_t(i)]->record);
        if (std::exchange(*known, dirty) != dirty)
            emit dataChanged(index(i), index(i));
    }
}

void ItemListModel::setSelection(const QSet<QString>& selected)
{
    if (selected == selected_)
        return;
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

bool ItemListModel::isDirty(const ListRow& row) const
{
    if (!dirtyTest_)
        return false;
    auto known = dirty_.constFind(row.id);
    if (known == dirty_.constEnd())
        known = dirty_.insert(row.id, dirtyTest_(row.record));
    return *known;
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
        return ammo ? models::ammoDetails(row->record) : kind_.subtitleOf(row->record);
    case lowRole:
        return ammo && models::isLowStock(row->record);
    case dirtyRole:
        return isDirty(*row);
    case dirtyBadgeKeyRole:
        return isDirty(*row) ? QVariant(QStringLiteral("dirty-badge-") + row->id) : QVariant();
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
