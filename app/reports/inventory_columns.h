#pragma once

#include "app/data/record.h"

#include <QString>

#include <functional>
#include <optional>
#include <vector>

namespace reports {

// One column of an inventory table: its header, the rule that makes a record's cell text (none
// for an empty cell), its share of the table width, whether it is right-aligned and whether its
// cells are never broken across lines (amounts, counts and dates).
struct InventoryColumn {
    QString title;
    std::function<std::optional<QString>(const data::Record&)> value;
    double flex = 1;
    bool alignRight = false;
    bool keepWhole = false;
};

using InventoryColumnSet = std::vector<InventoryColumn>;

// The column set under key: "firearm", "suppressor", "bow", "ammo", "shotgunLots",
// "arrowLots", "accessory" or "archive". Throws ArgumentError for any other key.
const InventoryColumnSet& inventoryColumns(const QString& key);

} // namespace reports
