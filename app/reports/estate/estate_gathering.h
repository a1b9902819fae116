#pragma once

#include "app/data/app_database.h"
#include "app/data/document_repository.h"
#include "app/data/photo_repository.h"
#include "app/reports/estate/estate_item.h"

#include <QCoroTask>

namespace reports::estate {

// The active items of every kind, in kind order, as the estate packet sees them (with trust
// names, attachment lines and resolved links), and every trust sorted by name.
struct GatheredEstate {
    reports::estate::EstateItems items;
    data::RecordList trusts;
};

// Reads rows and file paths only: the stored files stay on disk until the packet places them.
// A stored name that is not safe reads as a file that does not exist.
QCoro::Task<GatheredEstate> gatherEstate(data::SharedDatabase database, data::PhotoRepository photos,
                                         data::DocumentRepository documents);

} // namespace reports::estate
