/*
 * Turns the flat list of archive rows into what the list view draws and what the archive page
 * looks up. A row without a record is a heading, and idOf, itemAt and data branch on that, flags
 * by way of itemAt. Items are known by a key made of kind and id, so rowOfItem finds an item again
 * after other rows came or went, and itemAt then hands out its record.
 */
#include "app/ui/screens/archive/archive_rows_model.h"

#include "app/models/item_kind.h"
#include "app/models/record_helpers.h"
#include "app/ui/kit/kind_icon.h"
#include "app/ui/screens/archive/archive_screen.h"
#include "app/ui/widgets/tile_delegate.h"
#include "app/util/value_format.h"

namespace ui {

namespace {

// With the kind in front, items of two kinds keep separate keys even when their ids are equal: id
// 7 under kinds a and b gives a:7 and b:7.
QString itemKey(const models::TableItemKind& kind, const QString& id)
{
    return kind.id() + QLatin1Char(':') + id;
}

} // namespace

QString archivedTitle(const models::TableItemKind& kind, const data::Record& row)
{
    const QString title = kind.titleOf(row).trimmed();
    return title.isEmpty() ? QStringLiteral("Untitled ") + kind.singular() : title;
}

QString ArchiveRowsModel::idOf(const ArchiveRow& row) const
{
    // A heading's key holds no colon: it never meets an item's.
    return row.record ? itemKey(*row.kind, row.record->value(QStringLiteral("id")).toString())
                      : QStringLiteral("heading-") + row.kind->id();
}

const ArchiveRow* ArchiveRowsModel::itemAt(int row) const
{
    // rowOfItem gives -1 for an item that is not listed, which ends here as null, so the two calls
    // can be chained.
    if (row < 0 || row >= rowCount())
        return nullptr;
    const ArchiveRow& shown = shownRow(row);
    return shown.record ? &shown : nullptr;
}

int ArchiveRowsModel::rowOfItem(const models::TableItemKind& kind, const QString& id) const
{
    return indexOfId(itemKey(kind, id));
}

Qt::ItemFlags ArchiveRowsModel::flags(const QModelIndex& index) const
{
    // A heading is neither chosen nor stepped on by the keyboard.
    if (!itemAt(index.row()))
        return Qt::ItemNeverHasChildren;
    return IdRowsModel::flags(index);
}

QVariant ArchiveRowsModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    const ArchiveRow& row = shownRow(index.row());
    // Headings answer just these roles and must return before the code below, which reads the
    // record they do not have.
    if (!row.record) {
        switch (role) {
        case Qt::DisplayRole:
        case Qt::AccessibleTextRole:
            return row.kind->plural() + QStringLiteral(" (") + formatInt(row.count) + QLatin1Char(')');
        case TileDelegate::headingRole:
            return true;
        default:
            return {};
        }
    }
    const data::Record& record = *row.record;
    switch (role) {
    case Qt::DisplayRole:
    case Qt::AccessibleTextRole:
        return archivedTitle(*row.kind, record);
    case Qt::AccessibleDescriptionRole:
        return tileDescription(index);
    case TileDelegate::subtitleRole:
        return ArchiveScreen::detailLine(record);
    case TileDelegate::warningRole:
        if (models::isLostOrStolen(record))
            return record.value(QStringLiteral("dispositionReason")).toString().trimmed();
        return {};
    case TileDelegate::iconRole:
        return int(kindIcon(row.kind->id()));
    case TileDelegate::trailingRole:
        return restoreRoom;
    case TileDelegate::keyRole:
        return QStringLiteral("archived-") + record.value(QStringLiteral("id")).toString();
    default:
        return {};
    }
}

} // namespace ui

#include "moc_archive_rows_model.cpp"
