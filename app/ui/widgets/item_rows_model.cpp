/*
 * Answers a view's questions about rows whose items are of mixed kinds. data() finds the row
 * through itemAt, takes the title from the row's kind and record, and takes the decoration from
 * the one Look given at construction, which the rows share.
 */
#include "app/ui/widgets/item_rows_model.h"

#include "app/models/item_kind.h"
#include "app/ui/kit/kind_icon.h"
#include "app/ui/widgets/tile_delegate.h"

namespace ui {

ItemRowsModel::ItemRowsModel(Look look, QObject* parent) : IdRowsModel(parent), look_(std::move(look)) {}

QString ItemRowsModel::idOf(const ItemRow& row) const
{
    // The kind's id in front keeps two rows apart when their records have the same id: "5" becomes
    // "a:5" and "b:5".
    return row.kind->id() + QLatin1Char(':') + row.record.value(QStringLiteral("id")).toString();
}

const ItemRow* ItemRowsModel::itemAt(int row) const
{
    return row >= 0 && row < rowCount() ? &shownRow(row) : nullptr;
}

QVariant ItemRowsModel::data(const QModelIndex& index, int role) const
{
    const ItemRow* row = itemAt(index.row());
    if (!index.isValid() || !row)
        return {};
    switch (role) {
    case Qt::DisplayRole:
    case Qt::AccessibleTextRole:
        return row->kind->titleOf(row->record);
    case Qt::AccessibleDescriptionRole:
        return tileDescription(index);
    case TileDelegate::subtitleRole:
        // A missing or non-boolean value counts as not archived.
        if (row->record.value(QStringLiteral("archived")).boolean().value_or(false))
            return QStringLiteral("Archived");
        return look_.currentLine;
    case TileDelegate::iconRole:
        return look_.kindIcon ? QVariant(int(kindIcon(row->kind->id()))) : QVariant();
    case TileDelegate::chevronRole:
        return look_.chevron;
    case TileDelegate::keyRole:
        return look_.keyPrefix + row->record.value(QStringLiteral("id")).toString();
    default:
        return {};
    }
}

} // namespace ui

#include "moc_item_rows_model.cpp"
