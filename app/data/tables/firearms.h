#pragma once

#include "app/data/row.h"
#include "app/data/table_declaration.h"

namespace data {

// The table "firearms", declared by its column groups and own columns.
const TableDeclaration& firearmsTable();

// One stored row of "firearms"; its fields are reached by key (row.text("make"), ...).
class Firearm : public TableRow<Firearm, &firearmsTable> {
public:
    using TableRow::TableRow;
};

} // namespace data
