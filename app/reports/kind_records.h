#pragma once

#include "app/data/repository.h"
#include "app/models/item_kind.h"

#include <utility>
#include <vector>

namespace reports {

// The records of each kind, kinds in the order they were read: what the NFA report and the
// ledger are made from.
using KindRecords = std::vector<std::pair<const models::ItemKind*, data::RecordList>>;

} // namespace reports
