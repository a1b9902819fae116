#pragma once

#include "app/data/record.h"
#include "app/ui/kit/id_rows_model.h"

namespace models {
class TableItemKind;
}

namespace ui {

// One item of any kind, as a list of items shows it.
struct ItemRow {
    const models::TableItemKind* kind = nullptr;
    data::Record record;
    bool operator==(const ItemRow&) const = default;
};

// The items of a list that names items of several kinds (those registered to a trust, those
// that use a menu value), for a RowsView and TileDelegate: each row the kind's title of the item,
// under it "Archived" for an archived item and otherwise the line given, keyed by the prefix and
// the item's id.
class ItemRowsModel : public IdRowsModel<ItemRow> {
    Q_OBJECT
public:
    struct Look {
        QString keyPrefix;       // "trust-item-": the key of a row is the prefix and the id
        QString currentLine{};   // the line under an item not archived; empty: none
        bool kindIcon = false;   // the kind's symbol at the front
        bool chevron = false;    // a chevron at the end
    };

    explicit ItemRowsModel(Look look, QObject* parent = nullptr);

    // The item shown at that row; none out of range.
    const ItemRow* itemAt(int row) const;

    QVariant data(const QModelIndex& index, int role) const override;

protected:
    QString idOf(const ItemRow& row) const override;

private:
    Look look_;
};

} // namespace ui
