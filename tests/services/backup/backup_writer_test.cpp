/*
 * Writes encrypted backup files and reads them back through a keyed SQLite connection, to check
 * their content, the refusals, progress, cancelling and cleanup. Two routes lead to a file: from a
 * snapshot taken beforehand, or straight from the database and its photos folder; one test holds
 * both to the same content and restores the result. Failures are compared by the sentence a user
 * would see, and some tests look for the cause in the diagnostic log. Several tests also look for
 * the .part work file, which must not outlast a write however it ends.
 */
#include "app/services/backup/backup_writer.h"

#include "app/data/database_error.h"
#include "app/services/backup/backup_apply.h"
#include "app/services/backup/backup_reader.h"
#include "app/services/backup/backup_exception.h"
#include "app/services/backup/backup_format.h"
#include "app/services/backup/sqlite_file.h"
#include "support/backup_collection.h"
#include "support/task_failure.h"
#include "support/diagnostic_log_text.h"

#include <QFileInfo>
#include <QRegularExpression>
#include <QThread>
#include <gtest/gtest.h>

using namespace services;

namespace {

class BackupWriterTest : public ::testing::Test {
protected:
    BackupCollection collection;
    QTemporaryDir out;
    // Built from out, so it has to stay declared after it. Nothing exists at this path until a
    // test puts or writes a file there.
    QString target = out.filePath(QStringLiteral("Quelbrook-backup-2026-12-31-2359.oxbackup"));

    // Reads a query's first two columns as text. A query with a single column leaves the second of
    // each pair empty, so its callers look at first alone.
    static std::vector<std::pair<QString, QString>> rowsOf(SqliteFile& file, const QString& sql)
    {
        std::vector<std::pair<QString, QString>> rows;
        data::Statement select = file.prepare(sql);
        while (select.step())
            rows.emplace_back(select.text(0), select.columnCount() > 1 ? select.text(1) : QString());
        return rows;
    }

    // Awaits the task and turns a BackupException into its sentence. Other exceptions pass through
    // and fail the test, and a task that succeeds gives a text that matches no expected sentence.
    static QString sentenceOf(QCoro::Task<QString>&& task)
    {
        try {
            await(std::move(task));
        } catch (const BackupException& error) {
            return error.sentence();
        }
        return QStringLiteral("<no failure>");
    }

    // What a backup file holds: its schema, its meta rows but the time, its tables' rows and its
    // stored files.
    struct Content {
        std::vector<std::pair<QString, QString>> schema;
        std::vector<std::pair<QString, QString>> meta;
        TableMap tables;
        std::map<QString, QByteArray> files;
        bool operator==(const Content&) const = default;
    };

    static Content contentOf(const QString& path)
    {
        SqliteFile file(path, SqliteFile::Mode::readOnly);
        // The key has to be given before the first query, since the schema itself is encrypted.
        backupFormat::keyConnection(file, backupPassword);
        Content content;
        // In rowid order, so two files are equal only if their objects were also created in the
        // same order.
        content.schema = rowsOf(file, QStringLiteral("SELECT name, sql FROM sqlite_master ORDER BY rowid"));
        // The creation time is left out because two backups written one after the other differ in
        // it.
        content.meta = rowsOf(file, QStringLiteral("SELECT key, value FROM backup_meta WHERE key <> 'created_at' "
                                                   "ORDER BY rowid"));
        for (const QString& table : backupFormat::dataTables()) {
            data::Statement select = file.prepare(selectAllStatement(table));
            content.tables.insert(table, readRows(select));
        }
        data::Statement files = file.prepare(QStringLiteral("SELECT file_name, data FROM photo_files"));
        while (files.step())
            content.files[files.text(0)] = files.blob(1);
        return content;
    }

    // Writes to target from the live database and photos folder, with no snapshot in between.
    // Leaving out available means no figure for free space is handed over.
    QCoro::Task<QString> writeFromDatabase(std::optional<qint64> available = std::nullopt, ProgressRelay progress = {},
                                           CancelToken cancel = {})
    {
        return writeCollectionBackup(collection.database, collection.photosDir, backupPassword, target, available,
                                     std::move(progress), std::move(cancel));
    }
};

} // namespace

TEST_F(BackupWriterTest, writesTheMetaRowsTheFifteenTablesAndTheLiveFilesUnderThePassword)
{
    const BackupSnapshot snapshot = collection.snapshot();
    ASSERT_EQ(await(writeBackup(snapshot, backupPassword, target, std::nullopt)), std::optional(target));
    EXPECT_FALSE(QFileInfo::exists(target + QStringLiteral(".part")));

    SqliteFile file(target, SqliteFile::Mode::readOnly);
    backupFormat::keyConnection(file, backupPassword);
    const auto meta = rowsOf(file, QStringLiteral("SELECT key, value FROM backup_meta ORDER BY rowid"));
    // The rows come in the order they were inserted, so the checks by index below fix their order
    // as well as their values.
    ASSERT_EQ(meta.size(), 7u);
    const std::vector<std::pair<QString, QString>> fixed{
        {"format", "1"}, {"app", "Quelbrook"}, {"app_version", "1.16.2"}, {"schema_version", "14"}};
    EXPECT_EQ(std::vector(meta.begin(), meta.begin() + 4), fixed);
    EXPECT_EQ(meta[4].first, "created_at");
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^\\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\d\\.\\d{3}Z$"))
                    .match(meta[4].second)
                    .hasMatch())
        << meta[4].second.toStdString();
    // Matches the number of stored files checked at the end of this test, which includes the
    // document and the tile picture and not photos alone.
    EXPECT_EQ(meta[5], std::pair(QStringLiteral("photo_count"), QStringLiteral("3")));
    EXPECT_EQ(meta[6], std::pair(QStringLiteral("profile"), QStringLiteral("normal")));

    QStringList expectedTables = backupFormat::dataTables();
    // The format's own two tables, beside those that carry the collection's data.
    expectedTables << "backup_meta" << "photo_files";
    expectedTables.sort();
    QStringList objects;
    // SQLite makes the autoindex entries itself for unique and primary keys, so they are skipped.
    // Anything else that is not a table is listed with its type, as in "index:name", and so breaks
    // the comparison: a backup holds tables only.
    for (const auto& [name, type] : rowsOf(file, QStringLiteral("SELECT name, type FROM sqlite_master WHERE name NOT LIKE 'sqlite_autoindex_%' ORDER BY name")))
        objects.append(type == QLatin1String("table") ? name : type + u':' + name);
    EXPECT_EQ(objects, expectedTables);

    for (const QString& table : backupFormat::dataTables()) {
        data::Statement select = file.prepare(selectAllStatement(table));
        EXPECT_EQ(readRows(select), snapshot.tables.value(table)) << table.toStdString();
    }
    // The deleted photo's file stays out; the live photo, the document and the tile picture are in.
    std::map<QString, QByteArray> stored;
    data::Statement files = file.prepare(QStringLiteral("SELECT file_name, data FROM photo_files"));
    while (files.step())
        stored[files.text(0)] = files.blob(1);
    auto expected = BackupCollection::files();
    expected.erase(QStringLiteral("gone.jpg"));
    EXPECT_EQ(stored, expected);
}

TEST_F(BackupWriterTest, theFileDoesNotOpenWithAnotherPasswordOrWithoutOne)
{
    await(writeBackup(collection.snapshot(), backupPassword, target, std::nullopt));
    for (const QString& other : {QStringLiteral("correct horsf"), QString()}) {
        SqliteFile file(target, SqliteFile::Mode::readOnly);
        // The second round gives no key at all, so the file is read as if it were a plain
        // database.
        if (!other.isEmpty())
            backupFormat::keyConnection(file, other);
        // Opening and keying stand outside the expectation, so neither may throw: a wrong or
        // absent password shows only when the first statement has to read the file.
        EXPECT_THROW(file.prepare(QStringLiteral("SELECT count(*) FROM backup_meta")).run(), data::DatabaseError);
    }
    QFile raw(target);
    ASSERT_TRUE(raw.open(QIODevice::ReadOnly));
    // A plain SQLite file starts with this text and a zero byte, 16 bytes together. Finding it
    // would mean that the file was not encrypted from its first byte.
    EXPECT_FALSE(raw.read(16).startsWith("SQLite format 3"));
}

TEST_F(BackupWriterTest, refusesShortPasswordsAndTooLittleSpaceBeforeWritingAnything)
{
    // A sparse file makes the estimate exactly 100 MiB.
    const QString big = out.filePath(QStringLiteral("big.bin"));
    QFile file(big);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly) && file.resize(99 * 1024 * 1024));
    file.close();
    BackupSnapshot snapshot;
    snapshot.schemaVersion = 14;
    snapshot.files = {{QStringLiteral("big.bin"), big}};
    // The file has 99 MiB, so the estimate adds 1 MiB to the size of the files.
    ASSERT_EQ(estimateBackupInputBytes(snapshot.files), 100 * 1024 * 1024);
    const qint64 hundredMb = 100 * 1024 * 1024;

    // The second password has 7 characters but 10 bytes in UTF-8, so it is refused only if
    // characters are counted. The last case is one byte short of the 147 MiB needed and still
    // reads "147 MB available", because the sentence rounds the figure up.
    struct Case {
        const char* password;
        std::optional<qint64> available;
        const char* sentence;
    } cases[] = {
        {"1234567", std::nullopt, "Use at least 8 characters"},
        {"äöü1234", std::nullopt, "Use at least 8 characters"},
        {"12345678", hundredMb, "Not enough free space to create the backup (need about 147 MB, 100 MB available)."},
        {"12345678", 147 * 1024 * 1024 - 1, "Not enough free space to create the backup (need about 147 MB, 147 MB available)."},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(sentenceOf(writeBackup(snapshot, QString::fromUtf8(c.password), target, c.available)),
                  QString::fromUtf8(c.sentence));
        EXPECT_FALSE(QFileInfo::exists(target));
        EXPECT_FALSE(QFileInfo::exists(target + QStringLiteral(".part")));
    }
    // The smallest input that passes: a password of exactly 8 characters and exactly the space
    // needed. It also shows that the refusals above came from the values varied and not from the
    // snapshot.
    EXPECT_EQ(await(writeBackup(snapshot, QStringLiteral("12345678"), target, 147 * 1024 * 1024)), target);
}

TEST_F(BackupWriterTest, reportsProgressFromNoneDoneToAllDoneOnTheCallingThread)
{
    std::vector<BackupProgress> seen;
    const auto record = [&](const BackupProgress& progress) {
        // The file may be written on another thread, but a caller can touch its widgets from this
        // callback only if it runs on the application's thread.
        EXPECT_EQ(QThread::currentThread(), qApp->thread());
        seen.push_back(progress);
    };
    await(writeBackup(collection.snapshot(), backupPassword, target, std::nullopt, record));
    // The sizes of the three stored files, 46 bytes together.
    const qint64 bytes = 17 + 17 + 12;
    // Reports of the steps between may be replaced by later ones while they wait for the thread.
    ASSERT_GE(seen.size(), 2u);
    // At most the first report and one for each of the three files, as each is too small to need
    // several chunks.
    ASSERT_LE(seen.size(), 4u);
    EXPECT_EQ(seen.front(), (BackupProgress{0, 3, 0, bytes}));
    EXPECT_EQ(seen.back(), (BackupProgress{3, 3, bytes, bytes}));

    seen.clear();
    // Keeps the rows and drops the files. Without files the first report is also the last, and
    // with a total of 0 bytes there is no fraction to give.
    BackupSnapshot empty = collection.snapshot();
    empty.files.clear();
    await(writeBackup(empty, backupPassword, target, std::nullopt, record));
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen.front(), (BackupProgress{0, 0, 0, 0}));
    EXPECT_EQ(seen.front().fraction(), std::nullopt);
}

TEST_F(BackupWriterTest, aFailedWriteLeavesNeitherTheTargetNorTheWorkFile)
{
    // The failure below removes this older file too: the target must not exist afterwards, so a
    // caller cannot count on a failed write keeping what was there.
    BackupCollection::writeFile(target, "an older backup");
    BackupSnapshot snapshot = collection.snapshot();
    // Removed after the snapshot was taken, so the snapshot still lists the file and the write
    // fails only when it comes to read it.
    QFile::remove(QDir(collection.photosDir).filePath(QStringLiteral("d1.pdf")));
    EXPECT_EQ(sentenceOf(writeBackup(snapshot, backupPassword, target, std::nullopt)),
              "Could not write the backup. Check that there is free space and try again.");
    EXPECT_TRUE(diagnosticLogText().contains(QStringLiteral("FileSystemError"))) << "the cause is recorded";
    EXPECT_FALSE(QFileInfo::exists(target));
    EXPECT_FALSE(QFileInfo::exists(target + QStringLiteral(".part")));
}

TEST_F(BackupWriterTest, cancellingBetweenChunksLeavesNoFileAndIsNoFailure)
{
    const CancelToken cancel;
    // Asks to stop from inside the first report, when the write is already under way. The token
    // passed below shares its state with this one, so the writer sees the request at its next
    // check.
    const auto stop = [&](const BackupProgress&) { cancel.request(); };
    // writeBackupFile works on the calling thread and throws directly, with no task to await.
    // Cancelled is a type of its own, so callers can tell it from a BackupException and show no
    // error.
    EXPECT_THROW(writeBackupFile(collection.snapshot(), backupPassword, target, std::nullopt, stop, cancel), Cancelled);
    EXPECT_FALSE(QFileInfo::exists(target));
    EXPECT_FALSE(QFileInfo::exists(target + QStringLiteral(".part")));
}

TEST_F(BackupWriterTest, aGivenProfileIsWrittenInsteadOfNormal)
{
    // The fourth argument is the profile here, while writeBackup takes the free space in that
    // place.
    writeBackupFile(collection.snapshot(), backupPassword, target, QStringLiteral("demo"), {}, {});
    SqliteFile file(target, SqliteFile::Mode::readOnly);
    backupFormat::keyConnection(file, backupPassword);
    EXPECT_EQ(rowsOf(file, QStringLiteral("SELECT value FROM backup_meta WHERE key = 'profile'")).at(0).first, "demo");
}

TEST_F(BackupWriterTest, theCollectionWrittenStraightFromTheDatabaseIsTheBackupOfItsSnapshotAndRestoresWhole)
{
    // Legacy optics rows would be converted by the restore; without them it gives the collection back.
    collection.exec(QStringLiteral("DELETE FROM optics"));
    const TableMap before = collection.tables();
    const QString fromSnapshot = out.filePath(QStringLiteral("snapshot.oxbackup"));
    await(writeBackup(collection.snapshot(), backupPassword, fromSnapshot, std::nullopt));
    ASSERT_EQ(await(writeFromDatabase()), target);
    EXPECT_FALSE(QFileInfo::exists(target + QStringLiteral(".part")));
    const Content written = contentOf(target);
    // Both routes must give the same schema, meta rows, table rows and files; only the time of
    // creation may differ.
    EXPECT_EQ(written, contentOf(fromSnapshot));
    EXPECT_EQ(written.tables, before);
    EXPECT_EQ(written.files.size(), 3u);

    // Changes rows and a file after the backup, so the comparisons below pass only if the restore
    // really puts both back.
    collection.exec(QStringLiteral("DELETE FROM firearms; UPDATE trusts SET name = 'changed'"));
    BackupCollection::writeFile(QDir(collection.photosDir).filePath(QStringLiteral("p1.jpg")), "changed here");
    OpenedBackup opened = await(openBackup(target, backupPassword, out.filePath(QStringLiteral("staging"))));
    await(applyBackup(collection.database, std::move(opened), collection.photosDir));
    EXPECT_EQ(collection.tables(), before);
    auto expected = BackupCollection::files();
    expected.erase(QStringLiteral("gone.jpg"));
    // The folder must hold the backup's files and nothing else, so gone.jpg, which was not stored,
    // is not there after the restore.
    EXPECT_EQ(folderContents(collection.photosDir), expected);
}

TEST_F(BackupWriterTest, aWriteFromTheDatabaseStoppedMidWayLeavesNoFileAndTheCollectionAsItWas)
{
    const TableMap before = collection.tables();
    // Renaming the table makes reading it fail without losing its rows, and the second statement
    // undoes that.
    const QString lastTableGone = QStringLiteral("ALTER TABLE round_logs RENAME TO gone");
    const QString lastTableBack = QStringLiteral("ALTER TABLE gone RENAME TO round_logs");
    struct Case {
        const char* what;
        // Ran before the write and after it, when not empty.
        QString before;
        QString after;
        std::optional<qint64> available;
        const char* sentence;
    } cases[] = {
        // The last table has no definition: twelve tables are already copied.
        {"a table that cannot be read", lastTableGone, lastTableBack, std::nullopt, "Could not write the backup."},
        // Checked once the tables are in the work file, before the files.
        {"too little space for the files", {}, {}, 1024,
         "Not enough free space to create the backup (need about 34 MB, 1 MB available)."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        BackupCollection::writeFile(target, "an older backup");
        if (!c.before.isEmpty())
            collection.exec(c.before);
        EXPECT_EQ(sentenceOf(writeFromDatabase(c.available)), QString::fromUtf8(c.sentence));
        // Has to run before the tables are compared, since the collection would otherwise still
        // lack round_logs.
        if (!c.after.isEmpty())
            collection.exec(c.after);
        EXPECT_FALSE(QFileInfo::exists(target));
        EXPECT_FALSE(QFileInfo::exists(target + QStringLiteral(".part")));
        EXPECT_EQ(collection.tables(), before);
    }
    EXPECT_TRUE(diagnosticLogText().contains(QStringLiteral("InvalidDataError"))) << "the cause is recorded";
}
