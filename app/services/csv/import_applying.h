#pragma once

#include "app/data/repository.h"
#include "app/services/csv/import_plan.h"

#include "app/util/cancel_token.h"
#include "app/util/progress_relay.h"

#include <QCoroTask>

namespace services::csv {

// Writes the plan's create and update rows through the repository, as one job on the database
// worker and one transaction; gives the number of rows written. Every row is stamped with one
// reading of the repository's clock. A row's trust name becomes the id of the trust of that name
// (found ignoring case, or created). After firearm rows, legacy "any other weapon" types become
// "Other" and archery types move to the bows table, in the same transaction.
//
// A row that fails to save is rolled back alone (with a trust made for it): the rows before it
// are committed, the fix-ups are skipped, and the failure is rethrown. Cancelling (checked
// between rows) rolls everything back and throws Cancelled. Otherwise everything commits at
// once. Progress counts the rows written of the rows to write, a batch of rows at a time.
QCoro::Task<int> applyImport(data::SyncRepository repository, ImportPlan plan, ProgressRelay progress = {},
                             CancelToken cancel = {});

} // namespace services::csv
