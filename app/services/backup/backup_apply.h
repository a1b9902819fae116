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

// Replaces the whole collection by the opened backup: installs its files into the photos folder,
// rewrites the thirteen tables in one transaction (app_settings only when the backup has it),
// converts legacy data, removes files of the photos folder the backup did not bring and the
// staging folder. Refuses, before any change, when the staging folder is gone.
QCoro::Task<> applyBackup(data::SharedDatabase database, OpenedBackup opened, QString photosDir);

// Puts back the files the live collection names that are missing or empty here and present, not
// empty, in the backup. Changes no record apart from repairing stored names.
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
