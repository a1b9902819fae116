#pragma once

#include "app/data/row.h"
#include "app/data/table_declaration.h"

namespace data {

// The table "suppressors", declared by its column groups and own columns.
const TableDeclaration& suppressorsTable();

// One stored row of "suppressors"; its fields are reached by key (row.text("make"), ...).
class Suppressor : public TableRow<Suppressor, &suppressorsTable> {
public:
    using TableRow::TableRow;
};

} // namespace data
