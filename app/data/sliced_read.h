#pragma once

#include "app/data/record.h"
#include "app/data/shared_database.h"
#include "app/data/table_declaration.h"
#include "app/util/cancel_token.h"
#include "app/util/job_progress.h"

#include <QCoroTask>
#include <QString>

#include <functional>
#include <vector>

namespace data {

// Reads the rows of the table that the clause picks and orders ("WHERE ... ORDER BY ...", empty
// for every row in the order they were stored) a slice of sliceSize rows at a time, so that a
// long job over thousands of records never holds them all. The rows are found first; then each
// slice is one job of the database worker, which reads its records (every column, as
// selectWholeRecords gives them, in the clause's order) and hands them to each, on the worker:
// each keeps what it needs of them, and the records are freed there. A row gone meanwhile is
// left out, one changed is read as it is then. Reports the rows read of all before the first
// slice and after each; throws Cancelled between slices once the cancel is requested, and what
// the database or each throws.
// Outlives the task: the table's declaration belongs to the database, which the task holds.
QCoro::Task<> readInSlices(SharedDatabase database, const TableDeclaration* table, QString clause,
                           std::function<void(const std::vector<Record>&)> each, ProgressCallback progress = {},
                           CancelToken cancel = {}, int sliceSize = 500);

} // namespace data
