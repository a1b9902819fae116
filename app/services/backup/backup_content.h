#pragma once

#include "app/services/backup/backup_progress.h"
#include "app/services/backup/opened_backup.h"
#include "app/util/cancel_token.h"
#include "app/util/progress_relay.h"

namespace services {

class SqliteFile;

// A backup file comes from outside and is read as untrusted input.

// Before anything else runs on the connection: defensive mode, triggers and views off.
void guardUntrustedConnection(SqliteFile& file);
// After keying: no trust in the schema, checked cell sizes, no memory mapping.
void limitUntrustedConnection(SqliteFile& file);

// Reads a keyed, guarded backup connection: checks its meta rows (the sentences of the format),
// the free space for its stored content plus 16 MiB, reads the data tables that are ordinary
// tables, and extracts the stored files under their safe names into the staging folder, which
// must exist and be empty. Throws BackupException, data::DatabaseError, FileSystemError or
// Cancelled: a cancel is heard before each table, the listing of the files and each file, and
// while the files are flushed (a statement under way stops with SQLITE_INTERRUPT when the
// connection interrupts on cancel).
OpenedBackup readBackupContent(SqliteFile& file, const QString& stagingPath, int highestSchemaVersion,
                               std::optional<qint64> availableBytes, const ProgressCallback& progress,
                               const CancelToken& cancel);

} // namespace services
