/*
 * Merges a changed backup into a filled collection and checks the rows, the photo files, the
 * refusals and the progress. A test edits the backup's tables or its staged files, a plan compares
 * them with the collection, and the merge applies that plan with a choice for each conflict. The
 * plan describes the collection as it was when planned, so live changes come first. One group of
 * tests brings the same backup in by a merge and by a replace, to hold both to the same rules for
 * files that cannot be placed.
 */
#include "app/services/backup/backup_merge_apply.h"

#include "app/data/schema_queries.h"
#include "app/services/backup/backup_apply.h"
#include "app/services/backup/backup_exception.h"
#include "app/util/atomic_file.h"
#include "app/util/file_system_error.h"
#include "support/backup_collection.h"
#include "support/diagnostic_log_text.h"
#include "support/crash_image.h"

#include <QFileInfo>

#include <algorithm>
#include <limits>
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
    // Starts equal to the collection, so a plan made without further changes has no conflict and
    // nothing to write. It reads collection, which therefore has to be declared before it.
    TableMap backup = collection.tables();

    BackupMergeApplyTest()
    {
        QDir().mkpath(staging);
        // All of the collection's files are staged, even the deleted photo's, which a backup made
        // by the writer would not hold.
        for (const auto& [name, content] : BackupCollection::files())
            BackupCollection::writeFile(QDir(staging).filePath(name), content);
    }

    // Sets the column of the table's row with the id.
    static void set(TableMap& tables, const QString& table, const QString& id, const QString& column, SqlValue value)
    {
        TableRows& rows = tables[table];
        const qsizetype key = rows.columns.indexOf(QStringLiteral("id"));
        for (std::vector<SqlValue>& row : rows.rows) {
            // The id has to be a text, or std::get throws, and the column has to exist, because
            // indexOf gives -1 for an unknown one. The value is moved into the row, which is right
            // as long as only one row has the id.
            if (std::get<QString>(row[std::size_t(key)]) == id)
                row[std::size_t(rows.columns.indexOf(column))] = std::move(value);
        }
    }

    // A copy of the table's row with the id under a new id.
    static void copyRow(TableMap& tables, const QString& table, const QString& id, const QString& newId)
    {
        TableRows& rows = tables[table];
        const std::size_t key = std::size_t(rows.columns.indexOf(QStringLiteral("id")));
        // Walks over a copy of the rows, since adding to the vector being walked could move its
        // rows and leave the loop with a dead iterator.
        for (const std::vector<SqlValue>& row : std::vector(rows.rows)) {
            if (std::get<QString>(row[key]) == id) {
                rows.rows.push_back(row);
                // Only the id is new. The copy keeps everything else, such as the stored file
                // name, until a test sets it.
                rows.rows.back()[key] = newId;
            }
        }
    }

    // Takes a new snapshot at each call, so the plan reflects what the collection holds at that
    // moment.
    BackupMergePlan plan() { return planBackupMerge(backup, collection.snapshot().tables); }

    // Copies the plan into the shared pointer that applyBackupMerge takes, so the caller's plan
    // can be used for a second merge. The empty argument before the moves leaves out the progress
    // reports.
    MergeOutcome merge(const BackupMergePlan& plan, const MergeChoices& choices,
                       InstallMoves moves = InstallMoves::standard())
    {
        return await(applyBackupMerge(choices, collection.database, collection.photosDir,
                                      std::make_shared<const BackupMergePlan>(plan), staging, {}, std::move(moves)));
    }

    // Gives every conflict the same choice. Records that only the backup holds are not conflicts,
    // so they get no entry and are added whichever side is chosen.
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
    // One file is missing and one is empty. Both have to come back from the staging folder
    // although the plan has no row to write.
    QFile::remove(photo(QStringLiteral("p1.jpg")));
    BackupCollection::writeFile(photo(QStringLiteral("d1.pdf")), "");
    const TableMap before = collection.tables();
    const BackupMergePlan same = plan();
    EXPECT_TRUE(same.conflicts.empty());
    EXPECT_TRUE(same.writes.empty());

    EXPECT_TRUE(merge(same, {}).unplaced.empty());
    EXPECT_EQ(collection.tables(), before);
    // gone.jpg is still expected here: a merge leaves the deleted photo's file where it is, while
    // a replace clears it.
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
             // Only a part that leads upwards is refused. A plain folder part is accepted, and the
             // next test merges sub/new.jpg and finds it stored as new.jpg.
             copyRow(t, "photos", "full-photos", "new-photo");
             set(t, "photos", "new-photo", "file_name", QString("../evil.jpg"));
         },
         MergeChoice::local, true, unsafe},
        {"a deleted backup-only document with a parent part",
         [](TableMap& t) {
             // The file of a deleted row is never brought in, yet its name is checked all the
             // same, because the row itself would be added.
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
        // Starts again from the live tables, so the change of one case does not reach the next.
        backup = collection.tables();
        c.change(backup);
        // Missing in every case, which makes it the sign of whether files were touched: a refused
        // merge leaves it missing, and one that goes ahead brings it back.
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
        // This holds for the case that goes ahead too, since keeping this device's record writes
        // no row.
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
    // The stored name will have a folder part, while the file is staged under its bare name. The
    // merge has to find it there and to store the bare name in the row.
    copyRow(backup, "photos", "full-photos", "new-photo");
    set(backup, "photos", "new-photo", "file_name", QString("sub/new.jpg"));
    BackupCollection::writeFile(QDir(staging).filePath("new.jpg"), "new picture");
    // A deleted photo that only the backup knows: its row has to be added, while its staged file
    // stays out of the photos folder.
    copyRow(backup, "photos", "full-photos", "dead-new");
    set(backup, "photos", "dead-new", "file_name", QString("deadnew.jpg"));
    set(backup, "photos", "dead-new", "deleted", qint64(1));
    BackupCollection::writeFile(QDir(staging).filePath("deadnew.jpg"), "deleted picture");
    // A document whose file the backup does not hold. The row is added all the same, and the
    // missing file is neither an error nor reported as unplaced.
    copyRow(backup, "documents", "full-documents", "no-file");
    set(backup, "documents", "no-file", "file_name", QString("absent.pdf"));
    set(backup, "photos", "full-photos", "caption", QString("backup caption"));
    BackupCollection::writeFile(QDir(staging).filePath("p1.jpg"), "backup's p1");
    set(backup, "trusts", "full-trusts", "name", QString("Backup trust"));

    const BackupMergePlan planned = plan();
    // The changed caption and the changed trust name make the two conflicts. The four copied rows
    // are unknown here, so they are additions.
    ASSERT_EQ(planned.conflicts.size(), 2u);
    MergeChoices choices;
    // The photo is taken from the backup and the trust is kept, so one merge shows both sides of a
    // choice at work.
    for (const BackupConflict& conflict : planned.conflicts)
        choices.insert(mergeChoiceKey(conflict),
                       conflict.table == "photos" ? MergeChoice::incoming : MergeChoice::local);
    EXPECT_TRUE(merge(planned, choices).unplaced.empty());

    // Planning the same backup once more shows what the merge did: what was taken now agrees, and
    // what remains is what was kept or stored differently.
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
    // Taking the photo's row takes its file along, even though a file of the same name with other
    // bytes was already in the folder.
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
                           // Only a move onto a final name fails. A move to an incoming name goes
                           // through, so the count below holds the tries of the last step alone.
                           if (!to.endsWith(".incoming")) {
                               ++failedRenames;
                               throw FileSystemError("locked");
                           }
                           QFile::rename(from, to);
                       },
                       [&](int ms) { waits.push_back(ms); }};
    EXPECT_TRUE(merge(plan(), {}, moves).unplaced.empty());
    // p1.jpg is the only file to bring back, so the three failures are all the tries of one file
    // before the copy.
    EXPECT_EQ(failedRenames, 3);
    EXPECT_EQ(waits, std::vector<int>({50, 100}));
    EXPECT_EQ(folderContents(collection.photosDir), BackupCollection::files());
}

namespace {

enum class Restore { merge, replace };

// The same backup brought in by a merge that takes every record of the backup, or by a replace.
class BackupRestoreTest : public BackupMergeApplyTest, public ::testing::WithParamInterface<Restore> {
protected:
    // A photo only in the backup whose file cannot be placed: a folder stands in its place.
    void addBlockedPhoto()
    {
        copyRow(backup, "photos", "full-photos", "new-photo");
        set(backup, "photos", "new-photo", "file_name", QString("blocked.jpg"));
        BackupCollection::writeFile(QDir(staging).filePath("blocked.jpg"), "blocked picture");
        QDir(collection.photosDir).mkdir(QStringLiteral("blocked.jpg"));
    }

    // Brings the backup in; gives what the user is told when files could not be put in place.
    QString restore() { return GetParam() == Restore::merge ? mergeAll() : replace(); }

    // A merge with unplaced files returns normally and lists them, while a replace throws. Both
    // are turned into one text here so that a test can compare them alike; an empty text means
    // that every file is in place.
    QString mergeAll()
    {
        const BackupMergePlan planned = plan();
        const MergeOutcome outcome = merge(planned, all(planned, MergeChoice::incoming));
        return outcome.unplaced.empty() ? QString() : "The merge was saved, but " + unplacedFilesSentence(outcome.unplaced);
    }

    // Gives the sentence of a replace that was refused as well as of one that was saved with a
    // file left waiting. Only the wording tells the two apart.
    QString replace()
    {
        try {
            // The backup is put together from the changed tables and the staging folder, so no
            // backup file has to be written or opened.
            await(applyBackup(collection.database, OpenedBackup{std::nullopt, backup, staging}, collection.photosDir));
        } catch (const BackupException& error) {
            return error.sentence();
        }
        return {};
    }

    QString saved() const
    {
        return GetParam() == Restore::merge ? "The merge was saved, but " : "The collection was replaced, but ";
    }

    // The table file_install marks files that still wait for their place. It has to be there while
    // one waits and gone once none does.
    bool markerLeft()
    {
        return runOn(collection.db, [](data::Connection& connection) {
            return data::tableExists(connection, QStringLiteral("file_install"));
        });
    }

    const QString blockedWhy = "\u201Cblocked.jpg\u201D could not be put in place: a folder of that name is in its place.";
};

} // namespace

TEST_P(BackupRestoreTest, aFileThatCannotBePlacedAfterTheCommitKeepsTheRowsAndItsIncomingFile)
{
    addBlockedPhoto();
    EXPECT_EQ(restore(), saved() + blockedWhy);
    // The rows are committed before the files are moved into place, so a blocked file cannot take
    // its row back with it.
    EXPECT_EQ(collection.tables()["photos"].rows.size(), backup["photos"].rows.size()) << "the rows are saved";
    EXPECT_EQ(BackupCollection::readFile(photo(QStringLiteral(".blocked.jpg.incoming"))), "blocked picture");
    EXPECT_TRUE(markerLeft()) << "a later start tries it again";
}

// A file that cannot be placed never blocks what comes after, and its waiting copy is not lost: a
// later merge or repair goes ahead and says why it still waits; a replace refused before its
// commit leaves it waiting; a backup holds it meanwhile; a replace whose backup does not name it
// supersedes it.
TEST_P(BackupRestoreTest, aFileThatCannotBePlacedNeverBlocksALaterRestore)
{
    // The steps below build on each other: each one starts with the file still waiting from the
    // one before, and the last one clears it.
    addBlockedPhoto();
    ASSERT_EQ(restore(), saved() + blockedWhy);
    const QString waiting = photo(QStringLiteral(".blocked.jpg.incoming"));
    const auto stillWaits = [&] {
        EXPECT_EQ(BackupCollection::readFile(waiting), "blocked picture");
        EXPECT_TRUE(markerLeft());
    };
    // The replace consumed the staging folder; the later ones open the backup again.
    const auto stageAgain = [&] {
        QDir().mkpath(staging);
        for (const auto& [name, content] : BackupCollection::files())
            BackupCollection::writeFile(QDir(staging).filePath(name), content);
        BackupCollection::writeFile(QDir(staging).filePath("blocked.jpg"), "blocked picture");
    };

    stageAgain();
    // Called directly and not through restore, so a later merge is tried both after a merge and
    // after a replace.
    EXPECT_EQ(mergeAll(), "The merge was saved, but " + blockedWhy);
    stillWaits();

    const PhotoRepairResult repaired =
        await(repairPhotosFromBackup(collection.database, OpenedBackup{std::nullopt, backup, staging}, collection.photosDir));
    // The blocked file is the only one not in place, so nothing can be restored, and the reason is
    // given in its stead.
    EXPECT_EQ(repaired.restored, 0);
    EXPECT_EQ(unplacedFilesSentence(repaired.unplaced), blockedWhy);
    stillWaits();

    const TableMap rows = collection.tables();
    // A 7 in the deleted column is refused by the table's constraint, so this replace fails before
    // its commit. It reads the member backup, so the refused tables are swapped in for the one
    // call and out again.
    TableMap refused = backup;
    set(refused, "trusts", "full-trusts", "deleted", qint64(7));
    std::swap(backup, refused);
    EXPECT_EQ(replace(), "This backup holds records this version of the app cannot take in. Your existing data was "
                         "not changed.");
    std::swap(backup, refused);
    EXPECT_EQ(collection.tables(), rows);
    stillWaits();

    const BackupSnapshot snapshot = collection.snapshot();
    // The snapshot pairs the stored name with the path to read it from. A folder stands at the
    // usual path, so that path has to lead to the waiting copy.
    const auto held = std::find_if(snapshot.files.begin(), snapshot.files.end(),
                                   [](const auto& file) { return file.first == "blocked.jpg"; });
    ASSERT_NE(held, snapshot.files.end()) << "a backup or safety copy taken now holds the waiting file";
    EXPECT_EQ(BackupCollection::readFile(held->second), "blocked picture");

    // Starts from the live rows and leaves out the blocked photo, so this backup has no row that
    // names blocked.jpg and the waiting file has lost its purpose.
    backup = collection.tables();
    backup["photos"].rows.erase(std::remove_if(backup["photos"].rows.begin(), backup["photos"].rows.end(),
                                               [&](const std::vector<SqlValue>& row) {
                                                   return row[std::size_t(backup["photos"].columns.indexOf("id"))] ==
                                                          SqlValue(QString("new-photo"));
                                               }),
                                backup["photos"].rows.end());
    EXPECT_EQ(replace(), QString()) << "the replace supersedes the waiting file";
    EXPECT_FALSE(QFileInfo::exists(waiting));
    EXPECT_FALSE(markerLeft());
}

INSTANTIATE_TEST_SUITE_P(MergeAndReplace, BackupRestoreTest, ::testing::Values(Restore::merge, Restore::replace),
                         [](const ::testing::TestParamInfo<Restore>& info) {
                             return info.param == Restore::merge ? std::string("merge") : std::string("replace");
                         });

TEST_F(BackupMergeApplyTest, aFailingInsertRollsBackAndRemovesStagedFiles)
{
    copyRow(backup, "photos", "full-photos", "new-photo");
    set(backup, "photos", "new-photo", "file_name", QString("new.jpg"));
    BackupCollection::writeFile(QDir(staging).filePath("new.jpg"), "new picture");
    // The unknown column comes to light at the insert and not in the checks before it. By then the
    // new photo's file may be staged in the photos folder, and comparing the folder shows that no
    // incoming copy is left.
    backup["photos"].columns.append(QStringLiteral("no_such_column"));
    for (std::vector<SqlValue>& row : backup["photos"].rows)
        row.emplace_back(QString("x"));
    const TableMap before = collection.tables();
    const auto filesBefore = folderContents(collection.photosDir);
    try {
        const BackupMergePlan planned = plan();
        // Every conflict gets a choice, so the merge is not refused for want of one and gets as
        // far as the insert.
        merge(planned, all(planned, MergeChoice::local));
        FAIL() << "merged";
    } catch (const BackupException& error) {
        EXPECT_EQ(error.sentence(), "The merge was not saved. This collection was not changed.");
    }
    EXPECT_TRUE(diagnosticLogText().contains(QStringLiteral("no_such_column"))) << "the cause is recorded";
    EXPECT_EQ(collection.tables(), before);
    EXPECT_EQ(folderContents(collection.photosDir), filesBefore);
}

// What a merge writes, the program must be able to read back as the backup holds it: a record it
// could not read, or would read as another value, is refused like one SQLite refuses, and nothing
// changes.
TEST_F(BackupMergeApplyTest, aRecordTheProgramCouldNotReadBackIsRefused)
{
    struct Case {
        const char* what;
        const char* table;
        const char* column;
        SqlValue value;
        const char* cause; // in the diagnostic log
    };
    const Case cases[] = {
        {"a date held as bytes", "firearms", "created_at", QByteArray("\x01\x02", 2),
         "Firearm.createdAt holds a date that cannot be read."},
        {"a text in a money column", "firearms", "purchase_price_cents", QString("$12"),
         "Firearm.purchasePriceCents holds a text that is not a whole number."},
        {"a real beyond the whole numbers in a money column", "firearms", "purchase_price_cents", 1e308,
         "Firearm.purchasePriceCents holds a number beyond the whole numbers."},
        {"an infinity in a money column", "firearms", "purchase_price_cents", std::numeric_limits<double>::infinity(),
         "Firearm.purchasePriceCents holds a number that is not finite."},
        {"a fraction in a whole-number column", "ammo_lots", "quantity", 1.5,
         "AmmoLot.quantity holds a number that is not a whole number."},
        {"a fraction written as a text in a whole-number column", "ammo_lots", "quantity", QString("0.5"),
         "AmmoLot.quantity holds a number that is not a whole number."},
        {"a NaN in a text column", "firearms", "notes", std::numeric_limits<double>::quiet_NaN(),
         "Firearm.notes holds a number that is not finite."},
        {"a photo's file name held as bytes", "photos", "file_name", QByteArray("new.jpg"),
         "Photo.fileName holds a file name that is not a text."},
    };
    // Staged for the last case: if a name held as bytes were taken for a text, this file would be
    // found and would turn up in the photos folder.
    BackupCollection::writeFile(QDir(staging).filePath("new.jpg"), "new picture");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        backup = collection.tables();
        const QString table = QString::fromUtf8(c.table);
        // The fixture's rows have ids made of full- and the table's name, such as full-ammo_lots,
        // so one line serves every table. The copy is known only to the backup and makes no
        // conflict, which is why the merge below needs no choices.
        copyRow(backup, table, "full-" + table, "from-backup");
        set(backup, table, "from-backup", c.column, c.value);
        // The collection itself is never given the bad value, so these two have to match exactly
        // after the refusal, staged files included.
        const TableMap before = collection.tables();
        const auto filesBefore = folderContents(collection.photosDir);
        try {
            merge(plan(), {});
            ADD_FAILURE() << "merged";
        } catch (const BackupException& error) {
            EXPECT_EQ(error.sentence(), "The merge was not saved. This collection was not changed.");
        }
        EXPECT_TRUE(diagnosticLogText().contains(QString::fromUtf8(c.cause))) << "the cause is recorded";
        EXPECT_EQ(collection.tables(), before);
        EXPECT_EQ(folderContents(collection.photosDir), filesBefore);
    }
}

// A backup's record that differs from the collection's by a value no read could give back (an
// infinite count) is compared and shown like any other; taking it is refused as above, keeping
// this device's record merges.
TEST_F(BackupMergeApplyTest, aConflictOverAValueThatCannotBeReadBackIsComparedAndRefusedWhenTaken)
{
    // Both signs are tried, since a check against an upper limit alone would let the negative one
    // pass.
    for (const double infinite : {std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity()}) {
        SCOPED_TRACE(infinite);
        backup = collection.tables();
        set(backup, "ammo_lots", "full-ammo_lots", "quantity", infinite);
        const BackupMergePlan planned = plan();
        // The count is the only value that was changed, so it has to come out as one ordinary
        // conflict.
        ASSERT_EQ(planned.conflicts.size(), 1u);
        EXPECT_EQ(planned.conflicts[0].table, "ammo_lots");
        const TableMap before = collection.tables();
        const auto filesBefore = folderContents(collection.photosDir);
        try {
            merge(planned, all(planned, MergeChoice::incoming));
            ADD_FAILURE() << "merged";
        } catch (const BackupException& error) {
            EXPECT_EQ(error.sentence(), "The merge was not saved. This collection was not changed.");
        }
        EXPECT_TRUE(diagnosticLogText().contains(QStringLiteral("AmmoLot.quantity holds a number that is not finite.")));
        EXPECT_EQ(collection.tables(), before);
        EXPECT_EQ(folderContents(collection.photosDir), filesBefore);

        // The same plan is used a second time. That is allowed because the refused merge left the
        // collection as it was when the plan was made.
        EXPECT_TRUE(merge(planned, all(planned, MergeChoice::local)).unplaced.empty());
        EXPECT_EQ(collection.tables(), before);
    }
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
        // An image taken just before a rename stands for a program killed at that point: the rows
        // are committed and this file still waits.
        images.take();
        replaceByRename(from, to);
    };
    EXPECT_TRUE(merge(planned, all(planned, MergeChoice::incoming), moves).unplaced.empty());
    const TableMap merged = collection.tables();
    auto files = BackupCollection::files();
    files[QStringLiteral("p1.jpg")] = "backup's p1";
    files[QStringLiteral("new.pdf")] = "new document";
    EXPECT_EQ(folderContents(collection.photosDir), files);
    // One rename for p1.jpg and one for new.pdf. In the first image neither has its new bytes in
    // place, in the second one of them has.
    ASSERT_EQ(images.size(), 2u) << "one kill before each file is placed";
    for (std::size_t n = 0; n < images.size(); ++n) {
        SCOPED_TRACE(n);
        const CrashImages::Started started = images.start(n, collection.key);
        // Whichever file was still outstanding, starting from the image has to end with the same
        // rows and files as the merge that was not interrupted, and with no mark of an unfinished
        // install.
        EXPECT_EQ(started.tables, merged);
        EXPECT_EQ(started.files, files);
        EXPECT_FALSE(started.installLeft);
    }
}

// The merge counts its steps as it goes: each file staged, then each row written, from none to
// all of them.
TEST_F(BackupMergeApplyTest, reportsTheFilesStagedAndRowsWrittenFromNoneToAll)
{
    copyRow(backup, "photos", "full-photos", "new-photo");
    set(backup, "photos", "new-photo", "file_name", QString("p1.jpg"));
    copyRow(backup, "firearms", "full-firearms", "new-firearm");
    set(backup, "trusts", "full-trusts", "name", QString("Renamed in the backup"));
    QFile::remove(photo(QStringLiteral("d1.pdf")));
    const BackupMergePlan planned = plan();
    // The writes are the records that only the backup has, here the photo and the firearm. The
    // renamed trust is a conflict and becomes the third row only because the backup's side is
    // taken.
    ASSERT_EQ(planned.writes.size(), 2u);
    ASSERT_EQ(planned.conflicts.size(), 1u);
    std::vector<JobProgress> reports;
    // Called without the merge helper, which passes no function for the progress.
    await(applyBackupMerge(all(planned, MergeChoice::incoming), collection.database, collection.photosDir,
                           std::make_shared<const BackupMergePlan>(planned), staging,
                           [&reports](const JobProgress& progress) { reports.push_back(progress); }));
    // Two files (the new photo's and the collection's missing document) and three rows.
    ASSERT_FALSE(reports.empty());
    // The total of 5 has to stand in the first report already, so the files to stage are counted
    // before the first of them is copied.
    EXPECT_EQ(reports.front(), (JobProgress{0, 5}));
    EXPECT_EQ(reports.back(), (JobProgress{5, 5}));
    EXPECT_TRUE(std::is_sorted(reports.begin(), reports.end(),
                               [](const JobProgress& a, const JobProgress& b) { return a.done < b.done; }));
}
