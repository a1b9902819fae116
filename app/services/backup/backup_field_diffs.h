#pragma once

#include "app/services/backup/backup_merge_plan.h"

namespace services {

// One differing field of a conflict as the user reads it.
struct FieldDifference {
    QString label;
    QString here;
    QString inBackup;
    bool operator==(const FieldDifference&) const = default;
};

// The fields in which the two rows differ, each side as its merge column text (mergeColumnText),
// in the ordinal order of their column names; the record keys and the creation and change times
// are left out.
std::vector<FieldDifference> backupFieldDiffs(const BackupConflict& conflict);

} // namespace services
