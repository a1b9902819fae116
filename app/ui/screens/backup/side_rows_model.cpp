#include "app/ui/screens/backup/side_rows_model.h"

#include "app/ui/widgets/tile_delegate.h"

namespace ui {

SideRowsModel::SideRowsModel(QObject* parent) : IdRowsModel(parent) {}

void SideRowsModel::showRows(const std::vector<SideRow>& rows)
{
    replaceRows(pointersTo(rows));
}

QString SideRowsModel::idOf(const SideRow* const& row) const
{
    // The list is made once and never changes: a row is told by where it is held.
    return QString::number(quintptr(row), 16);
}

QVariant SideRowsModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    const SideRow* row = shownRow(index.row());
    switch (role) {
    case Qt::DisplayRole:
    case Qt::AccessibleTextRole:
        return row->title;
    case TileDelegate::subtitleRole:
        return row->summary;
    case Qt::AccessibleDescriptionRole:
        return tileDescription(index);
    default:
        return {};
    }
}

Qt::ItemFlags SideRowsModel::flags(const QModelIndex& index) const
{
    // Rows to read, not to choose: the keyboard steps through them.
    return index.isValid() ? Qt::ItemIsEnabled : Qt::NoItemFlags;
}

} // namespace ui

#include "moc_side_rows_model.cpp"
