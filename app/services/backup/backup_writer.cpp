#include "app/services/backup/backup_writer.h"

#include "app/app_version.h"

#include "app/data/app_database.h"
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
#include "app/util/freed_memory.h"
#include "app/util/run_on_worker.h"

#include <QCoroFuture>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>

#include <sqlite3.h>

#include <cmath>
#include <functional>
#include <memory>

namespace services {

namespace {

// YYYY-MM-DDTHH:MM:SS.mmmZ in UTC.
QString utcStamp()
{
    return QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz")) + u'Z';
}

QString workPathFor(const QString& targetPath)
{
    return targetPath + QString::fromLatin1(backupFormat::workSuffix);
}

void removeIfPresent(const QString& path)
{
    if (QFileInfo(path).exists() || QFileInfo(path).isSymLink()) {
        if (!QFile::remove(path))
            throw FileSystemError("An earlier backup file could not be removed.");
    }
}

// The meta rows, once the tables are written and the stored files are known.
void writeMeta(SqliteFile& file, int schemaVersion, std::size_t fileCount, const std::optional<QString>& profile)
{
    using namespace backupFormat;
    const std::pair<QString, QString> rows[] = {
        {metaKey::format, QString::number(formatVersion)},
        {metaKey::app, QString::fromLatin1(appName)},
        {metaKey::appVersion, kAppVersion},
        {metaKey::schemaVersion, QString::number(schemaVersion)},
        {metaKey::createdAt, utcStamp()},
        {metaKey::photoCount, QString::number(fileCount)},
        {metaKey::profile, profile.value_or(QString::fromLatin1(normalProfile))},
    };
    file.exec(QStringLiteral("BEGIN;"));
    data::Statement insert = file.prepare(QStringLiteral("INSERT INTO backup_meta VALUES (?, ?);"));
    for (const auto& [key, value] : rows) {
        insert.bind(1, key).bind(2, value).run();
        insert.reset();
    }
    file.exec(QStringLiteral("COMMIT;"));
}

void writeSnapshotTables(SqliteFile& file, const BackupSnapshot& snapshot)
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

// Rows copied between two looks at the cancel.
constexpr int rowsPerCancelCheck = 1000;

// The collection's tables copied into the file a row at a time, as SQLite stored each value: only
// the row under way is held, however large the collection.
void copyCollectionTables(data::Connection& connection, SqliteFile& file, const CancelToken& cancel)
{
    for (const QString& table : backupFormat::dataTables()) {
        cancel.throwIfRequested();
        file.exec(storedTableDefinition(connection, table) + u';');
        data::Statement select = connection.prepare(selectAllStatement(table));
        if (!select.step())
            continue;
        const int columns = select.columnCount();
        data::Statement insert = file.prepare(insertStatement(table, columnNames(select)));
        int copied = 0;
        do {
            for (int column = 0; column < columns; ++column)
                bindValue(insert, column + 1, storedValue(select, column));
            insert.run();
            insert.reset();
            if (++copied % rowsPerCancelCheck == 0)
                cancel.throwIfRequested();
        } while (select.step());
    }
}

// Opens the work file for writing, keyed and without journal or syncing: it is flushed to the disk
// once whole, and removed on any failure before that.
std::unique_ptr<SqliteFile> openWorkFile(const QString& workPath, const QString& password, bool create)
{
    if (create && !platform::ensurePrivateFile(workPath))
        throw FileSystemError("The backup file could not be created.");
    auto file = std::make_unique<SqliteFile>(workPath, SqliteFile::Mode::readWriteCreate);
    backupFormat::keyConnection(*file, password);
    file->exec(QStringLiteral("PRAGMA journal_mode = OFF;"));
    file->exec(QStringLiteral("PRAGMA synchronous = OFF;"));
    return file;
}

// The first step of the work file: the meta and files tables, then the data tables as
// writeDataTables writes them, in one transaction.
void writeTableStep(SqliteFile& file, const std::function<void(SqliteFile&)>& writeDataTables)
{
    file.exec(QStringLiteral("BEGIN;"));
    file.exec(backupFormat::createMeta);
    file.exec(backupFormat::createFiles);
    writeDataTables(file);
    file.exec(QStringLiteral("COMMIT;"));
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

void writeFiles(SqliteFile& file, const StoredFiles& files, const ProgressCallback& progress,
                const CancelToken& cancel)
{
    BackupProgress state{0, qint64(files.size()), 0, 0};
    for (const auto& [name, path] : files) {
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
    for (const auto& [name, path] : files) {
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

// The step after the tables: the meta rows and the stored files; then the work file is closed,
// verified, flushed and renamed to the target.
void writeFileStep(std::unique_ptr<SqliteFile> file, const QString& targetPath, const QString& password,
                   int schemaVersion, const StoredFiles& files, const std::optional<QString>& profile,
                   const ProgressCallback& progress, const CancelToken& cancel)
{
    const QString workPath = workPathFor(targetPath);
    writeMeta(*file, schemaVersion, files.size(), profile);
    cancel.throwIfRequested();
    writeFiles(*file, files, progress, cancel);
    file.reset();
    verify(workPath, password);
    // Written without journal or syncing: the content goes to the disk before the name does.
    if (!flushFileToDisk(workPath))
        throw FileSystemError("The backup file could not be flushed to the disk.");
    replaceByRename(workPath, targetPath);
}

// Runs a step of writing the work file for the target. A first step removes an earlier target
// and work file before it starts. Every failure but a cancel becomes a BackupException with its
// sentence, its cause recorded; after any failure no work file remains.
void runWriteStep(const QString& targetPath, bool first, const std::function<void()>& step)
{
    const QString workPath = workPathFor(targetPath);
    std::exception_ptr failure;
    try {
        if (first) {
            removeIfPresent(targetPath);
            removeIfPresent(workPath);
        }
        try {
            step();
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
    if (failure) {
        QFile::remove(workPath);
        std::rethrow_exception(failure);
    }
}

// The free space a backup of the files needs.
qint64 neededBytes(const StoredFiles& files)
{
    return qint64(std::ceil(double(estimateBackupInputBytes(files)) * 1.15)) + 32 * 1024 * 1024;
}

const QString shortPasswordSentence = QStringLiteral("Use at least 8 characters");

} // namespace

void writeBackupFile(const BackupSnapshot& snapshot, const QString& password, const QString& targetPath,
                     const std::optional<QString>& profile, const ProgressCallback& progress,
                     const CancelToken& cancel)
{
    runWriteStep(targetPath, true, [&] {
        std::unique_ptr<SqliteFile> file = openWorkFile(workPathFor(targetPath), password, true);
        writeTableStep(*file, [&](SqliteFile& into) { writeSnapshotTables(into, snapshot); });
        cancel.throwIfRequested();
        writeFileStep(std::move(file), targetPath, password, snapshot.schemaVersion, snapshot.files, profile,
                      progress, cancel);
    });
}

QCoro::Task<QString> writeBackup(BackupSnapshot snapshot, QString password, QString targetPath,
                                 std::optional<qint64> availableBytes, ProgressRelay progress, CancelToken cancel)
{
    if (password.size() < 8)
        throw BackupException(shortPasswordSentence);
    QFuture<void> writing = runOnWorker(
        [snapshot = std::move(snapshot), password = std::move(password), targetPath, availableBytes, progress,
         cancel]() mutable {
            // The snapshot holds every row of the collection: however the write ends, it is let go
            // of here and the memory given back before the write answers.
            const auto giveBack = qScopeGuard([&snapshot] {
                snapshot = {};
                returnFreedMemory();
            });
            // The sizes of every stored file are read here, off the calling thread.
            assertEnoughFreeSpace(QStringLiteral("create the backup"), availableBytes, neededBytes(snapshot.files));
            writeBackupFile(snapshot, password, targetPath, std::nullopt, progress, cancel);
        });
    co_await writing;
    co_return targetPath;
}

QCoro::Task<QString> writeCollectionBackup(data::SharedDatabase database, QString photosDir, QString password,
                                           QString targetPath, std::optional<qint64> availableBytes,
                                           ProgressRelay progress, CancelToken cancel)
{
    if (password.size() < 8)
        throw BackupException(shortPasswordSentence);
    // The tables are copied on the database worker in one job, so they are the collection at one
    // moment; the files their rows name are found from the same job's reading.
    QFuture<TableMap> copying = database->run([targetPath, password, cancel](data::Connection& connection) {
        TableMap naming;
        runWriteStep(targetPath, true, [&] {
            const std::unique_ptr<SqliteFile> file = openWorkFile(workPathFor(targetPath), password, true);
            writeTableStep(*file, [&](SqliteFile& into) { copyCollectionTables(connection, into, cancel); });
            naming = readFileNamingColumns(connection);
        });
        return naming;
    });
    const TableMap naming = co_await copying;
    QFuture<void> finishing = runOnWorker([naming, photosDir, password, targetPath, availableBytes, progress, cancel] {
        runWriteStep(targetPath, false, [&] {
            cancel.throwIfRequested();
            const StoredFiles files = snapshotFiles(naming, photosDir);
            assertEnoughFreeSpace(QStringLiteral("create the backup"), availableBytes, neededBytes(files));
            std::unique_ptr<SqliteFile> file = openWorkFile(workPathFor(targetPath), password, false);
            writeFileStep(std::move(file), targetPath, password, data::AppDatabase::schemaVersion, files,
                          std::nullopt, progress, cancel);
        });
    });
    co_await finishing;
    co_return targetPath;
}

} // namespace services
