#pragma once

#include "app/data/row.h"
#include "app/data/table_declaration.h"

namespace data {

// The table "bows", declared by its column groups and own columns.
const TableDeclaration& bowsTable();

// One stored row of "bows"; its fields are reached by key (row.text("make"), ...).
class Bow : public TableRow<Bow, &bowsTable> {
public:
    using TableRow::TableRow;
};

} // namespace data
