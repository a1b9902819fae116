#pragma once

#include "app/ui/kit/id_rows_model.h"
#include "app/ui/screens/csv/import_preview_entry.h"

#include <vector>

namespace ui {

// The rows the import preview shows, one entry each, by the file's row number; the view paints
// only those in sight. A new preview (another mapping, another kind) shows as the rows that changed.
class ImportPreviewModel : public IdRowsModel<ImportPreviewEntry> {
    Q_OBJECT
public:
    // Qt::DisplayRole gives the entry's title.
    enum Role {
        detailRole = Qt::UserRole + 1,
        actionRole,    // the ImportAction as an int
        inferredRole,  // the row carries a guessed value
        filledRole,    // the row carries cells filled from the row above
        rowNumberRole,
    };

    using IdRowsModel::IdRowsModel;

    void setEntries(std::vector<ImportPreviewEntry> entries) { setRows(std::move(entries)); }
    const ImportPreviewEntry& entry(int row) const { return shownRow(row); }

    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

protected:
    QString idOf(const ImportPreviewEntry& entry) const override { return QString::number(entry.rowNumber); }
};

} // namespace ui
