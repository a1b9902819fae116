/*
 * Replaces a filled collection by a backup, or repairs its files from one, and compares the tables
 * and the photos folder before and after. A test writes a backup of the live collection and opens
 * it, which gives the rows in memory and the files in a staging folder. It then changes the rows,
 * the staged files or the live side, each on its own, and applies the result. A finished replace
 * consumes the staging folder, while a refused one and a repair leave it.
 */
#include "app/services/backup/backup_apply.h"

#include "app/services/backup/backup_exception.h"
#include "app/services/backup/backup_merge_apply.h"
#include "app/services/backup/backup_reader.h"
#include "app/services/backup/backup_writer.h"
#include "support/backup_collection.h"
#include "support/diagnostic_log_text.h"

#include <QFileInfo>
#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <vector>

using namespace services;

namespace {

// Holds the live collection and the paths of one backup file and its staging folder. Both paths
// are built from work, so work has to stay declared before them: members are initialised in the
// order of their declaration.
class BackupApplyTest : public ::testing::Test {
protected:
    BackupCollection collection;
    QTemporaryDir work;
    QString file = work.filePath(QStringLiteral("b.oxbackup"));
    QString staging = work.filePath(QStringLiteral("staging"));

    // Goes through the real writer and reader, so the tables and staged files are what a saved
    // backup gives. It may be called again while the file and staging folder of an earlier call
    // still exist, as the loop over refused backups does.
    OpenedBackup backupOfCollection()
    {
        await(writeBackup(collection.snapshot(), backupPassword, file, std::nullopt));
        return await(openBackup(file, backupPassword, staging));
    }

    // Takes the backup by value and moves that copy on, so a test that passes its own variable can
    // go on using it afterwards.
    void apply(OpenedBackup opened) { await(applyBackup(collection.database, std::move(opened), collection.photosDir)); }

    // Gives the first column of each result row as text. NULL comes back as the word NULL, which
    // keeps it apart from an empty text but not from a stored text of that spelling.
    QStringList column(const QString& sql)
    {
        return runOn(collection.db, [sql](data::Connection& connection) {
            QStringList values;
            data::Statement select = connection.prepare(sql);
            while (select.step())
                values.append(select.isNull(0) ? QStringLiteral("NULL") : select.text(0));
            return values;
        });
    }
};

} // namespace

TEST_F(BackupApplyTest, replacesTablesAndFilesWithTheBackupAndConsumesTheStaging)
{
    // Legacy optics rows would be converted; without them the collection comes back as it was.
    collection.exec(QStringLiteral("DELETE FROM optics"));
    const TableMap before = collection.tables();
    OpenedBackup opened = backupOfCollection();
    // One table loses its rows, one has a row changed and one gains a row. A replace that only
    // inserted the backup's rows, without clearing what is there, would fail on the changed and
    // the added one.
    collection.exec(QStringLiteral("DELETE FROM firearms; UPDATE trusts SET name = 'changed'; "
                                   "INSERT INTO app_settings (key, value, updated_at) VALUES ('extra', 'x', 0)"));
    BackupCollection::writeFile(QDir(collection.photosDir).filePath(QStringLiteral("p1.jpg")), "changed here");
    BackupCollection::writeFile(QDir(collection.photosDir).filePath(QStringLiteral("stray.jpg")), "not in backup");
    // The folder has to outlast the replace, which clears stray files but not subfolders.
    QDir(collection.photosDir).mkdir(QStringLiteral("sub"));

    apply(opened);
    EXPECT_EQ(collection.tables(), before);
    auto expected = BackupCollection::files();
    // The deleted photo's file was in the folder before, but a backup does not carry it, so it is
    // gone after the replace.
    expected.erase(QStringLiteral("gone.jpg"));
    EXPECT_EQ(folderContents(collection.photosDir), expected);
    EXPECT_TRUE(QFileInfo(QDir(collection.photosDir).filePath(QStringLiteral("sub"))).isDir());
    EXPECT_FALSE(QFileInfo::exists(staging));
}

TEST_F(BackupApplyTest, withoutItsStagingFolderNothingChanges)
{
    OpenedBackup opened = backupOfCollection();
    // The rows are already in memory at this point, so the missing folder alone has to stop the
    // replace. The firearms deleted next are still in the backup, which makes a replace that wrote
    // rows before looking for the folder show up as rows coming back.
    QDir(staging).removeRecursively();
    collection.exec(QStringLiteral("DELETE FROM firearms"));
    const TableMap before = collection.tables();
    const auto filesBefore = folderContents(collection.photosDir);
    try {
        apply(opened);
        FAIL() << "applied";
    } catch (const BackupException& error) {
        EXPECT_EQ(error.sentence(), "The backup's files are no longer here. Open the backup again.");
    }
    EXPECT_EQ(collection.tables(), before);
    EXPECT_EQ(folderContents(collection.photosDir), filesBefore);
}

TEST_F(BackupApplyTest, aBackupWhoseRowsCannotBeTakenChangesNoRowAndNoByteOfThePhotosFolder)
{
    struct Case {
        const char* what;
        // Edits the tables after the backup was opened, so no damaged backup file has to be made
        // for a case.
        std::function<void(TableMap&)> change;
        const char* cause; // in the diagnostic log
    };
    const Case cases[] = {
        {"a column this program lacks",
         [](TableMap& tables) {
             // The first row gets a value for the new column, so it stays as wide as the column
             // list and the refusal comes from the unknown name.
             TableRows& trusts = tables[QStringLiteral("trusts")];
             trusts.columns.append(QStringLiteral("no_such_column"));
             trusts.rows.front().emplace_back(qint64(1));
         },
         "no_such_column"},
        {"a value a CHECK constraint refuses",
         [](TableMap& tables) {
             TableRows& trusts = tables[QStringLiteral("trusts")];
             // 7 can be read back as a whole number without trouble, so here it is the table's own
             // constraint that has to refuse the row.
             trusts.rows.front()[std::size_t(trusts.columns.indexOf(QStringLiteral("deleted")))] = qint64(7);
         },
         "CHECK constraint failed"},
        // SQLite stores these as given; the program could not read them back.
        {"a date held as bytes",
         [](TableMap& tables) {
             TableRows& firearms = tables[QStringLiteral("firearms")];
             firearms.rows.front()[std::size_t(firearms.columns.indexOf(QStringLiteral("created_at")))] =
                 QByteArray("\x01\x02", 2);
         },
         "Firearm.createdAt holds a date that cannot be read."},
        {"a text in a money column",
         [](TableMap& tables) {
             TableRows& firearms = tables[QStringLiteral("firearms")];
             firearms.rows.front()[std::size_t(firearms.columns.indexOf(QStringLiteral("purchase_price_cents")))] =
                 QStringLiteral("$12");
         },
         "Firearm.purchasePriceCents holds a text that is not a whole number."},
        {"a date that is no date, in a table no item shows",
         [](TableMap& tables) {
             // The check of what can be read back has to cover this table as well, or the bad date
             // would only be met after the old data was replaced.
             TableRows& changes = tables[QStringLiteral("ammo_changes")];
             changes.rows.front()[std::size_t(changes.columns.indexOf(QStringLiteral("changed_at")))] =
                 QStringLiteral("soon");
         },
         "AmmoChange.changedAt holds a date that cannot be read."},
        // These SQLite takes as well; read back they would be other values than the backup's.
        {"a real beyond the whole numbers in a money column",
         [](TableMap& tables) {
             TableRows& firearms = tables[QStringLiteral("firearms")];
             // 1e308 is finite but far beyond the 64-bit whole numbers, which end near 9.2e18.
             // That is why its cause differs from the one for an infinity further down.
             firearms.rows.front()[std::size_t(firearms.columns.indexOf(QStringLiteral("purchase_price_cents")))] = 1e308;
         },
         "Firearm.purchasePriceCents holds a number beyond the whole numbers."},
        {"a fraction in a whole-number column",
         [](TableMap& tables) {
             TableRows& lots = tables[QStringLiteral("ammo_lots")];
             // A plain integer read would cut 1.5 to 1 and hand back a count the backup never
             // held, so the row is refused rather than rounded.
             lots.rows.front()[std::size_t(lots.columns.indexOf(QStringLiteral("quantity")))] = 1.5;
         },
         "AmmoLot.quantity holds a number that is not a whole number."},
        {"a fraction written as a text in a whole-number column",
         [](TableMap& tables) {
             TableRows& lots = tables[QStringLiteral("ammo_lots")];
             // The same fraction problem arriving as a text: it has to end with the cause for a
             // fraction, not with the one for a text such as $12.
             lots.rows.front()[std::size_t(lots.columns.indexOf(QStringLiteral("quantity")))] = QStringLiteral("-2.25");
         },
         "AmmoLot.quantity holds a number that is not a whole number."},
        {"an infinity in a money column",
         [](TableMap& tables) {
             TableRows& firearms = tables[QStringLiteral("firearms")];
             firearms.rows.front()[std::size_t(firearms.columns.indexOf(QStringLiteral("purchase_price_cents")))] =
                 -std::numeric_limits<double>::infinity();
         },
         "Firearm.purchasePriceCents holds a number that is not finite."},
        {"a NaN in a text column",
         [](TableMap& tables) {
             TableRows& firearms = tables[QStringLiteral("firearms")];
             // SQLite stores a bound NaN as NULL, so after the insert nothing would show that the
             // backup had held a number here.
             firearms.rows.front()[std::size_t(firearms.columns.indexOf(QStringLiteral("notes")))] =
                 std::numeric_limits<double>::quiet_NaN();
         },
         "Firearm.notes holds a number that is not finite."},
        {"a photo's file name held as bytes",
         [](TableMap& tables) {
             TableRows& photos = tables[QStringLiteral("photos")];
             for (std::vector<SqlValue>& row : photos.rows) {
                 // The row is looked up by its id because the table also holds the deleted photo.
                 // The comparison is between whole SqlValue objects, so an id of another type
                 // simply does not match.
                 if (row[std::size_t(photos.columns.indexOf(QStringLiteral("id")))] == SqlValue(QStringLiteral("full-photos")))
                     row[std::size_t(photos.columns.indexOf(QStringLiteral("file_name")))] = QByteArray("p1.jpg");
             }
         },
         "Photo.fileName holds a file name that is not a text."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case starts from a newly opened backup, since the case before it changed the tables
        // of its own.
        OpenedBackup opened = backupOfCollection();
        c.change(opened.tables);
        // The backup's file shares its name with the live one and holds other bytes.
        BackupCollection::writeFile(QDir(staging).filePath(QStringLiteral("p1.jpg")), "the backup's p1");
        BackupCollection::writeFile(QDir(staging).filePath(QStringLiteral("only-in-backup.jpg")), "extra");
        // No row names this file, so a finished replace would clear it away. Finding it afterwards
        // shows that the refusal came before the folder was touched.
        BackupCollection::writeFile(QDir(collection.photosDir).filePath(QStringLiteral("stray.jpg")), "stays");
        collection.exec(QStringLiteral("UPDATE firearms SET make = 'changed since'"));
        // Taken after all the changes above, so the later comparison is with the live state just
        // before the replace and not with the backup.
        const TableMap before = collection.tables();
        const auto filesBefore = folderContents(collection.photosDir);
        try {
            apply(opened);
            ADD_FAILURE() << "applied";
        } catch (const BackupException& error) {
            EXPECT_EQ(error.sentence(), "This backup holds records this version of the app cannot take in. Your "
                                       "existing data was not changed.");
        }
        EXPECT_TRUE(diagnosticLogText().contains(QString::fromUtf8(c.cause))) << "the cause is recorded";
        EXPECT_EQ(collection.tables(), before);
        EXPECT_EQ(folderContents(collection.photosDir), filesBefore);
        // A refused backup keeps its staging folder, unlike a replace that went through.
        EXPECT_TRUE(QFileInfo::exists(staging));
    }
}

TEST_F(BackupApplyTest, onlyFilesThatARowOfTheBackupNamesAreInstalled)
{
    OpenedBackup opened = backupOfCollection();
    // Four staged files that must not arrive: a large one, one named by a mere digit, one with a
    // line break in its name, and one that only a deleted row names. The rows decide what is
    // installed, not the listing of the staging folder.
    BackupCollection::writeFile(QDir(staging).filePath(QStringLiteral("unnamed.bin")), QByteArray(2 * 1024 * 1024, 'u'));
    BackupCollection::writeFile(QDir(staging).filePath(QStringLiteral("7")), "seven");
    BackupCollection::writeFile(QDir(staging).filePath(QStringLiteral("line\nbreak.jpg")), "broken");
    BackupCollection::writeFile(QDir(staging).filePath(QStringLiteral("gone.jpg")), "named by a deleted row only");
    apply(opened);
    auto expected = BackupCollection::files();
    expected.erase(QStringLiteral("gone.jpg"));
    EXPECT_EQ(folderContents(collection.photosDir), expected);
}

TEST_F(BackupApplyTest, absentTablesAndLegacyRowsAreHandledAsOlderBackupsNeed)
{
    OpenedBackup opened = backupOfCollection();
    TableMap& tables = opened.tables;
    tables.remove(QStringLiteral("app_settings")); // the device keeps its settings
    tables.remove(QStringLiteral("trusts"));       // no trusts afterwards
    // An optic whose id clashes with an accessory, with a photo; a second without make or model.
    TableRows optics = tables.value(QStringLiteral("optics"));
    // Copied before the first row is changed, so the second optic differs from the original only
    // in its id, make and model.
    std::vector<SqlValue> second = optics.rows.front();
    second[std::size_t(optics.columns.indexOf(QStringLiteral("id")))] = QStringLiteral("o2");
    // A make of blanks has to count as none. With an empty model too, nothing is left to build a
    // name from, and the accessory is expected to be called Optic.
    second[std::size_t(optics.columns.indexOf(QStringLiteral("make")))] = QStringLiteral("  ");
    second[std::size_t(optics.columns.indexOf(QStringLiteral("model")))] = QString();
    // An accessory of this id exists already, so the converted optic is expected under
    // optic-full-accessories. The photo changed below points at the optic by its old id and has to
    // follow it to the new one.
    optics.rows.front()[std::size_t(optics.columns.indexOf(QStringLiteral("id")))] = QStringLiteral("full-accessories");
    optics.rows.push_back(second);
    tables[QStringLiteral("optics")] = optics;
    TableRows& photos = tables[QStringLiteral("photos")];
    photos.rows.front()[std::size_t(photos.columns.indexOf(QStringLiteral("item_type")))] = QStringLiteral("optic");
    photos.rows.front()[std::size_t(photos.columns.indexOf(QStringLiteral("item_id")))] = QStringLiteral("full-accessories");
    TableRows& firearms = tables[QStringLiteral("firearms")];
    // This type, blanks included, is expected to arrive as Other.
    firearms.rows.front()[std::size_t(firearms.columns.indexOf(QStringLiteral("firearm_type")))] = QStringLiteral(" AOW ");
    // One more live lot without history, one deleted lot without history.
    TableRows& lots = tables[QStringLiteral("ammo_lots")];
    for (const char* id : {"lot-live", "lot-dead"}) {
        std::vector<SqlValue> lot = lots.rows.front();
        lot[std::size_t(lots.columns.indexOf(QStringLiteral("id")))] = QString::fromLatin1(id);
        // The comparison goes through QByteArray because two plain character pointers would be
        // compared by address. It gives 0 for lot-live and 1 for lot-dead.
        lot[std::size_t(lots.columns.indexOf(QStringLiteral("deleted")))] = qint64(QByteArray(id) == "lot-dead");
        lots.rows.push_back(lot);
    }
    // Written after the backup was taken, so this row survives only if a missing app_settings
    // table leaves the device's own alone. The trusts table is missing too, but there the live
    // rows have to go.
    collection.exec(QStringLiteral("INSERT INTO app_settings (key, value, updated_at) VALUES ('device', 'kept', 0)"));

    apply(opened);
    EXPECT_TRUE(column(QStringLiteral("SELECT value FROM app_settings WHERE key = 'device'")).contains("kept"));
    EXPECT_TRUE(column(QStringLiteral("SELECT id FROM trusts")).isEmpty());
    EXPECT_TRUE(column(QStringLiteral("SELECT id FROM optics")).isEmpty());
    const auto textAt = [&](const char* name) {
        return std::get<QString>(optics.rows.front()[std::size_t(optics.columns.indexOf(QString::fromLatin1(name)))]);
    };
    // Make and model are trimmed one by one and joined by a space. The outer trim matters when one
    // of them is empty: without a model, the joined text would end in a space.
    const QString opticName = (textAt("make").trimmed() + u' ' + textAt("model").trimmed()).trimmed();
    // By id, o2 comes before optic-full-accessories, because the digit 2 sorts before the letter
    // p.
    EXPECT_EQ(column(QStringLiteral("SELECT id || '|' || name || '|' || category FROM accessories "
                                    "WHERE category = 'Optic' ORDER BY id")),
              (QStringList{"o2|Optic|Optic", "optic-full-accessories|" + opticName + "|Optic"}));
    EXPECT_EQ(column(QStringLiteral("SELECT item_type || ':' || item_id FROM photos WHERE id = 'full-photos'")),
              QStringList{"accessory:optic-full-accessories"});
    EXPECT_EQ(column(QStringLiteral("SELECT firearm_type FROM firearms")), QStringList{"Other"});
    // Only the live lot without history gets a starting entry, and its delta equals the lot's
    // quantity. The deleted lot gets none, and neither does the original lot, which has a history.
    EXPECT_EQ(column(QStringLiteral("SELECT lot_id || ':' || delta || ':' || reason FROM ammo_changes WHERE id LIKE 'start-%'")),
              QStringList{"lot-live:" + column("SELECT quantity FROM ammo_lots WHERE id = 'lot-live'").value(0) + ":Starting count"});
}

TEST_F(BackupApplyTest, aRepairPutsBackOnlyReferencedFilesThatAreMissingOrEmptyHere)
{
    OpenedBackup opened = backupOfCollection();
    // The backup also holds the deleted photo's file, as an older backup could.
    BackupCollection::writeFile(QDir(staging).filePath(QStringLiteral("gone.jpg")), "deleted photo");
    const QString here = collection.photosDir;
    // Emptied and not removed: a file of no bytes has to count as missing, just as the removed
    // d1.pdf does.
    BackupCollection::writeFile(QDir(here).filePath(QStringLiteral("p1.jpg")), QByteArray());
    QFile::remove(QDir(here).filePath(QStringLiteral("d1.pdf")));
    QFile::remove(QDir(here).filePath(QStringLiteral("gone.jpg")));
    // The file is present and not empty, so a repair has to leave it alone although the backup
    // holds other bytes under that name.
    BackupCollection::writeFile(QDir(here).filePath(QStringLiteral("tile-1.png")), "newer tile");
    // A photo whose file is missing here and in the backup.
    runOn(collection.db, [&](data::Connection& connection) {
        data::insertRow(connection, fullRow(collection.db.photos(), QStringLiteral("lost")));
    });
    // Runs after the backup was opened, so the row is known to the collection only, and the backup
    // has no file for it.
    collection.exec(QStringLiteral("UPDATE photos SET file_name = 'lost.jpg', deleted = 0 WHERE id = 'lost'"));
    const TableMap before = collection.tables();

    // p1.jpg is empty and d1.pdf is gone, which makes 2. lost.jpg is missing as well, but the
    // backup cannot supply it, and gone.jpg belongs to a deleted row, so neither is counted.
    EXPECT_EQ(await(countMissingAttachmentsInBackup(collection.database, opened, here)), 2);
    EXPECT_EQ(await(repairPhotosFromBackup(collection.database, opened, here)).restored, 2);
    EXPECT_EQ(BackupCollection::readFile(QDir(here).filePath(QStringLiteral("p1.jpg"))), BackupCollection::files()["p1.jpg"]);
    EXPECT_EQ(BackupCollection::readFile(QDir(here).filePath(QStringLiteral("d1.pdf"))), BackupCollection::files()["d1.pdf"]);
    EXPECT_FALSE(QFileInfo::exists(QDir(here).filePath(QStringLiteral("gone.jpg"))));
    EXPECT_FALSE(QFileInfo::exists(QDir(here).filePath(QStringLiteral("lost.jpg"))));
    EXPECT_EQ(BackupCollection::readFile(QDir(here).filePath(QStringLiteral("tile-1.png"))), "newer tile");
    EXPECT_EQ(collection.tables(), before);
    EXPECT_TRUE(QFileInfo::exists(staging));

    EXPECT_EQ(await(repairPhotosFromBackup(collection.database, opened, here)).restored, 0);
    // lost.jpg is still missing here, so the count has a file to look for. Without the staging
    // folder the answer has to be 0 and not an error.
    QDir(staging).removeRecursively();
    EXPECT_EQ(await(countMissingAttachmentsInBackup(collection.database, opened, here)), 0);
}

// A name the file system takes, but not with what an install adds to it, is left out of the
// backup's files like an unsafe one; the rest of the backup comes in every way.
TEST_F(BackupApplyTest, aBackupHoldingAStoredNameTooLongToInstallRepairsMergesAndReplaces)
{
    // An incoming file is named with a dot before and .incoming after the stored name, which is 10
    // bytes more. That makes 260, past the 255 bytes most file systems allow for a name, while the
    // name itself still fits.
    const QString longName = QString(246, u'n') + QStringLiteral(".jpg"); // 250 bytes
    runOn(collection.db, [&](data::Connection& connection) {
        data::insertRow(connection, fullRow(collection.db.photos(), QStringLiteral("long")));
    });
    collection.exec(QStringLiteral("UPDATE photos SET file_name = '%1', deleted = 0 WHERE id = 'long'").arg(longName));
    const QString here = collection.photosDir;
    BackupCollection::writeFile(QDir(here).filePath(longName), "long picture");
    OpenedBackup opened = backupOfCollection();
    QFile::remove(QDir(here).filePath(longName));
    QFile::remove(QDir(here).filePath(QStringLiteral("p1.jpg")));
    const TableMap before = collection.tables();

    // Two files are missing, but only p1.jpg can be restored, since the long name is not among the
    // backup's files.
    EXPECT_EQ(await(repairPhotosFromBackup(collection.database, opened, here)).restored, 1);
    EXPECT_EQ(BackupCollection::readFile(QDir(here).filePath(QStringLiteral("p1.jpg"))), BackupCollection::files()["p1.jpg"]);

    // No row was changed since the backup was written, so the plan has no conflict and the merge
    // can do with an empty set of choices.
    const BackupMergePlan plan = planBackupMerge(opened.tables, collection.snapshot().tables);
    EXPECT_TRUE(await(applyBackupMerge({}, collection.database, here, std::make_shared<const BackupMergePlan>(plan), staging))
                    .unplaced.empty());

    apply(opened);
    // The row with the long name has to come in even though its file does not. Only the photos
    // table is compared, because the legacy optics rows of this collection are converted by a
    // replace and so change other tables.
    EXPECT_EQ(collection.tables()[QStringLiteral("photos")], before[QStringLiteral("photos")]);
    auto expected = BackupCollection::files();
    expected.erase(QStringLiteral("gone.jpg"));
    EXPECT_EQ(folderContents(here), expected);
}

// A replace counts its steps as it goes: each file staged, then each row written.
TEST_F(BackupApplyTest, reportsTheFilesStagedAndRowsWrittenFromNoneToAll)
{
    OpenedBackup opened = backupOfCollection();
    // Counted before the replace, because the opened backup is moved into it.
    qint64 rows = 0;
    for (const TableRows& table : opened.tables)
        rows += qint64(table.rows.size());
    std::vector<JobProgress> reports;
    await(applyBackup(collection.database, std::move(opened), collection.photosDir,
                      [&reports](const JobProgress& progress) { reports.push_back(progress); }));
    // The files of the live photo, the document and the home tile; the deleted photo's is not brought.
    const qint64 total = 3 + rows;
    ASSERT_FALSE(reports.empty());
    // The first report already carries the full total, so the number of steps has to be known
    // before the first one is done.
    EXPECT_EQ(reports.front(), (JobProgress{0, total}));
    EXPECT_EQ(reports.back(), (JobProgress{total, total}));
    // Comparing with less-than lets equal neighbours pass, so a repeated count is fine and only a
    // step back fails.
    EXPECT_TRUE(std::is_sorted(reports.begin(), reports.end(),
                               [](const JobProgress& a, const JobProgress& b) { return a.done < b.done; }));
}
