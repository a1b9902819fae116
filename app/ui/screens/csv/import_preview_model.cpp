#include "app/ui/screens/csv/import_preview_model.h"

namespace ui {

void ImportPreviewModel::setEntries(std::vector<ImportPreviewEntry> entries)
{
    beginResetModel();
    entries_ = std::move(entries);
    endResetModel();
}

int ImportPreviewModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(entries_.size());
}

QVariant ImportPreviewModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= int(entries_.size()))
        return {};
    const ImportPreviewEntry& shown = entries_[size_t(index.row())];
    switch (role) {
    case Qt::DisplayRole:
        return shown.title;
    case detailRole:
        return shown.detail;
    case actionRole:
        return int(shown.action);
    case inferredRole:
        return shown.inferred;
    case filledRole:
        return shown.filled;
    case rowNumberRole:
        return shown.rowNumber;
    default:
        return {};
    }
}

} // namespace ui

#include "moc_import_preview_model.cpp"
