#pragma once

#include "app/data/shared_database.h"
#include "app/services/backup/attachment_install.h"
#include "app/services/backup/backup_merge_plan.h"
#include "app/util/progress_relay.h"

#include <QCoroTask>
#include <QHash>

#include <memory>

namespace services {

// Which side of a conflict the merge keeps.
enum class MergeChoice { local, incoming };

// Choice key (see mergeChoiceKey) to the user's choice; a conflict without an entry has none yet.
using MergeChoices = QHash<QString, MergeChoice>;

// The conflict's table, the unit separator U+001F and its id.
QString mergeChoiceKey(const BackupConflict& conflict);

// What a saved merge could not finish.
struct MergeOutcome {
    // Files that stayed beside their place under their incoming names; a later start or install
    // tries them again.
    std::vector<UnplacedFile> unplaced;
};

// Refuses, with the sentence shown to the user, a plan with a conflict not yet chosen or a row to
// be written whose file name is unsafe.
void validateBackupMerge(const BackupMergePlan& plan, const MergeChoices& choices);

// Writes the merge as one install of rows and files (see file_install.h): the records only in the
// backup and the conflicts chosen for the backup, in one transaction, with the files they need
// (and files the collection lacks) staged from the staging folder first and moved into place
// after the commit; files of an earlier install that still wait are tried again with them. A
// failure up to the commit leaves the collection and the photos folder as they were and throws
// BackupException; once committed the merge is saved, and a file that cannot be moved is named in
// the outcome. What is written is worked out on a worker from the plan, which is only read; the
// progress counts the files staged and the rows written.
QCoro::Task<MergeOutcome> applyBackupMerge(MergeChoices choices, data::SharedDatabase database, QString photosDir,
                                           std::shared_ptr<const BackupMergePlan> plan, QString stagingPath,
                                           ProgressRelay progress = {}, InstallMoves moves = InstallMoves::standard());

} // namespace services
