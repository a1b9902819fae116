/*
 * Turns a keyed backup database into an OpenedBackup: table rows go into memory, stored files into
 * a staging folder. The connection is restricted in two steps, guardUntrustedConnection before
 * keying and limitUntrustedConnection after it, and readBackupContent relies on both. It goes from
 * cheap checks to costly work: table names, meta rows, free space, data rows, then the files chunk
 * by chunk. Names that change on extraction are collected on the way and handed to the rows at the
 * end, so that rows and files agree.
 */
#include "app/services/backup/backup_content.h"

#include "app/data/attachment_files.h"
#include "app/data/database_error.h"
#include "app/services/backup/attachment_install.h"
#include "app/services/backup/backup_exception.h"
#include "app/services/backup/backup_format.h"
#include "app/services/backup/free_space.h"
#include "app/services/backup/sqlite_file.h"
#include "app/util/file_system_error.h"
#include "app/util/flush_to_disk.h"

#include <QDir>
#include <QFile>
#include <QSet>

#include <sqlite3.h>

namespace services {

namespace {

// The longest text or blob read into memory from a backup's tables. Stored files are streamed
// and not held to it.
constexpr int largestValueBytes = 16 * 1024 * 1024;
// Added to the summed size of the stored files before the free space check: 100 MiB of files asks
// for 116 MiB.
constexpr qint64 openingReserveBytes = 16 * 1024 * 1024;

const QString wrongPasswordSentence = QStringLiteral("Wrong password, or this is not a Quelbrook backup.");
// The names of the file's ordinary tables (not views, virtual or shadow tables).
QSet<QString> ordinaryTables(SqliteFile& file)
{
    QSet<QString> names;
    data::Statement list = file.prepare(QStringLiteral("PRAGMA main.table_list;"));
    while (list.step()) {
        if (list.text(2) == QLatin1String("table"))
            names.insert(list.text(1));
    }
    return names;
}

QHash<QString, QString> readMeta(SqliteFile& file)
{
    QHash<QString, QString> meta;
    data::Statement select = file.prepare(QStringLiteral("SELECT key, value FROM backup_meta;"));
    while (select.step()) {
        if (!select.isNull(0))
            meta.insert(select.text(0), select.text(1));
    }
    return meta;
}

// Surrounding spaces are accepted. Empty text, letters, fractions and numbers beyond the range of
// int all give no value, so a missing meta key fails the same way as a garbled one.
std::optional<int> wholeNumber(const QString& text)
{
    bool ok = false;
    const int value = text.trimmed().toInt(&ok);
    return ok ? std::optional(value) : std::nullopt;
}

void checkMeta(const QHash<QString, QString>& meta, int highestSchemaVersion)
{
    using namespace backupFormat;
    const std::optional<int> format = wholeNumber(meta.value(metaKey::format));
    const std::optional<int> schema = wholeNumber(meta.value(metaKey::schemaVersion));
    if (!format || !schema)
        throw BackupException(QStringLiteral("This is not a Quelbrook backup."));
    // Equal or lower numbers pass. With formatVersion 1 and a highest schema of 6, format 1 with
    // schema 6 is read, while schema 7 asks for an update. This check comes after the one for
    // missing numbers because both optionals are dereferenced here.
    if (*format > formatVersion || *schema > highestSchemaVersion)
        throw BackupException(QStringLiteral("This backup was made by a newer version of the app (%1). Update the "
                                             "app, then restore.")
                                  .arg(meta.value(metaKey::appVersion, QStringLiteral("?"))));
    assertBackupProfileAllowed(meta.contains(metaKey::profile) ? std::optional(meta.value(metaKey::profile))
                                                                : std::nullopt);
}

// A missing or unreadable time gives no value and does not refuse the backup. A time with an
// offset is converted: 12:00+02:00 becomes 10:00 UTC.
std::optional<QDateTime> readCreatedAt(const QHash<QString, QString>& meta)
{
    const QString text = meta.value(backupFormat::metaKey::createdAt).trimmed();
    QDateTime time = QDateTime::fromString(text, Qt::ISODateWithMs);
    if (!time.isValid())
        time = QDateTime::fromString(text, Qt::ISODate);
    return time.isValid() ? std::optional(time.toUTC()) : std::nullopt;
}

struct StoredEntry {
    qint64 rowid;
    QString name;
    bool isBlob;
};

// Collects the whole list before any file is streamed, without fetching file content: typeof is
// evaluated in SQL. The rowid is kept because sqlite3_blob_open addresses a value by it and not by
// file_name.
std::vector<StoredEntry> storedEntries(SqliteFile& file)
{
    std::vector<StoredEntry> entries;
    data::Statement select =
        file.prepare(QStringLiteral("SELECT rowid, file_name, typeof(data) = 'blob' FROM photo_files;"));
    while (select.step())
        entries.push_back({select.int64(0), select.text(1), select.int64(2) != 0});
    return entries;
}

// Streams the stored blob into the file, replacing it. Gives its size. The file reaches the disk
// with the others in one flush once all are written.
qint64 extract(SqliteFile& file, qint64 rowid, const QString& target, const CancelToken& cancel)
{
    sqlite3_blob* blob = nullptr;
    if (sqlite3_blob_open(file.handle(), "main", "photo_files", "data", rowid, 0, &blob) != SQLITE_OK) {
        sqlite3_blob_close(blob);
        file.throwLastError();
    }
    // Closes the handle on every way out from here, including a cancel or a failed write in the
    // loop.
    const std::unique_ptr<sqlite3_blob, int (*)(sqlite3_blob*)> closing(blob, sqlite3_blob_close);
    QFile out(target);
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw FileSystemError("An extracted file could not be created.");
    const int size = sqlite3_blob_bytes(blob);
    // The buffer is no larger than the file needs, and at least one byte. An empty blob skips the
    // loop and still leaves an empty file.
    QByteArray chunk(std::min(storedFileChunkBytes, std::max(size, 1)), Qt::Uninitialized);
    for (int offset = 0; offset < size;) {
        cancel.throwIfRequested();
        // The last chunk takes what remains: with chunks of 4 bytes, a blob of 10 is copied as 4,
        // 4 and 2.
        const int length = std::min(storedFileChunkBytes, size - offset);
        if (sqlite3_blob_read(blob, chunk.data(), length, offset) != SQLITE_OK)
            file.throwLastError();
        if (out.write(chunk.constData(), length) != length)
            throw FileSystemError("An extracted file could not be written.");
        offset += length;
    }
    // QFile buffers its writes, so a full disk may show only when close writes out the rest. The
    // error is therefore checked after closing.
    out.close();
    if (out.error() != QFileDevice::NoError)
        throw FileSystemError("An extracted file could not be written.");
    return size;
}

} // namespace

void guardUntrustedConnection(SqliteFile& file)
{
    sqlite3* db = file.handle();
    sqlite3_db_config(db, SQLITE_DBCONFIG_DEFENSIVE, 1, nullptr);
    sqlite3_db_config(db, SQLITE_DBCONFIG_ENABLE_TRIGGER, 0, nullptr);
    sqlite3_db_config(db, SQLITE_DBCONFIG_ENABLE_VIEW, 0, nullptr);
    sqlite3_db_config(db, SQLITE_DBCONFIG_TRUSTED_SCHEMA, 0, nullptr);
}

void limitUntrustedConnection(SqliteFile& file)
{
    file.exec(QStringLiteral("PRAGMA trusted_schema = OFF;"));
    file.exec(QStringLiteral("PRAGMA cell_size_check = ON;"));
    file.exec(QStringLiteral("PRAGMA mmap_size = 0;"));
    // A longer value makes the statement that reads it fail, so one oversized cell in a data table
    // cannot fill the memory.
    sqlite3_limit(file.handle(), SQLITE_LIMIT_LENGTH, largestValueBytes);
}

OpenedBackup readBackupContent(SqliteFile& file, const QString& stagingPath, int highestSchemaVersion,
                               std::optional<qint64> availableBytes, const ProgressCallback& progress,
                               const CancelToken& cancel)
{
    QSet<QString> tables;
    QHash<QString, QString> meta;
    // The first real reads of the file happen in this block, so a wrong password shows up here.
    // Later database errors are passed on unchanged.
    try {
        tables = ordinaryTables(file);
        if (!tables.contains(backupFormat::metaTable))
            throw BackupException(wrongPasswordSentence);
        meta = readMeta(file);
    } catch (const data::DatabaseError& error) {
        // A page that fails its check after the first one decrypted is damage, not a wrong key;
        // an interrupted read was cancelled.
        const int code = primaryCode(error.code());
        if (code == SQLITE_CORRUPT || code == SQLITE_INTERRUPT)
            throw;
        throw BackupException(wrongPasswordSentence);
    }
    checkMeta(meta, highestSchemaVersion);

    const bool hasFiles = tables.contains(backupFormat::filesTable);
    qint64 total = 0;
    if (hasFiles) {
        // The sum covers entries that are skipped further down too, so the space asked for can
        // exceed what is written.
        data::Statement sum =
            file.prepare(QStringLiteral("SELECT COALESCE(sum(length(data)), 0) AS total FROM photo_files;"));
        if (sum.step())
            total = sum.int64(0);
    }
    // Checked before any row is loaded or file extracted, so a lack of space is reported while the
    // staging folder is still untouched.
    assertEnoughFreeSpace(QStringLiteral("open this backup"), availableBytes, total + openingReserveBytes);

    OpenedBackup opened;
    opened.stagingPath = stagingPath;
    for (const QString& table : backupFormat::dataTables()) {
        // A data table the backup lacks is left out of the result without an error.
        if (!tables.contains(table))
            continue;
        cancel.throwIfRequested();
        data::Statement select = file.prepare(selectAllStatement(table));
        opened.tables.insert(table, readRows(select));
    }

    cancel.throwIfRequested();
    const std::vector<StoredEntry> entries = hasFiles ? storedEntries(file) : std::vector<StoredEntry>{};
    // The totals count every listed entry, but skipped ones never advance the state. With ten
    // entries of which two are skipped, the last report is 8 of 10.
    BackupProgress state{0, qint64(entries.size()), 0, total};
    if (progress)
        progress(state);
    QHash<QString, QString> renames;
    QStringList extracted;
    for (const StoredEntry& entry : entries) {
        cancel.throwIfRequested();
        const std::optional<QString> name = data::safeStoredFileName(entry.name);
        // A name no file can be installed under is skipped like an unsafe one.
        if (!name || !installTakesName(*name) || !entry.isBlob)
            continue;
        state.bytesDone += extract(file, entry.rowid, QDir(stagingPath).filePath(*name), cancel);
        extracted.append(*name);
        // Only changed names are kept, from the stored name to the name on disk. The table rows
        // still hold the stored name until retargetStoredNames runs.
        if (*name != entry.name)
            renames.insert(entry.name, *name);
        ++state.done;
        if (progress)
            progress(state);
    }
    // One flush covers all extracted files and must succeed before the result is returned.
    if (!entries.empty() && !flushFilesToDisk(stagingPath, extracted, cancel))
        throw FileSystemError("The extracted files could not be flushed to the disk.");
    cancel.throwIfRequested();
    retargetStoredNames(opened.tables, renames);
    opened.createdAt = readCreatedAt(meta);
    return opened;
}

} // namespace services
