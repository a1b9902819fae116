#pragma once

#include "app/services/backup/merge_row.h"

#include <vector>

namespace data {
class Connection;
}

namespace services {

// How a record found on both sides differs.
enum class MergeDifference { details, deletedHere, deletedInBackup };

// A record found on one side only, with the text shown for it.
struct BackupSideRecord {
    QString label;
    MergeRow row;
    bool operator==(const BackupSideRecord&) const = default;
};

// A record found on both sides that needs the user's choice.
struct BackupConflict {
    QString table;
    QString id; // the record key, trimmed text
    MergeRow local;
    MergeRow incoming;
    QString label;
    MergeDifference difference = MergeDifference::details;
    bool operator==(const BackupConflict&) const = default;
};

// A row the merge inserts; replace deletes the live record with its key first.
struct MergeWrite {
    bool replace = false;
    QString table;
    MergeRow row;
    bool operator==(const MergeWrite&) const = default;
};

// A backup compared with the collection. Every list is in table order, then in the ordinal
// (UTF-16 code unit) order of the record keys.
struct BackupMergePlan {
    int onlyHereCount = 0;
    int onlyInBackupCount = 0;
    std::vector<BackupSideRecord> onlyHere;
    std::vector<BackupSideRecord> onlyInBackup;
    int sameCount = 0;
    std::vector<BackupConflict> conflicts;
    std::vector<MergeWrite> writes; // one insert per record only in the backup
    bool operator==(const BackupMergePlan&) const = default;
};

// Compares the backup's rows with the live rows table by table and record by record. Throws
// BackupException when a record key cannot be used: missing, a plain number, or repeated.
BackupMergePlan planBackupMerge(const TableMap& backupTables, const TableMap& liveTables);
// The same comparison with the collection on the connection, whose rows are read a slice of
// sliceRows at a time in the order they are stored: only the backup's rows, a slice of the
// collection's and what the plan keeps are held at once. On the connection's thread.
BackupMergePlan planBackupMergeOn(data::Connection& connection, const TableMap& backupTables, int sliceRows = 1000);

// True when the row's "deleted" holds 1; false without the column.
bool rowIsDeleted(const MergeRow& row);
// The user-facing name of a table; an unknown table keeps its own name.
QString backupTableLabel(const QString& table);
// The column that identifies a record of the table: "key" for settings, "id" for the rest.
QString mergeKeyColumn(const QString& table);

} // namespace services
