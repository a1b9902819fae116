#pragma once

#include "app/ui/kit/id_rows_model.h"
#include "app/ui/screens/backup/restore_choice_rows.h"

namespace ui {

// The records only on one side, one row each with its label and summary under it, painted by
// TileDelegate; the rows are held by the page (the model points at them).
class SideRowsModel : public IdRowsModel<const SideRow*> {
    Q_OBJECT
public:
    explicit SideRowsModel(QObject* parent = nullptr);

    void showRows(const std::vector<SideRow>& rows);
    QVariant data(const QModelIndex& index, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

protected:
    QString idOf(const SideRow* const& row) const override;
};

} // namespace ui
