/*
 * Counts a plan's rows by walking them: those with a given action, those to be written (create
 * plus update), and those with at least one inferred field.
 */
#include "app/services/csv/import_plan.h"

#include <algorithm>

namespace services::csv {

int ImportPlan::count(ImportAction action) const
{
    return int(std::count_if(rows.begin(), rows.end(), [action](const ImportRow& row) { return row.action == action; }));
}

int ImportPlan::toWrite() const
{
    return count(ImportAction::create) + count(ImportAction::update);
}

int ImportPlan::inferredCount() const
{
    return int(std::count_if(rows.begin(), rows.end(), [](const ImportRow& row) { return !row.inferred.isEmpty(); }));
}

} // namespace services::csv
