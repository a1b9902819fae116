/*
 * Checks what opening a backup file returns, what it leaves on disk and which sentence it fails
 * with. Files are written by the real writer or built by hand from SQL under the test password,
 * then opened through openBackup, or through readBackupFile where a test needs its own cancel
 * token. Stored files are extracted into a staging folder beside the backup, and the tables come
 * back in memory. The rule that runs through the tests is that an opening that fails or is
 * cancelled leaves nothing at the staging path.
 */
#include "app/services/backup/backup_reader.h"

#include "app/data/database_error.h"
#include "app/services/backup/backup_exception.h"
#include "app/services/backup/backup_format.h"
#include "app/services/backup/backup_writer.h"
#include "app/services/backup/sqlite_file.h"
#include "support/backup_collection.h"
#include "support/held_worker_pool.h"

#include <QDir>
#include <QFileInfo>
#include <QTest>
#include <gtest/gtest.h>

#include <functional>

#include <sqlite3.h>

using namespace services;

namespace {

// The smallest pair of tables the tests start from. There is no row in either, so a case decides
// by itself which keys the backup carries.
const QString validMeta = QStringLiteral(
    "CREATE TABLE backup_meta (key TEXT PRIMARY KEY, value TEXT NOT NULL);"
    "CREATE TABLE photo_files (file_name TEXT PRIMARY KEY, data BLOB NOT NULL);");

// Members are public because the case table's functions work on the fixture through a
// BackupReaderTest reference, which protected members would not allow from a test body.
class BackupReaderTest : public ::testing::Test {
public:
    QTemporaryDir dir;
    // This path and the staging path are derived from dir, so dir must stay declared before both.
    QString file = dir.filePath(QStringLiteral("in.oxbackup"));
    QString staging = dir.filePath(QStringLiteral("restore-staging"));

    // A file keyed with the password (none: a plain SQLite file) built by the statements.
    void build(const QString& sql, const std::optional<QString>& key = backupPassword) const
    {
        SqliteFile out(file, SqliteFile::Mode::readWriteCreate);
        // The key is set before the first statement so that everything the statements write is
        // written under it.
        if (key)
            backupFormat::keyConnection(out, *key);
        out.exec(sql);
    }

    // Takes the rows as ready SQL, such as ('format','1'),('schema_version','14'), and ends with a
    // semicolon so that a caller can append further statements.
    static QString meta(const QString& rows) { return validMeta + QStringLiteral("INSERT INTO backup_meta VALUES ") + rows + u';'; }

    OpenedBackup open(std::optional<qint64> available = std::nullopt) const
    {
        return await(openBackup(file, backupPassword, staging, available));
    }

    // Turns an opening into a text to compare: the sentence of a BackupException, or an empty
    // string when the file opened. Another kind of exception is not caught and fails the test.
    QString sentenceOfOpening() const
    {
        try {
            open();
        } catch (const BackupException& error) {
            return error.sentence();
        }
        return QString();
    }
};

// One row of the table of files below: make writes the file at the fixture's path, and sentence is
// what opening it has to say.
struct HostileCase {
    const char* name;
    std::function<void(BackupReaderTest&)> make;
    const char* sentence; // empty: opens
};

} // namespace

TEST_F(BackupReaderTest, aWrittenBackupOpensWithItsTablesFilesAndTime)
{
    BackupCollection collection;
    BackupSnapshot snapshot = collection.snapshot();
    // Larger than the longest value read into memory: stored files are streamed past that limit.
    const QString big = dir.filePath(QStringLiteral("big.bin"));
    QByteArray bigContent(20 * 1024 * 1024 + 5, 'b');
    // A single different byte makes the content uneven, so a piece written at the wrong place near
    // the start shows in the comparison.
    bigContent[7] = 'x';
    BackupCollection::writeFile(big, bigContent);
    snapshot.files.emplace_back(QStringLiteral("big.bin"), big);
    // The second of slack keeps the later comparison true even if the stored time has lost its
    // fraction of a second.
    const QDateTime before = QDateTime::currentDateTimeUtc().addSecs(-1);
    await(writeBackup(snapshot, backupPassword, file, std::nullopt));

    std::vector<BackupProgress> seen;
    const OpenedBackup opened =
        await(openBackup(file, backupPassword, staging, std::nullopt, [&](const BackupProgress& p) { seen.push_back(p); }));
    EXPECT_EQ(opened.tables, snapshot.tables);
    EXPECT_EQ(opened.stagingPath, staging);
    ASSERT_TRUE(opened.createdAt);
    EXPECT_GE(*opened.createdAt, before);
    EXPECT_EQ(opened.createdAt->timeSpec(), Qt::UTC);
    auto expected = BackupCollection::files();
    // The collection's list names gone.jpg, but the backup is expected to come back without it.
    expected.erase(QStringLiteral("gone.jpg"));
    expected[QStringLiteral("big.bin")] = bigContent;
    EXPECT_EQ(folderContents(staging), expected);
    // The extracted files are private data in plain form, so neither the group nor others may read
    // the folder.
    EXPECT_EQ(QFile(staging).permissions() & (QFile::ReadGroup | QFile::ReadOther), QFile::Permissions());
    ASSERT_FALSE(seen.empty());
    // Four files: big.bin with 20,971,525 bytes and three small ones with 46 together, so both
    // byte figures end at 20,971,571.
    EXPECT_EQ(seen.back(), (BackupProgress{4, 4, bigContent.size() + 46, bigContent.size() + 46}));

    // Opening again into the same folder gives the same result.
    BackupCollection::writeFile(QDir(staging).filePath(QStringLiteral("stale.jpg")), "left from before");
    // stale.jpg is not in the expected content, so the equality below holds only if the folder is
    // emptied before extracting.
    EXPECT_EQ(open().tables, snapshot.tables);
    EXPECT_EQ(folderContents(staging), expected);
}

TEST_F(BackupReaderTest, theReaderRulesAndEveryHostileFileEndInOneSentence)
{
    // The order counts: the check after the loop opens the file of the last case again. Up to the
    // view, the cases share one sentence, because a wrong key and a foreign file are not told
    // apart. Once backup_meta can be read, the sentence names the trouble. Schema 14 is the newest
    // accepted here, so 15 is refused and 13 opens.
    const HostileCase cases[] = {
        {"random bytes", [](BackupReaderTest& t) { BackupCollection::writeFile(t.file, QByteArray(8192, '\x5a')); },
         "Wrong password, or this is not a Quelbrook backup."},
        {"empty file", [](BackupReaderTest& t) { BackupCollection::writeFile(t.file, QByteArray()); },
         "Wrong password, or this is not a Quelbrook backup."},
        {"plain SQLite backup",
         [](BackupReaderTest& t) { t.build(meta("('format','1'),('schema_version','14')"), std::nullopt); },
         "Wrong password, or this is not a Quelbrook backup."},
        {"wrong password",
         [](BackupReaderTest& t) { t.build(meta("('format','1'),('schema_version','14')"), QStringLiteral("other password")); },
         "Wrong password, or this is not a Quelbrook backup."},
        {"no backup_meta", [](BackupReaderTest& t) { t.build("CREATE TABLE firearms (id TEXT);"); },
         "Wrong password, or this is not a Quelbrook backup."},
        {"backup_meta a view",
         [](BackupReaderTest& t) {
             // The view yields the very rows a good backup_meta would, so this is refused for
             // being a view and not for its content.
             t.build("CREATE TABLE m (key TEXT, value TEXT); INSERT INTO m VALUES ('format','1'),('schema_version','14');"
                     "CREATE VIEW backup_meta AS SELECT * FROM m;");
         },
         "Wrong password, or this is not a Quelbrook backup."},
        {"no schema_version", [](BackupReaderTest& t) { t.build(meta("('format','1')")); },
         "This is not a Quelbrook backup."},
        {"schema_version not a number", [](BackupReaderTest& t) { t.build(meta("('format','1'),('schema_version','x')")); },
         "This is not a Quelbrook backup."},
        {"format 2",
         [](BackupReaderTest& t) { t.build(meta("('format','2'),('schema_version','14'),('app_version','9.1.0')")); },
         "This backup was made by a newer version of the app (9.1.0). Update the app, then restore."},
        {"schema 15 without app_version", [](BackupReaderTest& t) { t.build(meta("('format','1'),('schema_version','15')")); },
         "This backup was made by a newer version of the app (?). Update the app, then restore."},
        {"other profile",
         [](BackupReaderTest& t) { t.build(meta("('format','1'),('schema_version','14'),('profile','demo')")); },
         "This backup belongs to the other Quelbrook profile (demo). Nothing was changed."},
        {"schema 13, no profile, no files table",
         [](BackupReaderTest& t) {
             // A missing profile and a missing photo_files table are both accepted, as is the
             // older schema number.
             t.build("CREATE TABLE backup_meta (key TEXT, value TEXT); INSERT INTO backup_meta VALUES "
                     "('format','1'),('schema_version','13');");
         },
         ""},
        {"huge value",
         [](BackupReaderTest& t) {
             // printf repeats the x 20,000,000 times. SQLite's error 18 is SQLITE_TOOBIG: a table
             // value of this size is refused, although a stored file of over 20 MiB is streamed
             // without trouble.
             t.build(meta("('format','1'),('schema_version','14')")
                     + "CREATE TABLE firearms (id TEXT, notes TEXT); INSERT INTO firearms VALUES ('a', "
                       "printf('%.*c', 20000000, 'x'));");
         },
         "Could not read the backup (SQLite error 18)."},
        {"generated value past the length limit",
         [](BackupReaderTest& t) {
             // A generated column is virtual unless declared STORED, so the value is computed on
             // reading. The file stays small and the insert succeeds; only the reader's SELECT
             // meets the 100,000,000 bytes.
             t.build(meta("('format','1'),('schema_version','14')")
                     + "CREATE TABLE firearms (id TEXT, big BLOB AS (zeroblob(100000000)));"
                       "INSERT INTO firearms (id) VALUES ('a');");
         },
         "Could not read the backup (SQLite error 18)."},
        {"trigger, view and virtual table",
         [](BackupReaderTest& t) {
             // Writing the row into sqlite_master by hand puts a virtual table in the schema
             // without running its module. The file must still open, with the view and the virtual
             // table passed over although their names are those of data tables.
             t.build(meta("('format','1'),('schema_version','14')")
                     + "CREATE TABLE trusts (id TEXT); CREATE TABLE log (x TEXT);"
                       "CREATE TRIGGER t AFTER INSERT ON trusts BEGIN INSERT INTO log VALUES ('fired'); END;"
                       "CREATE VIEW firearms AS SELECT 1 AS id;"
                       "PRAGMA writable_schema = ON;"
                       "INSERT INTO sqlite_master VALUES ('table', 'bows', 'bows', 0, "
                       "'CREATE VIRTUAL TABLE bows USING fts5(id)');");
         },
         ""},
    };
    for (const HostileCase& c : cases) {
        SCOPED_TRACE(c.name);
        // build opens an existing file as it is, so without the removal the CREATE TABLE
        // statements would meet the tables of the case before.
        QFile::remove(file);
        c.make(*this);
        EXPECT_EQ(sentenceOfOpening(), QString::fromUtf8(c.sentence));
        // An opened case may leave its folder behind, and the failing case after it still expects
        // none, so a failure has to clear an older folder as well.
        if (*c.sentence) {
            EXPECT_FALSE(QFileInfo::exists(staging));
        }
    }
    // The last case opened: only the ordinary table of the data tables is read.
    EXPECT_EQ(open().tables.keys(), QStringList{QStringLiteral("trusts")});
}

TEST_F(BackupReaderTest, storedNamesAreReducedToSafeNamesAndTheRowsFollow)
{
    // Names are cut to the part after the last slash or backslash, so photos/abc.jpg and
    // photos\abc.jpg both become abc.jpg. A name is refused when it has a step upwards, begins
    // with a dot or contains a colon, and content that is text instead of a blob is skipped.
    build(meta("('format','1'),('schema_version','14')")
          + "CREATE TABLE photos (id TEXT, file_name TEXT); INSERT INTO photos VALUES "
            "('1','photos/abc.jpg'),('2','a/x.jpg'),('3','b/x.jpg'),('4','../x.jpg'),('5','..'),('6',NULL);"
            "CREATE TABLE documents (id TEXT, file_name TEXT); INSERT INTO documents VALUES ('d','photos\\abc.jpg');"
            "INSERT INTO photo_files VALUES ('photos/abc.jpg', x'01'), ('a/x.jpg', x'0a'), ('b/x.jpg', x'0b'),"
            "('../x.jpg', x'ff'), ('/etc/../..', x'ff'), ('.hidden', x'ff'), ('c:x', x'ff'), ('text.jpg', 'not a blob');");
    std::vector<BackupProgress> seen;
    const OpenedBackup opened =
        await(openBackup(file, backupPassword, staging, std::nullopt, [&](const BackupProgress& p) { seen.push_back(p); }));
    // a/x.jpg and b/x.jpg both reduce to x.jpg; the later one wins, which leaves the byte 0b.
    EXPECT_EQ(folderContents(staging), (std::map<QString, QByteArray>{{"abc.jpg", "\x01"}, {"x.jpg", "\x0b"}}));
    const TableRows photos = opened.tables.value(QStringLiteral("photos"));
    QStringList names;
    for (std::size_t row = 0; row < photos.rows.size(); ++row) {
        const SqlValue value = *photos.value(row, QStringLiteral("file_name"));
        names.append(std::holds_alternative<QString>(value) ? std::get<QString>(value) : QStringLiteral("NULL"));
    }
    // Names that are refused stay in their rows as they were stored, and a NULL stays NULL.
    EXPECT_EQ(names, (QStringList{"abc.jpg", "x.jpg", "x.jpg", "../x.jpg", "..", "NULL"}));
    EXPECT_EQ(*opened.tables.value(QStringLiteral("documents")).value(0, QStringLiteral("file_name")),
              SqlValue(QStringLiteral("abc.jpg")));
    ASSERT_FALSE(seen.empty());
    // Three contents were written, two of them to the same name, out of eight stored rows. Skipped
    // rows count in the total but not as done.
    EXPECT_EQ(seen.back().done, 3);
    EXPECT_EQ(seen.back().total, 8);
    // The meta rows of this file give no time of creation, which is no error.
    EXPECT_EQ(opened.createdAt, std::nullopt);
    // Nothing was written beside the staging folder.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
              (QStringList{"in.oxbackup", "restore-staging"}));
}

TEST_F(BackupReaderTest, aLinkAtTheStagingPathIsReplacedNotFollowed)
{
    QTemporaryDir precious;
    BackupCollection::writeFile(precious.filePath(QStringLiteral("keep.txt")), "keep");
    ASSERT_TRUE(QFile::link(precious.path(), staging));
    // The stored file has the same name as the one behind the link, so following the link would
    // overwrite keep with a zero byte.
    build(meta("('format','1'),('schema_version','14')") + "INSERT INTO photo_files VALUES ('keep.txt', x'00');");
    open();
    EXPECT_FALSE(QFileInfo(staging).isSymLink());
    EXPECT_EQ(BackupCollection::readFile(precious.filePath(QStringLiteral("keep.txt"))), "keep");
}

// The space asked for is the stored content plus a reserve. With 3,000,000 bytes stored, 16 MiB is
// too little, while 16 MiB + 3,000,000 = 19,777,216 bytes, about 18.9 MiB and shown as 19, is just
// enough.
TEST_F(BackupReaderTest, tooLittleSpaceForTheStoredContentStopsBeforeExtracting)
{
    build(meta("('format','1'),('schema_version','14')") + "INSERT INTO photo_files VALUES ('a.jpg', zeroblob(3000000));");
    try {
        open(16 * 1024 * 1024);
        FAIL() << "opened";
    } catch (const BackupException& error) {
        EXPECT_EQ(error.sentence(), "Not enough free space to open this backup (need about 19 MB, 16 MB available).");
    }
    EXPECT_FALSE(QFileInfo::exists(staging));
    EXPECT_NO_THROW(open(16 * 1024 * 1024 + 3000000));
}

TEST_F(BackupReaderTest, cancellingLeavesNoStagingFolder)
{
    build(meta("('format','1'),('schema_version','14')") + "INSERT INTO photo_files VALUES ('a.jpg', x'01'), ('b.jpg', x'02');");
    const CancelToken cancel;
    // Asks for the cancel at the first report, which comes before the opening is finished.
    const auto stop = [&](const BackupProgress&) { cancel.request(); };
    EXPECT_THROW(readBackupFile(file, backupPassword, staging, 14, std::nullopt, stop, cancel), Cancelled);
    EXPECT_FALSE(QFileInfo::exists(staging));
}

// A cancel is heard between one file and the next, and answered at once: the files extracted
// before it leave the staging path free at the answer and are removed afterwards on a worker, not
// one by one before the answer (thousands of them take seconds).
TEST_F(BackupReaderTest, aCancelIsHeardBetweenFilesAndAnsweredBeforeTheExtractedFilesAreRemoved)
{
    QString rows;
    // Each file holds one byte, its number modulo 256 as two hex digits: file 10 holds 0a and file
    // 256 holds 00. The comma is left out before the first row only.
    for (int i = 0; i < 300; ++i)
        rows += QStringLiteral("%1('f%2.jpg', x'%3')").arg(i ? QStringLiteral(",") : QString()).arg(i).arg(i % 256, 2, 16, QChar(u'0'));
    build(meta("('format','1'),('schema_version','14')") + QStringLiteral("INSERT INTO photo_files VALUES ") + rows + u';');
    const CancelToken cancel;
    const auto stopAfter200 = [&](const BackupProgress& progress) {
        if (progress.done == 200)
            cancel.request();
    };
    // Keeps the workers from starting the removal until release, so the folder set aside can be
    // examined. readBackupFile is called directly and does not wait for them.
    HeldWorkerPool workers;
    EXPECT_THROW(readBackupFile(file, backupPassword, staging, 14, std::nullopt, stopAfter200, cancel), Cancelled);
    EXPECT_FALSE(QFileInfo::exists(staging));
    // The folder is renamed beside the staging path under a name that begins with restore-staging
    // and a dot, which frees the path at once.
    const QStringList aside = QDir(dir.path()).entryList({QStringLiteral("restore-staging.*")}, QDir::Dirs | QDir::Hidden);
    ASSERT_EQ(aside.size(), 1) << "the extracted files wait aside for a worker";
    EXPECT_EQ(folderContents(dir.filePath(aside.front())).size(), 200u) << "no file was extracted after the cancel";

    workers.release();
    // The removal runs on a worker after the release, so the test polls for up to 20 seconds
    // instead of checking once.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !QFileInfo::exists(dir.filePath(aside.front())); }, 20000));
}

// The extracted files are flushed to the disk after the last one is written, which takes seconds
// at many thousands of files: a cancel heard then still ends the opening, whether the files are
// flushed each on its own or in one pass of their file system.
TEST_F(BackupReaderTest, aCancelAfterTheLastFileIsWrittenStillEndsTheOpening)
{
    for (const int files : {2, 100}) {
        SCOPED_TRACE(files);
        QString rows;
        for (int i = 0; i < files; ++i)
            rows += QStringLiteral("%1('f%2.jpg', x'01')").arg(i ? QStringLiteral(",") : QString()).arg(i);
        QFile::remove(file);
        build(meta("('format','1'),('schema_version','14')") + QStringLiteral("INSERT INTO photo_files VALUES ") + rows + u';');
        const CancelToken cancel;
        const auto stopAfterTheLast = [&](const BackupProgress& progress) {
            // This report follows the last file, so no check between two files is left to hear the
            // cancel.
            if (progress.done == progress.total)
                cancel.request();
        };
        EXPECT_THROW(readBackupFile(file, backupPassword, staging, 14, std::nullopt, stopAfterTheLast, cancel), Cancelled);
        EXPECT_FALSE(QFileInfo::exists(staging));
    }
}

// Reading the tables and listing the stored files each scan the whole file in one statement
// (seconds at 100,000 files): a cancel stops the statement under way instead of being heard only
// at the first file, once every table is read.
TEST_F(BackupReaderTest, aCancelStopsTheReadingOfTheTables)
{
    build(meta("('format','1'),('schema_version','14')") + "INSERT INTO photo_files VALUES ('a.jpg', x'01');");
    const CancelToken cancel;
    // Requested before the reading starts, so the call has to end without a single progress
    // report.
    cancel.request();
    int reports = 0;
    const auto count = [&](const BackupProgress&) { ++reports; };
    EXPECT_THROW(readBackupFile(file, backupPassword, staging, 14, std::nullopt, count, cancel), Cancelled);
    EXPECT_EQ(reports, 0) << "the first report comes once the tables are read";
    EXPECT_FALSE(QFileInfo::exists(staging));

    // An empty database with one long statement shows the interruption by itself, apart from the
    // backup reader.
    SqliteFile scanning(dir.filePath(QStringLiteral("scan.db")), SqliteFile::Mode::readWriteCreate);
    scanning.interruptWhenCancelled(cancel);
    data::Statement longScan = scanning.prepare(QStringLiteral(
        "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 10000000) SELECT count(*) FROM n;"));
    try {
        // count(*) gives one row, so this single step would run through all ten million rounds
        // before returning.
        longScan.step();
        ADD_FAILURE() << "the scan ran to its end";
    } catch (const data::DatabaseError& error) {
        // The error may carry an extended code, so it is reduced to the primary one before
        // comparing.
        EXPECT_EQ(primaryCode(error.code()), SQLITE_INTERRUPT);
    }
}

// An install adds ".", ".incoming" and ".part" to a name, and the file system takes 255 bytes.
TEST_F(BackupReaderTest, aStoredNameTooLongToInstallIsSkippedAndTheRestOpens)
{
    // The additions take 1 + 9 + 5 = 15 bytes, which leaves 255 - 15 = 240 for the name itself.
    const QString longest = QString(236, u'a') + QStringLiteral(".jpg");      // 240 bytes
    const QString tooLong = QString(237, u'b') + QStringLiteral(".jpg");      // 241 bytes
    // The letter takes two bytes in UTF-8: 119 * 2 + 4 = 242. Counted in letters the name would
    // fit, so the limit has to be applied to bytes.
    const QString tooLongInBytes = QString(119, QChar(0xE9)) + QStringLiteral(".jpg"); // 242 bytes, 123 letters
    build(meta("('format','1'),('schema_version','14')") +
          QStringLiteral("CREATE TABLE photos (id TEXT, file_name TEXT); INSERT INTO photos VALUES ('1','%1'),('2','%2');"
                         "INSERT INTO photo_files VALUES ('%1', x'01'), ('%2', x'02'), ('%3', x'03'), ('ok.jpg', x'04');")
              .arg(longest, tooLong, tooLongInBytes));
    const std::optional<OpenedBackup> opened = open();
    ASSERT_TRUE(opened);
    EXPECT_EQ(folderContents(staging), (std::map<QString, QByteArray>{{longest, "\x01"}, {"ok.jpg", "\x04"}}));
    // Only the file is skipped; the row that names it is still read.
    EXPECT_EQ(opened->tables.value(QStringLiteral("photos")).rows.size(), 2u);
}

TEST_F(BackupReaderTest, aDamagedFileSaysSoWhereItCanBeToldFromAWrongPassword)
{
    BackupCollection collection;
    await(writeBackup(collection.snapshot(), backupPassword, file, std::nullopt));
    const QByteArray whole = BackupCollection::readFile(file);
    constexpr qsizetype pageBytes = 4096;
    ASSERT_EQ(whole.size() % pageBytes, 0);
    const QString damaged = QStringLiteral("This backup file is damaged and cannot be opened. Try another copy of this backup.");
    const QString wrongPassword = QStringLiteral("Wrong password, or this is not a Quelbrook backup.");
    const auto openingOf = [&](const QByteArray& bytes) {
        BackupCollection::writeFile(file, bytes);
        return sentenceOfOpening();
    };

    // The first page decides whether the key is right: damage there cannot be told from a wrong
    // password, nor can a file cut inside it.
    QByteArray first = whole;
    // XOR with a nonzero value always changes the byte, whatever it held.
    first[100] = char(first[100] ^ 0x55);
    EXPECT_EQ(openingOf(first), wrongPassword);
    EXPECT_EQ(openingOf(whole.left(100)), wrongPassword);
    // A later page that fails its check is damage; a page the opening does not read opens.
    int saidDamaged = 0;
    // Damages one page at a time, in its middle: for page 1 that is offset 4096 + 2048 = 6144.
    // Each copy starts from the whole file, so damage does not add up, and the wrong password
    // sentence is never accepted here.
    for (qsizetype page = 1; page < whole.size() / pageBytes; ++page) {
        SCOPED_TRACE(page);
        QByteArray flipped = whole;
        const qsizetype at = page * pageBytes + pageBytes / 2;
        flipped[at] = char(flipped[at] ^ 0x55);
        const QString sentence = openingOf(flipped);
        EXPECT_TRUE(sentence.isEmpty() || sentence == damaged) << sentence.toStdString();
        saidDamaged += sentence == damaged;
    }
    // Every page could pass the check above by opening, so at least one must have been reported as
    // damaged.
    EXPECT_GT(saidDamaged, 0);
    // The first page is intact and accepts the key, so a file cut right after it is called
    // damaged, unlike the cut inside it.
    EXPECT_EQ(openingOf(whole.left(pageBytes)), damaged);
    EXPECT_EQ(openingOf(whole.left(whole.size() - pageBytes)), damaged);
    EXPECT_EQ(openingOf(whole), QString()) << "the whole file still opens";
    BackupCollection::writeFile(file, whole);
    try {
        await(openBackup(file, QStringLiteral("other password"), staging));
        ADD_FAILURE() << "opened with another password";
    } catch (const BackupException& error) {
        EXPECT_EQ(error.sentence(), wrongPassword);
    }
}
