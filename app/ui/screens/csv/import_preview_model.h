#pragma once

#include "app/ui/screens/csv/import_preview_entry.h"

#include <QAbstractListModel>

#include <vector>

namespace ui {

// The rows the import preview shows, one entry each; the view paints only those in sight.
class ImportPreviewModel : public QAbstractListModel {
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

    using QAbstractListModel::QAbstractListModel;

    void setEntries(std::vector<ImportPreviewEntry> entries);
    const ImportPreviewEntry& entry(int row) const { return entries_[size_t(row)]; }

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

private:
    std::vector<ImportPreviewEntry> entries_;
};

} // namespace ui
