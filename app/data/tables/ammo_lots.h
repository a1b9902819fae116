#pragma once

#include "app/data/row.h"
#include "app/data/table_declaration.h"

namespace data {

// The table "ammo_lots", declared by its column groups and own columns.
const TableDeclaration& ammoLotsTable();

// One stored row of "ammo_lots"; its fields are reached by key (row.text("make"), ...).
class AmmoLot : public TableRow<AmmoLot, &ammoLotsTable> {
public:
    using TableRow::TableRow;
};

} // namespace data
