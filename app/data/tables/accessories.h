#pragma once

#include "app/data/row.h"
#include "app/data/table_declaration.h"

namespace data {

// The table "accessories", declared by its column groups and own columns.
const TableDeclaration& accessoriesTable();

// One stored row of "accessories"; its fields are reached by key (row.text("make"), ...).
class Accessory : public TableRow<Accessory, &accessoriesTable> {
public:
    using TableRow::TableRow;
};

} // namespace data
