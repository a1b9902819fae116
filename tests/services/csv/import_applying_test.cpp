/*
 * Runs whole imports against the fixture's database and looks at what stays stored. A file given
 * as rows is mapped by its header, planned against the stored records and applied through the
 * kind's repository; the tests then read records, trusts and ammo history back. SQLite triggers
 * provoke failures and a token cancels: a failing row keeps the rows before it, while a cancel
 * keeps nothing. In several time zones, an export planned as an import has to change nothing.
 */
#include "app/data/ammo_history.h"
#include "app/data/tables/ammo_lots.h"
#include "app/file_dialogs/local_platform_file.h"
#include "app/services/csv/csv_file.h"
#include "app/services/csv/csv_export.h"
#include "app/services/csv/import_applying.h"
#include "app/services/csv/import_planning.h"
#include "app/services/trust_store.h"

#include "support/collection_fixture.h"
#include "support/time_zone_guard.h"

#include <QCoreApplication>
#include <QThread>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <atomic>

using namespace services::csv;
using data::Record;
using data::Value;

namespace {

// Holds the steps the tests share. Calling plan and apply separately lets a test change the
// database between the two, or look at the plan before it is written.
class ImportApplying : public ::testing::Test {
protected:
    data::SyncRepository repo(const models::TableItemKind& kind) { return kind.repo(fixture.db); }

    // Every record of the kind as the CSV screen hands them to the planner.
    data::RecordList existing(const models::TableItemKind& kind)
    {
        // Files carry a trust's name while items store its trustId, so the names are put into the
        // records before planning. Otherwise the planner would have no name to compare a Trust
        // cell with.
        const QMap<QString, QString> names = await(services::TrustStore(fixture.db).names());
        data::RecordList records;
        // Deleted records are handed over as well, so the planner also knows the ids they hold.
        for (const Record& record : await(repo(kind).getAllIncludingDeleted()))
            records.push_back(services::withTrustName(record, names));
        return records;
    }

    // Takes row 0 as the header and the rest as data, so the file needs at least a header row.
    ImportPlan plan(const models::TableItemKind& kind, const CsvRows& file)
    {
        const ColumnMapping mapping = autoMap(kind, file.front());
        // The plan gets the records as they are at this moment. Whatever is stored afterwards is
        // unknown to it, which the test with the late record relies on.
        return planImport(kind, file.mid(1), mapping, std::make_shared<const data::RecordList>(existing(kind)),
                          defaultFillDown(mapping), true);
    }

    // Waits for the import and returns the number of rows written. A failure inside the import
    // comes out here as an exception, which the tests with refused rows expect.
    int apply(const models::TableItemKind& kind, ImportPlan importPlan, ProgressRelay progress = {})
    {
        return await(applyImport(repo(kind), std::move(importPlan), std::move(progress)));
    }

    // The id must belong to a stored record, because the result is dereferenced directly.
    Record stored(const models::TableItemKind& kind, const QString& id) { return *await(repo(kind).getOne(id)); }

    data::RecordList all(const models::TableItemKind& kind) { return await(repo(kind).getAll()); }

    CollectionFixture fixture;
};

// Returns the first match, or null if there is none. The pointer leads into the list passed in, so
// the caller has to keep that list in a variable for as long as it uses the pointer.
const Record* findBy(const data::RecordList& records, const QString& key, const Value& value)
{
    for (const Record& record : records) {
        if (record.value(key) == value)
            return &record;
    }
    return nullptr;
}

} // namespace

TEST_F(ImportApplying, idsFromTheFileAreKeptOnlyWhenUsable)
{
    const models::TableItemKind& kind = models::firearmKind();
    const int written = apply(kind, plan(kind, {{"ID", "Make", "Model"}, {"my-id-1", "Colt", "Python"}, {"7", "S&W", "686"}}));
    EXPECT_EQ(written, 2);
    EXPECT_EQ(stored(kind, "my-id-1").value("model"), Value("Python"));
    const data::RecordList firearms = all(kind);
    const Record* other = findBy(firearms, "model", Value("686"));
    ASSERT_NE(other, nullptr);
    const QString id = other->value("id").toString();
    // "7" is not taken as an id: the row is still imported, but under a new id of 36 characters,
    // the length of a UUID written with hyphens.
    EXPECT_NE(id, "7");
    EXPECT_EQ(id.size(), 36);
}

TEST_F(ImportApplying, updateMergesOnlyTheChangedFields)
{
    const models::TableItemKind& kind = models::firearmKind();
    const QString id = await(repo(kind).save(
        Record{{"make", "Colt"}, {"model", "1911"}, {"notes", "old"}, {"purchasePriceCents", qint64(99900)}}));
    const Record before = stored(kind, id);

    // "999.00" is the stored 99900 cents, so the notes are the one real difference. Make and model
    // have no column in this file and must not be emptied.
    const ImportPlan importPlan = plan(kind, {{"ID", "Notes", "Purchase price"}, {id, "new", "999.00"}});
    ASSERT_EQ(importPlan.rows[0].action, ImportAction::update);
    EXPECT_EQ(apply(kind, importPlan), 1);

    Record after = stored(kind, id);
    EXPECT_EQ(after.value("notes"), Value("new"));
    for (const char* key : {"make", "model", "purchasePriceCents", "createdAt"})
        EXPECT_EQ(after.value(key), before.value(key)) << key;
}

// A new row is written without looking for a stored record first; one stored under the row's
// id after the plan was made is merged into as a save merges, not overwritten.
TEST_F(ImportApplying, recordStoredUnderANewRowsIdAfterPlanning_isMergedInto)
{
    const models::TableItemKind& kind = models::firearmKind();
    const ImportPlan importPlan = plan(kind, {{"ID", "Make", "Model"}, {"late-1", "Colt", "Python"}});
    // Makes sure the row was planned as new; the save below then puts a record under its id behind
    // the plan's back.
    ASSERT_EQ(importPlan.rows[0].action, ImportAction::create);
    await(repo(kind).save(Record{{"id", "late-1"}, {"make", "S&W"}, {"model", "686"}, {"notes", "kept"}}));
    const Record before = stored(kind, "late-1");

    EXPECT_EQ(apply(kind, importPlan), 1);
    const Record after = stored(kind, "late-1");
    EXPECT_EQ(after.value("make"), Value("Colt"));
    EXPECT_EQ(after.value("model"), Value("Python"));
    // The file has no Notes column, so an overwrite would have lost this text, and createdAt below
    // would have become the time of the import.
    EXPECT_EQ(after.value("notes"), Value("kept"));
    EXPECT_EQ(after.value("createdAt"), before.value("createdAt"));
    EXPECT_EQ(all(kind).size(), 1u);
}

TEST_F(ImportApplying, trustNamesInAnyCaseFindOneTrust)
{
    const models::TableItemKind& kind = models::suppressorKind();
    // The two names differ in case and in the spaces around them. They have to end up as one
    // trust, stored with the spelling of the first row.
    apply(kind, plan(kind, {{"Make", "Model", "Trust"}, {"SilencerCo", "Omega", "Smith Family Trust"},
                            {"SilencerCo", "Hybrid", " smith family TRUST "}}));
    const data::RecordList trusts = await(services::TrustStore(fixture.db).getAll());
    ASSERT_EQ(trusts.size(), 1u);
    EXPECT_EQ(trusts[0].value("name"), Value("Smith Family Trust"));
    for (const Record& item : all(kind)) {
        EXPECT_EQ(item.value("trustId"), trusts[0].value("id"));
        // The file has no such column: naming a trust is enough to register the item to it.
        EXPECT_EQ(item.value("registeredTo"), Value("Trust"));
        // The name is there for files and screens; the stored item refers to its trust by trustId
        // alone.
        EXPECT_FALSE(item.contains("trustName"));
    }
}

TEST_F(ImportApplying, newLotGetsItsStartingCount)
{
    const models::TableItemKind& kind = models::ammoKind();
    // The second lot has a blank quantity, to show that a missing number is stored as 0 and does
    // not stay empty.
    apply(kind, plan(kind, {{"Caliber", "Brand", "Quantity"}, {"9mm", "Federal", "250"}, {".22 LR", "CCI", ""}}));
    const data::RecordList lots = all(kind);
    const Record* lot = findBy(lots, "caliber", Value("9mm"));
    ASSERT_NE(lot, nullptr);
    const std::vector<data::AmmoChange> history = await(data::ammoHistory(fixture.database, lot->value("id").toString()));
    ASSERT_EQ(history.size(), 1u);
    // The count goes from nothing to 250, so the lot's first history entry has the whole quantity
    // as its change.
    EXPECT_EQ(history[0].delta(), 250);
    EXPECT_EQ(history[0].reason(), QStringLiteral("Starting count"));
    const Record* blank = findBy(lots, "caliber", Value(".22 LR"));
    ASSERT_NE(blank, nullptr);
    EXPECT_EQ(blank->value("quantity"), Value(qint64(0)));
}

TEST_F(ImportApplying, firearmFixUpsRunInTheSameImport)
{
    const models::TableItemKind& kind = models::firearmKind();
    // Two spellings of AOW, one with spaces around it, should become "Other". The crossbow should
    // leave the firearms and become a bow, and the rifle stays as it is as a comparison. Four rows
    // therefore leave three firearms and one bow.
    apply(kind, plan(kind, {{"Make", "Model", "Type"}, {"A", "1", " AOW "}, {"B", "2", "Any Other Weapon (AOW)"},
                            {"C", "3", "Crossbow"}, {"D", "4", "Rifle"}}));
    const data::RecordList firearms = all(kind);
    ASSERT_EQ(firearms.size(), 3u);
    EXPECT_EQ(findBy(firearms, "make", Value("A"))->value("firearmType"), Value("Other"));
    EXPECT_EQ(findBy(firearms, "make", Value("B"))->value("firearmType"), Value("Other"));
    EXPECT_EQ(findBy(firearms, "make", Value("D"))->value("firearmType"), Value("Rifle"));
    const data::RecordList bows = all(models::bowKind());
    ASSERT_EQ(bows.size(), 1u);
    EXPECT_EQ(bows[0].value("make"), Value("C"));
    EXPECT_EQ(bows[0].value("bowType"), Value("Crossbow"));
}

TEST_F(ImportApplying, failingRowKeepsTheRowsBeforeItAndSkipsTheFixUps)
{
    const models::TableItemKind& kind = models::firearmKind();
    // The database refuses the second row, as it would a value the table cannot take.
    runOn(fixture.db, [](data::Connection& c) {
        // SQLite shows a temporary trigger just to the connection that made it, so it is created
        // through fixture.db, which the import writes through as well.
        c.exec(QStringLiteral("CREATE TEMP TRIGGER refuse_b BEFORE INSERT ON firearms WHEN NEW.make = 'B' "
                              "BEGIN SELECT RAISE(ABORT, 'refused'); END"));
    });
    const ImportPlan importPlan = plan(kind, {{"Make", "Model", "Type"}, {"A", "1", "AOW"}, {"B", "2", ""}, {"C", "3", ""}});
    EXPECT_ANY_THROW(apply(kind, importPlan));
    const data::RecordList firearms = all(kind);
    // A was written before the refusal, B was refused, and C was not reached.
    ASSERT_EQ(firearms.size(), 1u);
    EXPECT_EQ(firearms[0].value("make"), Value("A"));
    // After a complete import this would read "Other". The fix-ups come after the rows, so the
    // failure leaves the type as the file had it.
    EXPECT_EQ(firearms[0].value("firearmType"), Value("AOW"));
}

// A trust made for a row that then fails goes with the row; the rows before it keep theirs.
TEST_F(ImportApplying, trustMadeForAFailingRow_isRolledBackWithIt)
{
    const models::TableItemKind& kind = models::suppressorKind();
    runOn(fixture.db, [](data::Connection& c) {
        c.exec(QStringLiteral("CREATE TEMP TRIGGER refuse_x BEFORE INSERT ON suppressors WHEN NEW.make = 'X' "
                              "BEGIN SELECT RAISE(ABORT, 'refused'); END"));
    });
    // The third row uses the first trust again but stands after the refused one, so it is not
    // written and the first trust ends up with a single item.
    const ImportPlan importPlan = plan(kind, {{"Make", "Model", "Trust"}, {"A", "1", "First Trust"},
                                              {"X", "2", "Second Trust"}, {"C", "3", "First Trust"}});
    EXPECT_ANY_THROW(apply(kind, importPlan));
    const data::RecordList trusts = await(services::TrustStore(fixture.db).getAll());
    // The trust of the refused row is gone too; otherwise a failed import would leave a trust that
    // no item uses.
    ASSERT_EQ(trusts.size(), 1u);
    EXPECT_EQ(trusts[0].value("name"), Value("First Trust"));
    const data::RecordList items = all(kind);
    ASSERT_EQ(items.size(), 1u);
    EXPECT_EQ(items[0].value("make"), Value("A"));
    EXPECT_EQ(items[0].value("trustId"), trusts[0].value("id"));
}

TEST_F(ImportApplying, everyRowIsStampedByTheRepositorysClock)
{
    const models::TableItemKind& kind = models::ammoKind();
    // The odd seconds and milliseconds make a stamp that was rounded, or taken from another clock,
    // stand out.
    const QDateTime pinned(QDate(2022, 3, 4), QTime(5, 6, 7, 890));
    const ImportPlan rows = plan(kind, {{"Caliber", "Brand", "Qty"}, {"9mm", "A", "10"}, {".22 LR", "B", "20"}});
    // The clock belongs to the repository, so a test pins the time there; applyImport is given no
    // time of its own.
    EXPECT_EQ(await(applyImport(kind.repo(fixture.db, [pinned] { return pinned; }), rows)), 2);
    const data::RecordList lots = all(kind);
    ASSERT_EQ(lots.size(), 2u);
    for (const Record& lot : lots) {
        EXPECT_EQ(lot.value("createdAt"), Value(pinned.toMSecsSinceEpoch()));
        EXPECT_EQ(lot.value("updatedAt"), Value(pinned.toMSecsSinceEpoch()));
    }
    // The starting counts are written along with the lots and have to carry the same moment.
    const std::vector<data::AmmoChange> history = await(data::ammoHistory(fixture.database));
    ASSERT_EQ(history.size(), 2u);
    for (const data::AmmoChange& change : history)
        EXPECT_EQ(change.changedAt().millisecondsSinceEpoch(), pinned.toMSecsSinceEpoch());
}

TEST_F(ImportApplying, cancellingRollsEverythingBack)
{
    const models::TableItemKind& kind = models::ammoKind();
    // The import reads its repository's clock once, on the database worker, as its job starts:
    // the cancel comes from there, inside the job, and nothing of it stays.
    const CancelToken cancel;
    // Atomic because the clock runs on the database worker while the test reads the count on its
    // own thread.
    std::atomic<int> asked = 0;
    const Clock stopping = [&] {
        ++asked;
        cancel.request();
        return QDateTime(QDate(2026, 3, 5), QTime(9, 30));
    };
    const ImportPlan rows =
        plan(kind, {{"Caliber", "Brand", "Qty"}, {"9mm", "A", "1"}, {"9mm", "B", "2"}, {"9mm", "C", "3"}});
    EXPECT_THROW(await(applyImport(kind.repo(fixture.db, stopping), rows, {}, cancel)), Cancelled);
    // Confirms that the cancel did come from the clock, and so from inside the running job.
    EXPECT_GE(asked, 1);
    EXPECT_TRUE(all(kind).empty());
    // The history has to go with the lots, or entries would remain for lots that do not exist.
    EXPECT_TRUE(await(data::ammoHistory(fixture.database)).empty());
}

// A Cancel heard at the first progress step of a file of a few thousand rows stops the import
// between rows: fewer rows are made than the file holds, and none of them stays.
TEST_F(ImportApplying, aCancelAtTheFirstProgressStepStopsBetweenRowsAndKeepsNothing)
{
    const models::TableItemKind& kind = models::ammoKind();
    // Many batches of rows: the UI thread hears the first step and cancels long before the last
    // batch is written.
    constexpr int kRows = 12000;
    CsvRows file{{"Caliber", "Brand", "Qty"}};
    for (int i = 0; i < kRows; ++i)
        file.append({QStringLiteral("9mm"), QStringLiteral("Brand %1").arg(i), QString::number(i + 1)});
    const ImportPlan rows = plan(kind, file);
    // If the planner skipped rows, the final comparison with kRows would no longer prove that the
    // import stopped early.
    ASSERT_EQ(rows.toWrite(), kRows);

    const CancelToken cancel;
    std::vector<qint64> heard;
    // Cancels at each report it hears; asking again after the first changes nothing for this test.
    // The counts are kept to see how far the import got.
    const ProgressRelay progress = [&](const JobProgress& written) {
        heard.push_back(written.done);
        cancel.request();
    };
    EXPECT_THROW(await(applyImport(repo(kind), rows, progress, cancel)), Cancelled);
    ASSERT_FALSE(heard.empty());
    // An import that heard the Cancel only after its last row would have reported every row.
    EXPECT_LT(heard.back(), kRows);
    EXPECT_TRUE(all(kind).empty());
    EXPECT_TRUE(await(data::ammoHistory(fixture.database)).empty());
}

TEST_F(ImportApplying, progressCountsTheWrittenRows)
{
    const models::TableItemKind& kind = models::accessoryKind();
    std::vector<std::pair<qint64, qint64>> reports;
    const ProgressRelay progress = [&](const JobProgress& written) {
        // Reports arrive on the UI thread, which is also the thread of the test, so the list needs
        // no lock.
        EXPECT_EQ(QThread::currentThread(), qApp->thread());
        reports.emplace_back(written.done, written.total);
    };
    // The row "Total" is taken for a sum line and is not imported, so the total reported is 2 and
    // not 3.
    apply(kind, plan(kind, {{"Name"}, {"Sling"}, {"Light"}, {"Total"}}), progress);
    // The last report may still be waiting in this thread's event queue when the import returns.
    QCoreApplication::processEvents();
    // The report of the step between may be replaced by the last while it waits for the thread.
    ASSERT_FALSE(reports.empty());
    EXPECT_EQ(reports.back(), (std::pair<qint64, qint64>(2, 2)));
    if (reports.size() > 1) {
        // With more than one report, the counts have to rise one by one, with no repeats.
        EXPECT_EQ(reports, (std::vector<std::pair<qint64, qint64>>{{1, 2}, {2, 2}}));
    }
}

TEST_F(ImportApplying, planWithoutWritesWritesNothing)
{
    const models::TableItemKind& kind = models::firearmKind();
    // A blank row and a sum line leave nothing to write. The import must then finish with 0 and
    // not fail.
    EXPECT_EQ(apply(kind, plan(kind, {{"Make", "Model"}, {"", ""}, {"Total", ""}})), 0);
    EXPECT_TRUE(all(kind).empty());
}

namespace {

// The round trip runs in each test zone: its dates are written as local days and read back as them.
class ExportReimportedUnchanged : public ImportApplying, public ::testing::WithParamInterface<TestZone> {};

} // namespace

TEST_P(ExportReimportedUnchanged, isAlreadyUpToDate)
{
    // Set before noon is worked out and kept through saving, exporting and planning, so that all
    // of them agree on what the local day is.
    const TimeZoneGuard inZone(GetParam());
    const qint64 noon = QDateTime(QDate(2021, 6, 1), QTime(12, 0)).toMSecsSinceEpoch();
    // Saved first because the items below refer to the trust by the id this returns.
    const QString trust = await(services::TrustStore(fixture.db).save(Record{{"name", "Lee Trust"}}));
    // The values are those most likely to change on the way. =Colt and -1911 gain an apostrophe in
    // the file and '=odd gains a second one, and planning has to take exactly that one off. The
    // notes hold a line break, a comma and quotes, and one lot has an empty caliber. Both firearms
    // and ammo have two records, so that one kind covers different fields.
    const std::pair<const models::TableItemKind*, Record> records[] = {
        {&models::firearmKind(),
         Record{{"make", "=Colt"}, {"model", "-1911"}, {"serialNumber", "AB 12"}, {"purchaseDate", noon},
                {"purchasePriceCents", qint64(129999)}, {"curioRelic", true}, {"condition", "Other"},
                {"conditionOther", "'=odd"}, {"registeredTo", "Corporation"}, {"notes", "two\nlines, \"quoted\""},
                {"manufactureYear", qint64(1950)}, {"archived", true}, {"archivedAt", noon}}},
        {&models::firearmKind(), Record{{"make", "Ruger"}, {"model", "Mk IV"}, {"registeredTo", "Trust"}, {"trustId", trust}}},
        {&models::suppressorKind(), Record{{"make", "SiCo"}, {"model", "Omega"}, {"registeredTo", "Trust"}, {"trustId", trust}}},
        {&models::bowKind(), Record{{"make", "Hoyt"}, {"model", "RX-7"}, {"bowType", "Compound"}}},
        {&models::ammoKind(), Record{{"caliber", "9mm"}, {"brand", "Federal"}, {"quantity", qint64(500)}, {"grain", qint64(124)}}},
        {&models::ammoKind(), Record{{"lotType", "Arrows"}, {"caliber", ""}, {"brand", "Easton"}, {"quantity", qint64(12)}}},
        {&models::accessoryKind(), Record{{"name", "Scope"}, {"category", "Optic"}, {"quantity", qint64(2)}}},
    };
    for (const auto& [kind, record] : records)
        await(repo(*kind).save(record));

    for (const models::TableItemKind* kind : models::allKinds()) {
        const data::RecordList current = existing(*kind);
        // Exported without masking; a masked serial number would differ from the stored one and
        // count as a change.
        const CsvRows file = csvDecode(exportCsv(*kind, current, false));
        const ImportPlan importPlan = plan(*kind, file);
        // A line break inside the notes must not split a row, and no record may be dropped.
        ASSERT_EQ(importPlan.rows.size(), current.size());
        for (const ImportRow& row : importPlan.rows) {
            EXPECT_EQ(row.action, ImportAction::unchanged)
                << kind->id().toStdString() << " row " << row.rowNumber << ": " << row.messages.join(" / ").toStdString();
            // The exact list also rules out a row that counts as unchanged but carries a further
            // message about one of its cells.
            EXPECT_EQ(row.messages, QStringList{"Already up to date"});
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Zones, ExportReimportedUnchanged, ::testing::ValuesIn(kDateTestZones),
                         [](const auto& info) { return std::string(info.param.name); });

namespace {

struct SpreadsheetFile {
    const char* name;
    QByteArray bytes;
};

// One firearm as three spreadsheet programs save it.
const SpreadsheetFile kSpreadsheetFiles[] = {
    {"utf8WithBomCrLf", QByteArray("\xEF\xBB\xBFMake,Model,Notes\r\nB\xC3\xA9retta,92,\"\xE2\x80\x9C" "boxed\xE2\x80\x9D,\r\nmint\"\r\n")},
    {"utf8WithoutBomLf", QByteArray("Make,Model,Notes\nB\xC3\xA9retta,92,\"\xE2\x80\x9C" "boxed\xE2\x80\x9D,\r\nmint\"\n")},
    {"windows1252Cr", QByteArray("Make,Model,Notes\rB\xE9retta,92,\"\x93" "boxed\x94,\r\nmint\"\r")},
};

} // namespace

TEST_F(ImportApplying, filesAsSpreadsheetProgramsWriteThem_importTheSame)
{
    const models::TableItemKind& kind = models::firearmKind();
    // The files go into the same database one after another. They have no ID column, so each adds
    // a firearm of its own although make and model repeat.
    for (const SpreadsheetFile& sheet : kSpreadsheetFiles) {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("sheet.csv"));
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(sheet.bytes);
        // Closing writes out what QFile still buffers, so the file is complete before it is read.
        file.close();
        const CsvFile read = await(readCsvFile(file_dialogs::LocalPlatformFile::fromPath(path)));
        ASSERT_EQ(read.problem, CsvFileProblem::none) << sheet.name;
        EXPECT_EQ(apply(kind, plan(kind, read.rows)), 1) << sheet.name;
    }
    const data::RecordList firearms = all(kind);
    ASSERT_EQ(firearms.size(), 3u);
    for (const Record& firearm : firearms) {
        EXPECT_EQ(firearm.value("make"), Value("B\u00E9retta"));
        // The line break inside the quotes stays CRLF in all three, even where the rows themselves
        // end in LF or CR alone.
        EXPECT_EQ(firearm.value("notes"), Value("\u201Cboxed\u201D,\r\nmint"));
    }
}

namespace {

// A lot file of many rows whose history row the database refuses at one row: the lot of that
// row is written before its history row fails, so only rolling the row back removes it.
class RefusedHistoryRow : public ImportApplying, public ::testing::WithParamInterface<int> {};

// Has to stay above 1025, the highest fixed row in the list at the end. Rows count from 0, so the
// last one is 1029.
constexpr int kLotRows = 1030;

} // namespace

TEST_P(RefusedHistoryRow, rollsBackItsLotAloneAndKeepsTheRowsBefore)
{
    const int refused = GetParam();
    const models::TableItemKind& kind = models::ammoKind();
    // Row i holds i + 1 rounds, so the count after a change names the row.
    runOn(fixture.db, [refused](data::Connection& c) {
        // For refused = 1024 the trigger waits for a count of 1025, which just that row has. It
        // sits on the history table, so the lot itself is accepted first.
        c.exec(QStringLiteral("CREATE TEMP TRIGGER refuse_change BEFORE INSERT ON ammo_changes "
                              "WHEN NEW.quantity_after = %1 BEGIN SELECT RAISE(ABORT, 'refused'); END")
                   .arg(refused + 1));
    });
    CsvRows file{{"Caliber", "Brand", "Qty"}};
    for (int i = 0; i < kLotRows; ++i)
        file.append({QStringLiteral("9mm"), QStringLiteral("Brand %1").arg(i), QString::number(i + 1)});
    const ImportPlan importPlan = plan(kind, file);
    // A skipped row would shift which row the trigger hits and make the sets below wrong.
    ASSERT_EQ(importPlan.toWrite(), kLotRows);

    EXPECT_ANY_THROW(apply(kind, importPlan));
    QSet<qint64> lots;
    // A lot without a number would go in as -1, a value the expected set does not hold, and so
    // fail the comparison instead of being passed over.
    for (const Record& lot : all(kind))
        lots.insert(lot.value("quantity").integer().value_or(-1));
    // Rows 0 to refused - 1 hold the counts 1 to refused. For 1024 that is 1 to 1024, and for 0
    // the set is empty, so nothing at all may stay.
    QSet<qint64> before;
    for (int i = 0; i < refused; ++i)
        before.insert(i + 1);
    EXPECT_EQ(lots, before);
    QSet<qint64> history;
    for (const data::AmmoChange& change : await(data::ammoHistory(fixture.database)))
        history.insert(change.quantityAfter());
    // Lots and history have to end at the same row: no lot without its starting count, and no
    // entry without its lot.
    EXPECT_EQ(history, before);
}

// The first rows, rows on both sides of where the import commits a batch, and the last row.
INSTANTIATE_TEST_SUITE_P(AtRow, RefusedHistoryRow, ::testing::Values(0, 1, 1023, 1024, 1025, kLotRows - 1));
