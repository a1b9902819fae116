/*
 * Serves the fields of the entries to the view by role. An unknown role, or an index outside the
 * rows, gives an empty QVariant.
 */
#include "app/ui/screens/csv/import_preview_model.h"

namespace ui {

QVariant ImportPreviewModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    const ImportPreviewEntry& shown = shownRow(index.row());
    switch (role) {
    case Qt::DisplayRole:
        return shown.title;
    case detailRole:
        return shown.detail;
    case actionRole:
        // The enum travels as a plain int, so a reader has to cast it back.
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
