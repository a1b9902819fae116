#pragma once

#include "app/data/app_database.h"
#include "app/data/document_repository.h"
#include "app/data/photo_repository.h"
#include "app/models/estate_item.h"

#include <QCoroTask>

namespace services {

// The active items of every kind with their trust names, attachment lines and resolved links,
// and every trust sorted by name. Reads rows and file paths only: the stored files stay on disk
// until the packet places them. A stored name that is not safe reads as a file that does not
// exist. Made whole in one job on the database worker, so it is the collection as it stood when
// the job ran, and the UI thread only takes the result.
QCoro::Task<models::GatheredEstate> gatherEstate(data::SharedDatabase database, data::PhotoRepository photos,
                                                 data::DocumentRepository documents);
// The same for a caller already on the database worker.
models::GatheredEstate gatherEstateOn(data::Connection& connection, data::AppDatabase& database,
                                     const data::PhotoRepository& photos, const data::DocumentRepository& documents);

// The items in the same order, each with its linked title resolved against the other items (or
// kept from the one looked up before) and the titles of the items linked to it.
models::EstateItems estateItemsWithLinks(models::EstateItems items);

} // namespace services
