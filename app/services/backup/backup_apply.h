#pragma once

#include "app/data/shared_database.h"
#include "app/services/backup/opened_backup.h"

#include <QCoroTask>
#include <QSet>

namespace data {
class Connection;
}

namespace services {

struct PhotoRepairResult {
    int restored = 0;
};

// Replaces the whole collection by the opened backup as one install of rows and files (see
// file_install.h): stages the files that the backup's rows name, rewrites the thirteen tables
// (app_settings only when the backup has it) and converts legacy data in one transaction with the
// install's marker, then puts the files in place, removes every other file of the photos folder
// and the staging folder. Refuses, before any change, when the staging folder is gone. A failure
// up to the commit leaves the rows and the photos folder as they were; rows this program cannot
// take fail with a BackupException whose sentence says so. Files that cannot be placed after the
// commit fail with a BackupException too; the next start places them.
QCoro::Task<> applyBackup(data::SharedDatabase database, OpenedBackup opened, QString photosDir);

// Puts back, as one install, the files the live collection names that are missing or empty here
// and present, not empty, in the backup. Changes no record apart from repairing stored names.
QCoro::Task<PhotoRepairResult> repairPhotosFromBackup(data::SharedDatabase database, OpenedBackup opened,
                                                      QString photosDir);
// How many files such a repair would put back; changes nothing.
QCoro::Task<int> countMissingAttachmentsInBackup(data::SharedDatabase database, OpenedBackup opened,
                                                 QString photosDir);

// The tables' rewrite, inside the caller's transaction: empty, insert, convert legacy data.
void replaceTables(data::Connection& connection, const TableMap& tables);
// The safe names of the live photos, documents and home-tile pictures.
QSet<QString> referencedAttachmentNames(data::Connection& connection);

} // namespace services
