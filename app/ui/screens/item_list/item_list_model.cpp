/*
 * Answers the list view's questions about a shown row, role by role, from the row itself and from
 * what the screen hands over: cover files, selected ids and the test of the dirty badge. A badge
 * is worked out when first asked for and kept by item id until the row leaves or a new test
 * replaces the answer. The setters announce changes through dataChanged, which makes the view ask
 * again.
 */
#include "app/ui/screens/item_list/item_list_model.h"

#include "app/models/record_helpers.h"
#include "app/ui/widgets/cut_lines.h"

namespace ui {

QString lowStockMark()
{
    return QStringLiteral("LOW \u2022 ");
}

ItemListModel::ItemListModel(const models::TableItemKind& kind, QObject* parent) : IdRowsModel(parent), kind_(kind)
{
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
    // This reads the rows still shown, so the screen sets the test before it sets new rows and
    // frees the old ones.
    for (int i = 0; i < rowCount(); ++i) {
        const ListRow* row = shownRow(i);
        const auto known = dirty_.find(row->id);
        if (known == dirty_.end())
            continue;
        const bool dirty = dirtyTest_ && dirtyTest_(row->record);
        // The new answer is stored before the signal, so a view that asks at once gets it: true
        // turning false is announced, true staying true is not.
        if (std::exchange(*known, dirty) != dirty)
            emit dataChanged(index(i), index(i));
    }
}

void ItemListModel::setSelection(const QSet<QString>& selected)
{
    // The screen hands over the selection at each refresh, mostly unchanged; without this check
    // each would redraw the whole list.
    if (selected == selected_)
        return;
    selected_ = selected;
    refreshAll();
}

void ItemListModel::refreshAll()
{
    // An empty list has no first or last index to announce.
    if (rowCount() > 0)
        emit dataChanged(index(0), index(rowCount() - 1));
}

const ListRow* ItemListModel::rowAt(int index) const
{
    return index >= 0 && index < rowCount() ? shownRow(index) : nullptr;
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
    // The kind is told by its address, so a copy of the ammunition kind would not count as one.
    const bool ammo = &kind_ == &models::ammoKind();
    switch (role) {
    case Qt::DisplayRole:
        return row->title;
    case Qt::AccessibleDescriptionRole:
        // The second line whole, as the row's tool tip shows it where it is cut.
        return rowDescription({(ammo && models::isLowStock(row->record) ? lowStockMark() : QString())
                               + data(index, detailsRole).toString()});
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
