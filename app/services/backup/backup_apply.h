#pragma once

#include "app/data/shared_database.h"
#include "app/services/backup/attachment_install.h"
#include "app/services/backup/opened_backup.h"
#include "app/util/progress_relay.h"

#include <QCoroTask>
#include <QSet>

#include <functional>

namespace data {
class Connection;
}

namespace services {

struct PhotoRepairResult {
    int restored = 0;
    // Files that wait beside their places, as they could not be put there.
    std::vector<UnplacedFile> unplaced;
};

// Replaces the whole collection by the opened backup as one install of rows and files (see
// file_install.h): stages the files that the backup's rows name, rewrites the thirteen tables
// (app_settings only when the backup has it) and converts legacy data in one transaction with the
// install's marker, then puts the files in place, removes every other file of the photos folder
// and the staging folder (moved aside at once, removed on a worker). Refuses, before any change,
// when the staging folder is gone. A failure up to the commit leaves the rows and the photos
// folder as they were; rows this program cannot take or could not read back fail with a
// BackupException whose sentence says so. Files that cannot be placed after the commit fail with a
// BackupException naming the first and why; they wait beside their places for a later start or
// install. Files of an earlier install that still wait are superseded. The progress counts the
// files staged and the rows written.
QCoro::Task<> applyBackup(data::SharedDatabase database, OpenedBackup opened, QString photosDir,
                          ProgressRelay progress = {});

// Puts back, as one install, the files the live collection names that are missing or empty here
// and present, not empty, in the backup, and tries again the files of an earlier install that
// still wait. Changes no record apart from repairing stored names.
QCoro::Task<PhotoRepairResult> repairPhotosFromBackup(data::SharedDatabase database, OpenedBackup opened,
                                                      QString photosDir);
// How many files such a repair would put back; changes nothing.
QCoro::Task<int> countMissingAttachmentsInBackup(data::SharedDatabase database, OpenedBackup opened,
                                                 QString photosDir);

// The tables' rewrite, inside the caller's transaction: empty, insert, convert legacy data, and
// read every row back as the program reads it (throwing data::FormatError or NullValueError for a
// value it cannot read). rowWritten, when given, is called after each row is inserted.
void replaceTables(data::Connection& connection, const TableMap& tables,
                   const std::function<void()>& rowWritten = {});
// The safe names of the live photos, documents and home-tile pictures.
QSet<QString> referencedAttachmentNames(data::Connection& connection);

} // namespace services
