#include "app/services/backup/backup_writer.h"

#include "app/app_version.h"

#include "app/data/database_error.h"
#include "app/diagnostics.h"
#include "app/services/backup/backup_exception.h"
#include "app/services/backup/backup_format.h"
#include "app/services/backup/free_space.h"
#include "app/services/backup/sqlite_file.h"
#include "app/platform/private_files.h"
#include "app/util/atomic_file.h"
#include "app/util/file_system_error.h"
#include "app/util/flush_to_disk.h"
#include "app/util/run_on_worker.h"

#include <QCoroFuture>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>

#include <sqlite3.h>

#include <cmath>

namespace services {

namespace {

// YYYY-MM-DDTHH:MM:SS.mmmZ in UTC.
QString utcStamp()
{
    return QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz")) + u'Z';
}

void removeIfPresent(const QString& path)
{
    if (QFileInfo(path).exists() || QFileInfo(path).isSymLink()) {
        if (!QFile::remove(path))
            throw FileSystemError("An earlier backup file could not be removed.");
    }
}

void writeMeta(SqliteFile& file, const BackupSnapshot& snapshot, const std::optional<QString>& profile)
{
    using namespace backupFormat;
    file.exec(createMeta);
    file.exec(createFiles);
    const std::pair<QString, QString> rows[] = {
        {metaKey::format, QString::number(formatVersion)},
        {metaKey::app, QString::fromLatin1(appName)},
        {metaKey::appVersion, kAppVersion},
        {metaKey::schemaVersion, QString::number(snapshot.schemaVersion)},
        {metaKey::createdAt, utcStamp()},
        {metaKey::photoCount, QString::number(snapshot.files.size())},
        {metaKey::profile, profile.value_or(QString::fromLatin1(normalProfile))},
    };
    data::Statement insert = file.prepare(QStringLiteral("INSERT INTO backup_meta VALUES (?, ?);"));
    for (const auto& [key, value] : rows) {
        insert.bind(1, key).bind(2, value).run();
        insert.reset();
    }
}

void writeTables(SqliteFile& file, const BackupSnapshot& snapshot)
{
    for (const QString& table : backupFormat::dataTables()) {
        if (!snapshot.createSql.contains(table))
            continue;
        file.exec(snapshot.createSql.value(table) + u';');
        const auto found = snapshot.tables.constFind(table);
        if (found == snapshot.tables.constEnd() || found->rows.empty())
            continue;
        const TableRows& rows = *found;
        data::Statement insert = file.prepare(insertStatement(table, rows.columns));
        for (const std::vector<SqlValue>& row : rows.rows) {
            for (std::size_t column = 0; column < row.size(); ++column)
                bindValue(insert, int(column) + 1, row[column]);
            insert.run();
            insert.reset();
        }
    }
}

// Inserts one stored file: a zero-filled blob of its size, then its content streamed in chunks.
qint64 writeStoredFile(SqliteFile& file, data::Statement& insert, const QString& name, const QString& path,
                       const CancelToken& cancel)
{
    QFile source(path);
    if (!source.open(QIODevice::ReadOnly))
        throw FileSystemError("A stored file could not be read.");
    const qint64 size = source.size();
    insert.bind(1, name);
    if (sqlite3_bind_zeroblob64(insert.handle(), 2, sqlite3_uint64(size)) != SQLITE_OK)
        file.throwLastError();
    insert.run();
    insert.reset();
    sqlite3_blob* blob = nullptr;
    if (sqlite3_blob_open(file.handle(), "main", "photo_files", "data", sqlite3_last_insert_rowid(file.handle()), 1,
                          &blob)
        != SQLITE_OK) {
        sqlite3_blob_close(blob);
        file.throwLastError();
    }
    const std::unique_ptr<sqlite3_blob, int (*)(sqlite3_blob*)> closing(blob, sqlite3_blob_close);
    QByteArray chunk;
    for (qint64 offset = 0; offset < size; offset += chunk.size()) {
        cancel.throwIfRequested();
        chunk = source.read(std::min(qint64(storedFileChunkBytes), size - offset));
        if (chunk.isEmpty())
            throw FileSystemError("A stored file could not be read to its end.");
        if (sqlite3_blob_write(blob, chunk.constData(), int(chunk.size()), int(offset)) != SQLITE_OK)
            file.throwLastError();
    }
    return size;
}

void writeFiles(SqliteFile& file, const BackupSnapshot& snapshot, const ProgressCallback& progress,
                const CancelToken& cancel)
{
    BackupProgress state{0, qint64(snapshot.files.size()), 0, 0};
    for (const auto& [name, path] : snapshot.files) {
        const QFileInfo info(path);
        if (info.exists())
            state.bytesTotal += info.size();
    }
    if (progress)
        progress(state);
    data::Statement insert = file.prepare(QStringLiteral("INSERT INTO photo_files VALUES (?, ?);"));
    file.exec(QStringLiteral("BEGIN;"));
    int filesSinceCommit = 0;
    qint64 bytesSinceCommit = 0;
    for (const auto& [name, path] : snapshot.files) {
        const qint64 size = writeStoredFile(file, insert, name, path, cancel);
        ++filesSinceCommit;
        bytesSinceCommit += size;
        if (filesSinceCommit >= backupFilesPerCommit || bytesSinceCommit >= backupBytesPerCommit) {
            file.exec(QStringLiteral("COMMIT;"));
            file.exec(QStringLiteral("BEGIN;"));
            filesSinceCommit = 0;
            bytesSinceCommit = 0;
        }
        ++state.done;
        state.bytesDone += size;
        if (progress)
            progress(state);
    }
    file.exec(QStringLiteral("COMMIT;"));
}

void verify(const QString& workPath, const QString& password)
{
    SqliteFile file(workPath, SqliteFile::Mode::readOnly);
    backupFormat::keyConnection(file, password);
    data::Statement count = file.prepare(QStringLiteral("SELECT count(*) FROM backup_meta;"));
    count.run();
}

void writeWorkFile(const BackupSnapshot& snapshot, const QString& password, const QString& workPath,
                   const std::optional<QString>& profile, const ProgressCallback& progress,
                   const CancelToken& cancel)
{
    {
        if (!platform::ensurePrivateFile(workPath))
            throw FileSystemError("The backup file could not be created.");
        SqliteFile file(workPath, SqliteFile::Mode::readWriteCreate);
        backupFormat::keyConnection(file, password);
        file.exec(QStringLiteral("PRAGMA journal_mode = OFF;"));
        file.exec(QStringLiteral("PRAGMA synchronous = OFF;"));
        file.exec(QStringLiteral("BEGIN;"));
        writeMeta(file, snapshot, profile);
        writeTables(file, snapshot);
        file.exec(QStringLiteral("COMMIT;"));
        cancel.throwIfRequested();
        writeFiles(file, snapshot, progress, cancel);
    }
    verify(workPath, password);
    // Written without journal or syncing: the content goes to the disk before the name does.
    if (!flushFileToDisk(workPath))
        throw FileSystemError("The backup file could not be flushed to the disk.");
}

} // namespace

void writeBackupFile(const BackupSnapshot& snapshot, const QString& password, const QString& targetPath,
                     const std::optional<QString>& profile, const ProgressCallback& progress,
                     const CancelToken& cancel)
{
    const QString workPath = targetPath + QString::fromLatin1(backupFormat::workSuffix);
    std::exception_ptr failure;
    try {
        removeIfPresent(targetPath);
        removeIfPresent(workPath);
        try {
            writeWorkFile(snapshot, password, workPath, profile, progress, cancel);
            replaceByRename(workPath, targetPath);
        } catch (const BackupException&) {
            throw;
        } catch (const Cancelled&) {
            throw;
        } catch (const data::DatabaseError& error) {
            recordSwallowedFailure(QStringLiteral("writing a backup"));
            throw BackupException(QStringLiteral("Could not write the backup (SQLite error %1).")
                                      .arg(primaryCode(error.code())));
        } catch (const FileSystemError&) {
            recordSwallowedFailure(QStringLiteral("writing a backup"));
            throw BackupException(
                QStringLiteral("Could not write the backup. Check that there is free space and try again."));
        }
    } catch (const BackupException&) {
        failure = std::current_exception();
    } catch (const Cancelled&) {
        failure = std::current_exception();
    } catch (...) {
        recordSwallowedFailure(QStringLiteral("writing a backup"));
        failure = std::make_exception_ptr(BackupException(QStringLiteral("Could not write the backup.")));
    }
    QFile::remove(workPath);
    if (failure)
        std::rethrow_exception(failure);
}

QCoro::Task<QString> writeBackup(BackupSnapshot snapshot, QString password, QString targetPath,
                                 std::optional<qint64> availableBytes, ProgressRelay progress, CancelToken cancel)
{
    if (password.size() < 8)
        throw BackupException(QStringLiteral("Use at least 8 characters"));
    QFuture<void> writing = runOnWorker(
        [snapshot = std::move(snapshot), password = std::move(password), targetPath, availableBytes, progress, cancel] {
            // The sizes of every stored file are read here, off the calling thread.
            const qint64 need = qint64(std::ceil(double(estimateBackupInputBytes(snapshot)) * 1.15)) + 32 * 1024 * 1024;
            assertEnoughFreeSpace(QStringLiteral("create the backup"), availableBytes, need);
            writeBackupFile(snapshot, password, targetPath, std::nullopt, progress, cancel);
        });
    co_await writing;
    co_return targetPath;
}

} // namespace services
