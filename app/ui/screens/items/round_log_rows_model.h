#pragma once

#include "app/data/tables/round_logs.h"
#include "app/ui/kit/id_rows_model.h"

namespace ui {

// The entries of an item's round log for its list view and TileDelegate: the target mark, the
// rounds and source ("20 rounds • 9mm Luger – Federal"), the date with "from stock" and the note,
// and room at the end for the delete button. Read-only entries are shown as they are but are not
// enabled: they neither open nor take the keyboard.
class RoundLogRowsModel : public IdRowsModel<data::RoundLog> {
    Q_OBJECT
public:
    // The width kept free at a row's end for its delete button.
    static constexpr int deleteRoom = 56;

    using IdRowsModel::IdRowsModel;

    void setReadOnly(bool readOnly);
    // The entry shown at that row; none out of range.
    const data::RoundLog* entryAt(int row) const;

    Qt::ItemFlags flags(const QModelIndex& index) const override;
    QVariant data(const QModelIndex& index, int role) const override;

protected:
    QString idOf(const data::RoundLog& entry) const override { return entry.id(); }

private:
    bool readOnly_ = false;
};

// An entry's title and subtitle, as its row shows them.
QString roundLogRowTitle(const data::RoundLog& entry);
QString roundLogRowSubtitle(const data::RoundLog& entry);

} // namespace ui
