#pragma once

#include "app/data/repository.h"
#include "app/models/item_kind.h"

#include <QString>

#include <optional>

namespace reports {

// One section of an inventory report: the records of one kind, in the order they are printed,
// and the key of the column set (none: the kind's own set, and for ammunition the split into
// cartridges, shotgun shells and arrows).
struct ReportSection {
    const models::ItemKind* kind = nullptr;
    data::RecordList rows;
    std::optional<QString> columns;
};

using ReportSections = std::vector<ReportSection>;

} // namespace reports
