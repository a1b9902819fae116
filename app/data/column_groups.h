#pragma once

#include "app/data/column.h"

#include <QString>

#include <vector>

namespace data {

// The columns of a shared group, in group order, each marked with its group.
const std::vector<Column>& columnsOfGroup(ColumnGroup group);

// The group's name as code and diagnostics know it ("SyncColumns", "ItemV5Columns", ...).
QString nameOfGroup(ColumnGroup group);

} // namespace data
