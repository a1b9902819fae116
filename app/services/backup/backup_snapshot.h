#pragma once

#include "app/data/shared_database.h"
#include "app/services/backup/table_rows.h"

#include <QCoroTask>
#include <QString>

#include <utility>
#include <vector>

namespace data {
class Connection;
}

namespace services {

// Stored (bare) name to the path whose content is backed up under it, in the order found.
using StoredFiles = std::vector<std::pair<QString, QString>>;

// The collection as a backup takes it: every row of the thirteen data tables with their CREATE
// statements, and the paths of the stored files. File contents are never held here.
struct BackupSnapshot {
    int schemaVersion = 0;
    QMap<QString, QString> createSql;
    TableMap tables;
    StoredFiles files;
};

// Reads the tables through the database worker, then finds the files of the live photos and
// documents and the home-tile pictures in the photos folder on a worker thread.
QCoro::Task<BackupSnapshot> takeSnapshot(data::SharedDatabase database, QString photosDir);

// The table part of a snapshot, read on the connection's thread.
BackupSnapshot readSnapshotTables(data::Connection& connection);
// The CREATE statement SQLite keeps for the collection's table; throws data::InvalidDataError
// when there is none or more than one.
QString storedTableDefinition(data::Connection& connection, const QString& table);
// Of the tables whose rows name stored files (photos, documents, app_settings), only the columns
// snapshotFiles reads: enough to find the files of a collection whose rows are not held.
TableMap readFileNamingColumns(data::Connection& connection);
// The files of a snapshot's tables found in the photos folder (a restored file that still waits
// beside its place counts).
StoredFiles snapshotFiles(const TableMap& tables, const QString& photosDir);

// 1 MiB plus the sizes of the files that exist.
qint64 estimateBackupInputBytes(const StoredFiles& files);

} // namespace services
