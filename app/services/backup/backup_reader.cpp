#include "app/services/backup/backup_reader.h"

#include "app/data/app_database.h"
#include "app/data/database_error.h"
#include "app/diagnostics.h"
#include "app/services/backup/backup_content.h"
#include "app/services/backup/backup_exception.h"
#include "app/services/backup/backup_format.h"
#include "app/services/backup/sqlite_file.h"
#include "app/services/backup/staging_folder.h"
#include "app/util/file_system_error.h"
#include "app/util/run_on_worker.h"
#include "app/util/taken_result.h"

#include <QCoroFuture>

#include <sqlite3.h>

namespace services {

namespace {

const QString damagedSentence =
    QStringLiteral("This backup file is damaged and cannot be opened. Try another copy of this backup.");

OpenedBackup readKeyed(const QString& path, const QString& password, const QString& stagingPath,
                       int highestSchemaVersion, std::optional<qint64> availableBytes,
                       const ProgressCallback& progress, const CancelToken& cancel)
{
    makeFreshPrivateFolder(stagingPath);
    SqliteFile file(path, SqliteFile::Mode::readOnly);
    // Reading the tables and listing the stored files scan the whole file, seconds at 100,000
    // files: a cancel stops the scan under way.
    file.interruptWhenCancelled(cancel);
    guardUntrustedConnection(file);
    backupFormat::keyConnection(file, password);
    limitUntrustedConnection(file);
    return readBackupContent(file, stagingPath, highestSchemaVersion, availableBytes, progress, cancel);
}

} // namespace

OpenedBackup readBackupFile(const QString& path, const QString& password, const QString& stagingPath,
                            int highestSchemaVersion, std::optional<qint64> availableBytes,
                            const ProgressCallback& progress, const CancelToken& cancel)
{
    std::exception_ptr failure;
    try {
        try {
            return readKeyed(path, password, stagingPath, highestSchemaVersion, availableBytes, progress, cancel);
        } catch (const BackupException&) {
            throw;
        } catch (const Cancelled&) {
            throw;
        } catch (const data::DatabaseError& error) {
            const int code = primaryCode(error.code());
            if (code == SQLITE_INTERRUPT && cancel.isRequested())
                throw Cancelled();
            // SQLCipher checks every page it reads: the first one failing means a wrong key or no
            // backup at all, a later one failing means the file was damaged after it was written.
            if (code == SQLITE_NOTADB)
                throw BackupException(QStringLiteral("Wrong password, or this is not a Quelbrook backup."));
            if (code == SQLITE_CORRUPT)
                throw BackupException(damagedSentence);
            recordSwallowedFailure(QStringLiteral("opening a backup"));
            throw BackupException(QStringLiteral("Could not read the backup (SQLite error %1).").arg(code));
        } catch (const FileSystemError&) {
            recordSwallowedFailure(QStringLiteral("opening a backup"));
            throw BackupException(
                QStringLiteral("Could not read the backup file. Choose the file again and try once more."));
        }
    } catch (const BackupException&) {
        failure = std::current_exception();
    } catch (const Cancelled&) {
        // Cancel is answered at once; the files extracted so far go afterwards.
        removeFolderTreeSoon(stagingPath);
        throw;
    } catch (...) {
        recordSwallowedFailure(QStringLiteral("opening a backup"));
        failure = std::make_exception_ptr(BackupException(QStringLiteral("Could not read the backup file.")));
    }
    removeFolderTree(stagingPath);
    std::rethrow_exception(failure);
}

QCoro::Task<OpenedBackup> openBackup(QString path, QString password, QString stagingPath,
                                     std::optional<qint64> availableBytes, ProgressRelay progress, CancelToken cancel)
{
    QFuture<OpenedBackup> opening =
        runOnWorker([path = std::move(path), password = std::move(password), stagingPath = std::move(stagingPath),
                     availableBytes, progress, cancel] {
            return readBackupFile(path, password, stagingPath, data::AppDatabase::schemaVersion, availableBytes,
                                  progress, cancel);
        });
    // The rows move out of the job: awaiting the future itself would copy them.
    QCoro::Task<OpenedBackup> taking = takenResult(std::move(opening));
    co_return co_await std::move(taking);
}

} // namespace services
