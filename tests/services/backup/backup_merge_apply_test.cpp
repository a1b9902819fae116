#include "app/services/backup/backup_merge_apply.h"

#include "app/services/backup/backup_exception.h"
#include "app/services/backup/stream_copy.h"
#include "app/util/file_system_error.h"
#include "support/backup_collection.h"
#include "support/diagnostic_log_text.h"
#include "support/crash_image.h"

#include <QFileInfo>

#include <optional>

#include <gtest/gtest.h>

using namespace services;

namespace {

// A collection with a backup of it held in memory (its tables and a staging folder with its
// files) that each test changes before merging.
class BackupMergeApplyTest : public ::testing::Test {
protected:
    BackupCollection collection;
    QTemporaryDir work;
    QString staging = work.filePath(QStringLiteral("staging"));
    TableMap backup = collection.tables();

    BackupMergeApplyTest()
    {
        QDir().mkpath(staging);
        for (const auto& [name, content] : BackupCollection::files())
            BackupCollection::writeFile(QDir(staging).filePath(name), content);
    }

    // Sets the column of the table's row with the id.
    static void set(TableMap& tables, const QString& table, const QString& id, const QString& column, SqlValue value)
    {
        TableRows& rows = tables[table];
        const qsizetype key = rows.columns.indexOf(QStringLiteral("id"));
        for (std::vector<SqlValue>& row : rows.rows) {
            if (std::get<QString>(row[std::size_t(key)]) == id)
                row[std::size_t(rows.columns.indexOf(column))] = std::move(value);
        }
    }

    // A copy of the table's row with the id under a new id.
    static void copyRow(TableMap& tables, const QString& table, const QString& id, const QString& newId)
    {
        TableRows& rows = tables[table];
        const std::size_t key = std::size_t(rows.columns.indexOf(QStringLiteral("id")));
        for (const std::vector<SqlValue>& row : std::vector(rows.rows)) {
            if (std::get<QString>(row[key]) == id) {
                rows.rows.push_back(row);
                rows.rows.back()[key] = newId;
            }
        }
    }

    BackupMergePlan plan() { return planBackupMerge(backup, collection.snapshot().tables); }

    MergeOutcome merge(const BackupMergePlan& plan, const MergeChoices& choices,
                       InstallMoves moves = InstallMoves::standard())
    {
        return await(applyBackupMerge(choices, collection.database, collection.photosDir, plan, staging, std::move(moves)));
    }

    static MergeChoices all(const BackupMergePlan& plan, MergeChoice choice)
    {
        MergeChoices choices;
        for (const BackupConflict& conflict : plan.conflicts)
            choices.insert(mergeChoiceKey(conflict), choice);
        return choices;
    }

    QString photo(const QString& name) { return QDir(collection.photosDir).filePath(name); }
};

} // namespace

TEST_F(BackupMergeApplyTest, anEqualBackupWritesNoRowButBringsBackTheCollectionsOwnMissingFiles)
{
    QFile::remove(photo(QStringLiteral("p1.jpg")));
    BackupCollection::writeFile(photo(QStringLiteral("d1.pdf")), "");
    const TableMap before = collection.tables();
    const BackupMergePlan same = plan();
    EXPECT_TRUE(same.conflicts.empty());
    EXPECT_TRUE(same.writes.empty());

    EXPECT_EQ(merge(same, {}).filesNotPlaced, 0);
    EXPECT_EQ(collection.tables(), before);
    auto expected = BackupCollection::files();
    EXPECT_EQ(folderContents(collection.photosDir), expected) << "no incoming file is left behind";
}

// A merge is refused before anything is written when a conflict has no choice or a name it would
// take is unsafe; an unsafe name in a record the user keeps from this device takes nothing in.
TEST_F(BackupMergeApplyTest, refusesBeforeWritingAnything)
{
    struct Case {
        const char* what;
        std::function<void(TableMap&)> change;
        MergeChoice choice;
        bool chooseAll;
        std::optional<QString> message; // none: the merge goes ahead
    };
    const QString unsafe = "A backup attachment has an unsafe file name, so nothing was changed.";
    const Case cases[] = {
        {"a conflict without a choice", [](TableMap& t) { set(t, "firearms", "full-firearms", "make", QString("X")); },
         MergeChoice::local, false, "Choose what to keep for every difference before saving the merge."},
        {"a backup-only photo with a parent part",
         [](TableMap& t) {
             copyRow(t, "photos", "full-photos", "new-photo");
             set(t, "photos", "new-photo", "file_name", QString("../evil.jpg"));
         },
         MergeChoice::local, true, unsafe},
        {"a deleted backup-only document with a parent part",
         [](TableMap& t) {
             copyRow(t, "documents", "full-documents", "new-doc");
             set(t, "documents", "new-doc", "file_name", QString("a/../../evil.pdf"));
             set(t, "documents", "new-doc", "deleted", qint64(1));
         },
         MergeChoice::local, true, unsafe},
        {"a conflict taken from the backup with a parent part",
         [](TableMap& t) { set(t, "photos", "full-photos", "file_name", QString("..")); }, MergeChoice::incoming,
         true, unsafe},
        {"a conflict kept on this device with a parent part",
         [](TableMap& t) { set(t, "photos", "full-photos", "file_name", QString("..")); }, MergeChoice::local, true,
         std::nullopt},
    };
    for (const Case& c : cases) {
        backup = collection.tables();
        c.change(backup);
        QFile::remove(photo(QStringLiteral("p1.jpg")));
        const TableMap before = collection.tables();
        const auto filesBefore = folderContents(collection.photosDir);
        const BackupMergePlan planned = plan();
        try {
            merge(planned, c.chooseAll ? all(planned, c.choice) : MergeChoices{});
            EXPECT_FALSE(c.message) << c.what << ": merged";
        } catch (const BackupException& error) {
            EXPECT_EQ(error.sentence(), c.message) << c.what;
        }
        EXPECT_EQ(collection.tables(), before) << c.what;
        if (c.message)
            EXPECT_EQ(folderContents(collection.photosDir), filesBefore) << c.what;
        else
            EXPECT_TRUE(QFileInfo::exists(photo(QStringLiteral("p1.jpg")))) << c.what << ": the missing file is back";
    }
}

TEST_F(BackupMergeApplyTest, addsBackupRecordsAndTakesTheChosenSideOfEachConflict)
{
    copyRow(backup, "firearms", "full-firearms", "from-backup");
    copyRow(backup, "photos", "full-photos", "new-photo");
    set(backup, "photos", "new-photo", "file_name", QString("sub/new.jpg"));
    BackupCollection::writeFile(QDir(staging).filePath("new.jpg"), "new picture");
    copyRow(backup, "photos", "full-photos", "dead-new");
    set(backup, "photos", "dead-new", "file_name", QString("deadnew.jpg"));
    set(backup, "photos", "dead-new", "deleted", qint64(1));
    BackupCollection::writeFile(QDir(staging).filePath("deadnew.jpg"), "deleted picture");
    copyRow(backup, "documents", "full-documents", "no-file");
    set(backup, "documents", "no-file", "file_name", QString("absent.pdf"));
    set(backup, "photos", "full-photos", "caption", QString("backup caption"));
    BackupCollection::writeFile(QDir(staging).filePath("p1.jpg"), "backup's p1");
    set(backup, "trusts", "full-trusts", "name", QString("Backup trust"));

    const BackupMergePlan planned = plan();
    ASSERT_EQ(planned.conflicts.size(), 2u);
    MergeChoices choices;
    for (const BackupConflict& conflict : planned.conflicts)
        choices.insert(mergeChoiceKey(conflict),
                       conflict.table == "photos" ? MergeChoice::incoming : MergeChoice::local);
    EXPECT_EQ(merge(planned, choices).filesNotPlaced, 0);

    const BackupMergePlan after = planBackupMerge(backup, collection.snapshot().tables);
    EXPECT_EQ(after.onlyInBackupCount, 0) << "every backup-only record was added";
    QStringList left;
    for (const BackupConflict& conflict : after.conflicts)
        left.append(conflict.table + ":" + conflict.id);
    EXPECT_EQ(left, QStringList({"photos:new-photo", "trusts:full-trusts"}))
        << "the kept trust still differs; the added photo differs only by its bare stored name";
    ASSERT_EQ(after.conflicts.size(), 2u);
    EXPECT_EQ(mergeText(after.conflicts[0].local.value("file_name")), "new.jpg");
    EXPECT_EQ(after.sameCount, planned.sameCount + 4)
        << "the photo taken from the backup, the added firearm, deleted photo and document now agree";
    auto files = BackupCollection::files();
    files[QStringLiteral("p1.jpg")] = "backup's p1";
    files[QStringLiteral("new.jpg")] = "new picture";
    EXPECT_EQ(folderContents(collection.photosDir), files) << "deleted rows bring no file; a missing one is skipped";
}

TEST_F(BackupMergeApplyTest, aRenameFailingThreeTimesFallsBackToACopy)
{
    QFile::remove(photo(QStringLiteral("p1.jpg")));
    int failedRenames = 0;
    std::vector<int> waits;
    InstallMoves moves{[&](const QString& from, const QString& to) {
                           if (!to.endsWith(".incoming")) {
                               ++failedRenames;
                               throw FileSystemError("locked");
                           }
                           QFile::rename(from, to);
                       },
                       [&](int ms) { waits.push_back(ms); }};
    EXPECT_EQ(merge(plan(), {}, moves).filesNotPlaced, 0);
    EXPECT_EQ(failedRenames, 3);
    EXPECT_EQ(waits, std::vector<int>({50, 100}));
    EXPECT_EQ(folderContents(collection.photosDir), BackupCollection::files());
}

TEST_F(BackupMergeApplyTest, aFileThatCannotBePlacedAfterTheCommitKeepsTheRowsAndItsIncomingFile)
{
    copyRow(backup, "photos", "full-photos", "new-photo");
    set(backup, "photos", "new-photo", "file_name", QString("blocked.jpg"));
    BackupCollection::writeFile(QDir(staging).filePath("blocked.jpg"), "blocked picture");
    QDir(collection.photosDir).mkdir(QStringLiteral("blocked.jpg"));

    const MergeOutcome outcome = merge(plan(), {});
    EXPECT_EQ(outcome.filesNotPlaced, 1);
    EXPECT_EQ(collection.tables()["photos"].rows.size(), backup["photos"].rows.size()) << "the merge is saved";
    EXPECT_EQ(BackupCollection::readFile(photo(QStringLiteral(".blocked.jpg.incoming"))), "blocked picture");
}

TEST_F(BackupMergeApplyTest, aFailingInsertRollsBackAndRemovesStagedFiles)
{
    copyRow(backup, "photos", "full-photos", "new-photo");
    set(backup, "photos", "new-photo", "file_name", QString("new.jpg"));
    BackupCollection::writeFile(QDir(staging).filePath("new.jpg"), "new picture");
    backup["photos"].columns.append(QStringLiteral("no_such_column"));
    for (std::vector<SqlValue>& row : backup["photos"].rows)
        row.emplace_back(QString("x"));
    const TableMap before = collection.tables();
    const auto filesBefore = folderContents(collection.photosDir);
    try {
        const BackupMergePlan planned = plan();
        merge(planned, all(planned, MergeChoice::local));
        FAIL() << "merged";
    } catch (const BackupException& error) {
        EXPECT_EQ(error.sentence(), "The merge was not saved. This collection was not changed.");
    }
    EXPECT_TRUE(diagnosticLogText().contains(QStringLiteral("no_such_column"))) << "the cause is recorded";
    EXPECT_EQ(collection.tables(), before);
    EXPECT_EQ(folderContents(collection.photosDir), filesBefore);
}

TEST_F(BackupMergeApplyTest, aMergeStoppedWhileItsFilesArePlacedIsFinishedAtTheNextStart)
{
    // A photo conflict taken from the backup, whose file shares its name and not its bytes, and a
    // document only in the backup.
    set(backup, "photos", "full-photos", "caption", QString("backup caption"));
    BackupCollection::writeFile(QDir(staging).filePath("p1.jpg"), "backup's p1");
    copyRow(backup, "documents", "full-documents", "new-doc");
    set(backup, "documents", "new-doc", "file_name", QString("new.pdf"));
    BackupCollection::writeFile(QDir(staging).filePath("new.pdf"), "new document");
    const BackupMergePlan planned = plan();

    CrashImages images(collection.file, collection.photosDir);
    InstallMoves moves = InstallMoves::standard();
    moves.rename = [&](const QString& from, const QString& to) {
        images.take();
        replaceByRename(from, to);
    };
    EXPECT_EQ(merge(planned, all(planned, MergeChoice::incoming), moves).filesNotPlaced, 0);
    const TableMap merged = collection.tables();
    auto files = BackupCollection::files();
    files[QStringLiteral("p1.jpg")] = "backup's p1";
    files[QStringLiteral("new.pdf")] = "new document";
    EXPECT_EQ(folderContents(collection.photosDir), files);
    ASSERT_EQ(images.size(), 2u) << "one kill before each file is placed";
    for (std::size_t n = 0; n < images.size(); ++n) {
        SCOPED_TRACE(n);
        const CrashImages::Started started = images.start(n, collection.key);
        EXPECT_EQ(started.tables, merged);
        EXPECT_EQ(started.files, files);
        EXPECT_FALSE(started.installLeft);
    }
}
