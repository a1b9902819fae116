/*
 * Checks how SyncRepository saves record maps and reads them back, against the database held by
 * the fixture. A save merges the map into a record stored under the same id, if there is one,
 * takes its times from the repository's clock and, for ammunition lots, adds a row to the quantity
 * history in the same transaction. Most steps build a new repository, often with another fixed
 * clock, so what carries over between steps is the database. The reads then check deletion,
 * archiving, live queries, history and rollback.
 */
#include "app/data/repository.h"

#include "app/data/ammo_history.h"
#include "app/data/row_errors.h"
#include "app/data/transaction.h"
#include "app/models/item_kind.h"
#include "support/collection_fixture.h"
#include "support/fixed_clock.h"
#include "support/record_edits.h"

#include <gtest/gtest.h>

#include <QRegularExpression>

using data::Record;
using data::RecordList;
using data::SaveOptions;
using data::SyncRepository;
using data::Value;

namespace {

// Both instants are set in UTC and held as milliseconds, the form in which records give their
// times back, so stored times compare exactly whatever the machine's zone.
const qint64 kMonday = QDateTime(QDate(2024, 3, 4), QTime(9, 30), Qt::UTC).toMSecsSinceEpoch();
const qint64 kTuesday = kMonday + 24 * 3600 * 1000;

class RepositoryTest : public ::testing::Test {
protected:
    // The clock stands still at `now`, so a save is stamped with exactly that instant. To move
    // time on, a test asks for another repository over the same database: accessories(kTuesday)
    // sees what accessories(kMonday) stored.
    SyncRepository repoOf(const models::TableItemKind& kind, qint64 now = kMonday)
    {
        return SyncRepository(fixture.db, kind.table(fixture.db), kind.fromJson(),
                              fixedClock(QDateTime::fromMSecsSinceEpoch(now, Qt::UTC)));
    }
    SyncRepository accessories(qint64 now = kMonday) { return repoOf(models::accessoryKind(), now); }
    SyncRepository lots(qint64 now = kMonday) { return repoOf(models::ammoKind(), now); }

    // getOne also finds soft-deleted records, so a record can be inspected after its deletion. A
    // missing one throws, which fails the test.
    Record stored(const SyncRepository& repo, const QString& id)
    {
        const std::optional<Record> record = await(repo.getOne(id));
        if (!record)
            throw std::runtime_error("no stored record");
        return *record;
    }

    std::vector<data::AmmoChange> history(const QString& lotId)
    {
        return await(data::ammoHistory(fixture.database, lotId));
    }

    std::vector<data::AmmoChange> allHistory() { return await(data::ammoHistory(fixture.database)); }

    CollectionFixture fixture;
};

} // namespace

TEST_F(RepositoryTest, saveNew_givesUuidTimesAndEveryColumn)
{
    const QString id = await(accessories().save(Record{{"name", "Red dot"}, {"createdAt", qint64(5)}}));
    // The pattern is a random (version 4) UUID in lower case without braces: the third group
    // starts with 4, the fourth with 8, 9, a or b.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$"))
                    .match(id)
                    .hasMatch())
        << id.toStdString();

    const Record record = stored(accessories(), id);
    EXPECT_EQ(record.value("id"), Value(id));
    EXPECT_EQ(record.value("createdAt"), Value(kMonday));
    EXPECT_EQ(record.value("updatedAt"), Value(kMonday));
    EXPECT_EQ(record.value("deleted"), Value(false));
    EXPECT_EQ(record.value("archived"), Value(false));
    EXPECT_EQ(record.value("name"), Value("Red dot"));
    // A stored record comes back with a key for every column, so `model`, which the map left out,
    // must be present with an empty value.
    EXPECT_EQ(record.size(), models::accessoryKind().table(fixture.db).columnCount());
    EXPECT_TRUE(record.contains("model"));
    EXPECT_EQ(record.value("model"), Value());
}

TEST_F(RepositoryTest, saveWithOnlySomeKeys_keepsTheOtherStoredValues)
{
    const QString id = await(accessories(kMonday).save(
        Record{{"name", "Magazine"}, {"make", "Alpha"}, {"quantity", 2}, {"notes", "spare"}}));
    // The delete prepares the check that saving brings a record back: the next map does not name
    // `deleted`, yet the flag must be false afterwards.
    await(accessories(kMonday).softDelete(id));

    await(accessories(kTuesday).save(Record{{"id", id}, {"quantity", 5}}));

    const Record record = stored(accessories(), id);
    EXPECT_EQ(record.value("quantity"), Value(5));
    EXPECT_EQ(record.value("updatedAt"), Value(kTuesday));
    EXPECT_EQ(record.value("createdAt"), Value(kMonday));
    EXPECT_EQ(record.value("deleted"), Value(false));
    EXPECT_EQ(record.value("make"), Value("Alpha"));
    EXPECT_EQ(record.value("notes"), Value("spare"));
    EXPECT_EQ(record.value("name"), Value("Magazine"));
}

TEST_F(RepositoryTest, keyGivenEmpty_clearsTheColumn)
{
    const QString id = await(
        accessories().save(Record{{"name", "Sling"}, {"archived", true}, {"archivedAt", kMonday}}));
    // An empty Value under a key clears the column, whereas leaving the key out keeps what is
    // stored. Dropping empty values from a map before saving would lose that difference and leave
    // archivedAt at Monday.
    await(accessories().save(Record{{"id", id}, {"archived", false}, {"archivedAt", Value()}}));

    const Record record = stored(accessories(), id);
    EXPECT_EQ(record.value("archived"), Value(false));
    EXPECT_EQ(record.value("archivedAt"), Value());
}

TEST_F(RepositoryTest, givenCreatedAt_isNeverKept)
{
    const QString id = await(accessories(kMonday).save(Record{{"name", "Light"}}));
    await(accessories(kTuesday).save(Record{{"id", id}, {"createdAt", qint64(12345)}}));
    EXPECT_EQ(stored(accessories(), id).value("createdAt"), Value(kMonday));
}

TEST_F(RepositoryTest, unknownId_insertsUnderThatId)
{
    // An id from the caller need not be a UUID and is kept as it is. With nothing stored under it
    // the save inserts, so createdAt comes from the clock.
    const QString id = QStringLiteral("kept-from-a-backup");
    EXPECT_EQ(await(accessories(kTuesday).save(Record{{"id", id}, {"name", "Bipod"}})), id);
    const Record record = stored(accessories(), id);
    EXPECT_EQ(record.value("createdAt"), Value(kTuesday));
    EXPECT_EQ(record.value("name"), Value("Bipod"));
}

TEST_F(RepositoryTest, nonTextId_failsBeforeWriting)
{
    EXPECT_THROW(await(accessories().save(Record{{"id", 7}, {"name", "x"}})), data::TypeError);
    EXPECT_TRUE(await(accessories().getAllIncludingDeleted()).empty());
}

TEST_F(RepositoryTest, missingRequiredValue_failsAndWritesNothing)
{
    // The firearm lacks its required model. The lot fails for another reason: its quantity is the
    // text "50", which is refused here although an accessory's quantity may be given as text.
    EXPECT_THROW(await(repoOf(models::firearmKind()).save(Record{{"make", "Alpha"}})), data::TypeError);
    EXPECT_THROW(await(lots().save(Record{{"caliber", "9mm"}, {"brand", "Federal"}, {"quantity", "50"}})),
                 data::TypeError);
    EXPECT_TRUE(await(repoOf(models::firearmKind()).getAllIncludingDeleted()).empty());
    EXPECT_TRUE(await(lots().getAllIncludingDeleted()).empty());
    EXPECT_TRUE(allHistory().empty());
}

TEST_F(RepositoryTest, booleanValues_becomeTrueOrFalse)
{
    // Text is trimmed and its case ignored, so " YeS " is true; "x" and the two check marks count
    // as yes as well. The number 1 is true but 2 is false. A value that is not recognised, such as
    // "maybe", is stored as false and does not fail the save.
    const struct {
        Value given;
        bool expected;
    } cases[] = {
        {Value(), false},       {Value(""), false},      {Value(" YeS "), true}, {Value("\u2714"), true},
        {Value("\u2713"), true}, {Value("x"), true},     {Value("-"), false},    {Value(1), true},
        {Value(2), false},      {Value("maybe"), false}, {Value(true), true},    {Value("off"), false},
    };
    for (const auto& c : cases) {
        const QString id = await(accessories().save(Record{{"name", "Case"}, {"originalBox", c.given}}));
        EXPECT_EQ(stored(accessories(), id).value("originalBox"), Value(c.expected)) << c.given.toString().toStdString();
    }
    const QString missing = await(accessories().save(Record{{"name", "Case"}}));
    EXPECT_EQ(stored(accessories(), missing).value("refinished"), Value(false));
}

// The parser tells unknown text from a no: empty text is false, while "maybe" and "2" give no
// answer. A save stores false in both cases, so the difference can be seen only here.
TEST_F(RepositoryTest, parseBoolText_answersTrueFalseOrNone)
{
    EXPECT_EQ(data::parseBoolText(QStringLiteral("maybe")), std::nullopt);
    EXPECT_EQ(data::parseBoolText(QString()), false);
    EXPECT_EQ(data::parseBoolText(QStringLiteral("ON")), true);
    EXPECT_EQ(data::parseBoolText(QStringLiteral(" n ")), false);
    EXPECT_EQ(data::parseBoolText(QStringLiteral("\u2713")), true);
    EXPECT_EQ(data::parseBoolText(QStringLiteral("2")), std::nullopt);
}

TEST_F(RepositoryTest, accessoryQuantity_isReadAsAWholeNumberOrOne)
{
    // Text is trimmed and must then be a whole number: "12 " gives 12, while "3.0" and "abc" fall
    // back to 1, as empty values do. Numbers are stored as given, including 0 and -2.
    const struct {
        Value given;
        qint64 expected;
    } cases[] = {
        {Value("12 "), 12}, {Value(""), 1}, {Value(), 1}, {Value("abc"), 1}, {Value(-2), -2}, {Value(0), 0},
        {Value("3.0"), 1},
    };
    for (const auto& c : cases) {
        const QString id = await(accessories().save(Record{{"name", "Mag"}, {"quantity", c.given}}));
        EXPECT_EQ(stored(accessories(), id).value("quantity"), Value(c.expected)) << c.given.toString().toStdString();
    }
}

// Nothing is converted here, so the text "true" and the number 1 do not count. Records read back
// after a save already hold real booleans.
TEST_F(RepositoryTest, isArchivedRow_onlyForExactlyTrue)
{
    EXPECT_TRUE(data::isArchivedRow(Record{{"archived", true}}));
    EXPECT_FALSE(data::isArchivedRow(Record{{"archived", "true"}}));
    EXPECT_FALSE(data::isArchivedRow(Record{{"archived", 1}}));
    EXPECT_FALSE(data::isArchivedRow(Record{}));
}

TEST_F(RepositoryTest, reads_skipDeletedAndArchivedAsAsked)
{
    const QString kept = await(accessories().save(Record{{"name", "Kept"}}));
    const QString archived = await(accessories().save(Record{{"name", "Archived"}, {"archived", true}}));
    const QString deleted = await(accessories().save(Record{{"name", "Deleted"}}));
    await(accessories().softDelete(deleted));

    // The three records share Monday's time and have random ids, so the tests settle no order
    // among them and compare sorted ids.
    const auto ids = [](const RecordList& records) {
        QStringList list = valuesOf(records, QStringLiteral("id"));
        list.sort();
        return list;
    };
    QStringList all{kept, archived};
    all.sort();
    // getAll leaves out deleted records but keeps archived ones; getActive leaves out both.
    EXPECT_EQ(ids(await(accessories().getAll())), all);
    EXPECT_EQ(ids(await(accessories().getActive())), QStringList{kept});
    QStringList everything{kept, archived, deleted};
    everything.sort();
    EXPECT_EQ(ids(await(accessories().getAllIncludingDeleted())), everything);
    EXPECT_EQ(stored(accessories(), deleted).value("deleted"), Value(true));
}

TEST_F(RepositoryTest, softDeleteAndRestore_changeOnlyDeletedAndUpdatedAt)
{
    const QString id =
        await(accessories(kMonday).save(Record{{"name", "Light"}, {"archived", true}, {"archivedAt", kMonday}}));
    const Record before = stored(accessories(), id);

    await(accessories(kTuesday).softDelete(id));
    Record after = stored(accessories(), id);
    EXPECT_EQ(after.value("deleted"), Value(true));
    EXPECT_EQ(after.value("updatedAt"), Value(kTuesday));
    // Setting the two expected changes back and comparing whole records covers the other columns
    // too: a delete that also cleared archivedAt would fail here.
    after.set("deleted", false);
    after.set("updatedAt", kMonday);
    EXPECT_EQ(after, before);

    await(accessories(kTuesday + 1000).restoreDeleted(id));
    Record restored = stored(accessories(), id);
    EXPECT_EQ(restored.value("deleted"), Value(false));
    EXPECT_EQ(restored.value("updatedAt"), Value(kTuesday + 1000));
    EXPECT_EQ(restored.value("archived"), Value(true));
}

TEST_F(RepositoryTest, softDeleteOfUnknownId_writesNothing)
{
    // An unknown id is passed over quietly: no exception and no new record, unlike save, which
    // inserts under such an id.
    await(accessories().softDelete(QStringLiteral("nobody")));
    await(accessories().restoreDeleted(QStringLiteral("nobody")));
    EXPECT_TRUE(await(accessories().getAllIncludingDeleted()).empty());
}

TEST_F(RepositoryTest, liveQueries_followSavesArchiveAndDelete)
{
    const QString first = await(accessories(kMonday).save(Record{{"name", "First"}}));
    auto all = accessories().watchAll();
    auto archived = accessories().watchArchived();
    auto one = accessories().watchOne(first);
    waitUntil(*all, [](const RecordList& list) { return list.size() == 1; });
    waitUntil(*one, [](const std::optional<Record>& record) { return record.has_value(); });

    const QString second = await(accessories(kTuesday).save(Record{{"name", "Second"}}));
    const RecordList& newestFirst = waitUntil(*all, [](const RecordList& list) { return list.size() == 2; });
    EXPECT_EQ(newestFirst[0].value("id"), Value(second));
    EXPECT_EQ(newestFirst[1].value("id"), Value(first));

    await(accessories(kTuesday).save(Record{{"id", first}, {"archived", true}}));
    // watchAll drops an archived record, unlike getAll, which still returns it. The record moves
    // over to watchArchived.
    waitUntil(*all, [](const RecordList& list) { return list.size() == 1; });
    const RecordList& archivedList = waitUntil(*archived, [](const RecordList& list) { return list.size() == 1; });
    EXPECT_EQ(archivedList[0].value("id"), Value(first));

    // Deleting empties both watchArchived and watchOne, while getOne at the end still finds the
    // record. The unarchived list keeps its one entry.
    await(accessories(kTuesday).softDelete(first));
    waitUntil(*archived, [](const RecordList& list) { return list.empty(); });
    waitUntil(*one, [](const std::optional<Record>& record) { return !record.has_value(); });
    EXPECT_EQ(all->value()->size(), 1u);
    EXPECT_TRUE(await(accessories().getOne(first)).has_value());
}

TEST_F(RepositoryTest, liveActiveCount_countsWhatTheLiveListHoldsForEveryKind)
{
    for (const models::TableItemKind* kind : models::allKinds()) {
        SCOPED_TRACE(kind->id().toStdString());
        const SyncRepository repo = repoOf(*kind);
        // Every kind's required fields among them; the others are left out.
        const auto enough = [](const QString& name) {
            return Record{{"name", name}, {"make", "A"}, {"model", "B"}, {"caliber", "9mm"}, {"brand", "C"}, {"quantity", 5}};
        };
        // The count goes 0, 3, 1: three saves, then one record archived and one deleted. Waiting
        // for 0 first makes sure that the query has delivered a result before the first save.
        auto count = repo.watchActiveCount();
        waitUntil(*count, [](int n) { return n == 0; });
        const QString kept = await(repo.save(enough(QStringLiteral("Kept"))));
        const QString archived = await(repo.save(enough(QStringLiteral("Archived"))));
        const QString deleted = await(repo.save(enough(QStringLiteral("Deleted"))));
        waitUntil(*count, [](int n) { return n == 3; });

        await(repo.save(Record{{"id", archived}, {"archived", true}}));
        await(repo.softDelete(deleted));
        waitUntil(*count, [](int n) { return n == 1; });
        EXPECT_EQ(await(repo.getActive()).size(), 1u);
        EXPECT_EQ(await(repo.getActive()).front().value("id"), Value(kept));
    }
}

TEST_F(RepositoryTest, watchAll_ordersByInstantAcrossAnOffsetChange)
{
    // The hour after clocks go back: the later update has the smaller local text.
    runOn(fixture.db, [](data::Connection& connection) {
        // In UTC 'earlier' is 05:30 and 'later' is 06:10, forty minutes after it, so ordering by
        // the stored text would put them the wrong way round. The rows go in by SQL because a save
        // here would take its times from a UTC clock, without these offsets.
        connection.exec(QStringLiteral(
            "INSERT INTO accessories (id, created_at, updated_at, name) VALUES "
            "('earlier', '2024-11-03T01:30:00.000 -04:00', '2024-11-03T01:30:00.000 -04:00', 'Earlier'), "
            "('later', '2024-11-03T01:10:00.000 -05:00', '2024-11-03T01:10:00.000 -05:00', 'Later')"));
    });
    auto all = accessories().watchAll();
    const RecordList& list = waitUntil(*all, [](const RecordList& records) { return records.size() == 2; });
    EXPECT_EQ(list[0].value("id"), Value("later"));
    EXPECT_EQ(list[1].value("id"), Value("earlier"));
}

// A new lot gets a history row even though its delta is 0, whereas a later save that leaves the
// quantity alone adds none. The two cases need separate rules.
TEST_F(RepositoryTest, newLot_writesAStartingCountEvenForZero)
{
    const QString id = await(lots().save(Record{{"caliber", "9mm"}, {"brand", "Federal"}, {"quantity", 0}}));
    const auto rows = history(id);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].reason(), QStringLiteral("Starting count"));
    EXPECT_EQ(rows[0].delta(), 0);
    EXPECT_EQ(rows[0].quantityAfter(), 0);
    EXPECT_EQ(rows[0].lotId(), id);
    EXPECT_TRUE(rows[0].changedAt().isUtc());
    EXPECT_EQ(rows[0].changedAt().millisecondsSinceEpoch(), kMonday);
}

TEST_F(RepositoryTest, lotSaves_recordOnlyQuantityChanges)
{
    const QString id = await(lots().save(Record{{"caliber", "9mm"}, {"brand", "Federal"}, {"quantity", 50}}));
    await(lots().save(Record{{"id", id}, {"notes", "same count"}}));
    EXPECT_EQ(history(id).size(), 1u);

    // The recorded quantities go 50, 30, 40, each delta counted from the stored quantity: -20,
    // then +10. The last save turns recording off, so the lot reaches 99 while the newest history
    // row still says 40.
    await(lots(kTuesday).save(Record{{"id", id}, {"quantity", 30}}));
    await(lots(kTuesday + 1).save(Record{{"id", id}, {"quantity", 40}}, SaveOptions{.historyReason = "Returned: X"}));
    await(lots(kTuesday + 2).save(Record{{"id", id}, {"quantity", 99}}, SaveOptions{.recordHistory = false}));

    const auto rows = history(id);
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[1].delta(), -20);
    EXPECT_EQ(rows[1].quantityAfter(), 30);
    EXPECT_EQ(rows[1].reason(), std::nullopt);
    EXPECT_EQ(rows[2].delta(), 10);
    EXPECT_EQ(rows[2].reason(), QStringLiteral("Returned: X"));
    EXPECT_EQ(stored(lots(), id).value("quantity"), Value(99));
}

TEST_F(RepositoryTest, savingADeletedLot_startsItsCountAgain)
{
    const QString id = await(lots().save(Record{{"caliber", "9mm"}, {"brand", "Federal"}, {"quantity", 50}}));
    await(lots().softDelete(id));
    // Saving revives the deleted lot and counts it as new: the delta is 20, from zero, and not -30
    // from the old 50. The earlier history row stays.
    await(lots(kTuesday).save(Record{{"id", id}, {"quantity", 20}}));

    EXPECT_EQ(stored(lots(), id).value("deleted"), Value(false));
    const auto rows = history(id);
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[1].reason(), QStringLiteral("Starting count"));
    EXPECT_EQ(rows[1].delta(), 20);
}

TEST_F(RepositoryTest, failedHistoryWrite_rollsBackTheLotChange)
{
    const QString id = await(lots().save(Record{{"caliber", "9mm"}, {"brand", "Federal"}, {"quantity", 50}}));
    // The trigger aborts any later insert into ammo_changes. It is created after the first save,
    // whose starting count must still get through.
    runOn(fixture.db, [](data::Connection& connection) {
        connection.exec(QStringLiteral("CREATE TRIGGER refuse_history BEFORE INSERT ON ammo_changes "
                                       "BEGIN SELECT RAISE(ABORT, 'history refused'); END"));
    });

    EXPECT_ANY_THROW(await(lots(kTuesday).save(Record{{"id", id}, {"quantity", 10}, {"notes", "changed"}})));

    const Record record = stored(lots(), id);
    // The lot and its history row share one transaction, so the failed insert undoes the lot's new
    // values too. Otherwise the lot could say 10 while its history ended at 50.
    EXPECT_EQ(record.value("quantity"), Value(50));
    EXPECT_EQ(record.value("notes"), Value());
    EXPECT_EQ(record.value("updatedAt"), Value(kMonday));
    EXPECT_EQ(history(id).size(), 1u);
}

TEST_F(RepositoryTest, saveInsideAFailingTransaction_leavesNeitherLotNorHistory)
{
    const SyncRepository repo = lots();
    EXPECT_THROW(runOn(fixture.db,
                       [repo](data::Connection& connection) {
                           data::inTransaction(connection, [&] {
                               repo.saveOn(connection, Record{{"caliber", "9mm"}, {"brand", "CCI"}, {"quantity", 5}});
                               // The new lot is visible inside the open transaction. Without this
                               // check, a save that did nothing would also pass the empty reads
                               // below.
                               EXPECT_EQ(repo.getAllOn(connection).size(), 1u);
                               throw std::runtime_error("the outer action failed");
                           });
                       }),
                 std::runtime_error);

    EXPECT_TRUE(await(lots().getAllIncludingDeleted()).empty());
    EXPECT_TRUE(allHistory().empty());
}

TEST_F(RepositoryTest, itemKindRepo_worksOverTheKindsTable)
{
    // This repository comes from the kind itself and not from repoOf with its fixed clock, so the
    // test checks no times.
    const SyncRepository repo = models::firearmKind().repo(fixture.db);
    EXPECT_EQ(repo.table().sqlName(), QStringLiteral("firearms"));
    const QString id = await(repo.save(Record{{"make", "Alpha"}, {"model", "19"}, {"curioRelic", "yes"}}));
    const Record record = stored(repo, id);
    EXPECT_EQ(record.value("curioRelic"), Value(true));
    EXPECT_EQ(models::firearmKind().titleOf(record), QStringLiteral("Alpha 19"));
}

namespace {

// A record saved through insertNewWith in one worker job, with the writer a job would keep.
QString insertNew(CollectionFixture& fixture, const SyncRepository& repo, const Record& map)
{
    // The job gets its own copies of repo and map. The writer is built on the job's connection and
    // ends with the job.
    return runOn(fixture.db, [repo, map](data::Connection& connection) {
        data::RowWriter writer(connection);
        return repo.insertNewWith(writer, map);
    });
}

} // namespace

TEST_F(RepositoryTest, insertNew_savesAsSaveDoesWithoutAStoredRecord)
{
    const QString id = insertNew(fixture, lots(), Record{{"caliber", "9mm"}, {"brand", "Federal"}, {"quantity", 250}});
    const Record record = stored(lots(), id);
    EXPECT_EQ(record.value("createdAt"), Value(kMonday));
    EXPECT_EQ(record.value("updatedAt"), Value(kMonday));
    EXPECT_EQ(record.value("quantity"), Value(250));
    EXPECT_EQ(record.value("favorite"), Value(false));
    const auto rows = history(id);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].reason(), QStringLiteral("Starting count"));
    EXPECT_EQ(rows[0].delta(), 250);
    EXPECT_EQ(rows[0].quantityAfter(), 250);

    const QString given = insertNew(fixture, accessories(), Record{{"id", "given-1"}, {"name", "Sling"}});
    EXPECT_EQ(given, QStringLiteral("given-1"));
    EXPECT_EQ(stored(accessories(), given).value("quantity"), Value(1));
}

// A record stored under the id after the caller looked is merged into, as save merges: its other
// values and its creation time stay, and a lot's history counts from its stored quantity.
TEST_F(RepositoryTest, insertNewOfAStoredId_mergesAsSaveDoes)
{
    const QString id = await(lots().save(Record{{"caliber", "9mm"}, {"brand", "Federal"}, {"quantity", 50}, {"notes", "kept"}}));
    // The map has no caliber, which a lot requires; the merge takes it from the stored record.
    EXPECT_EQ(insertNew(fixture, lots(kTuesday), Record{{"id", id}, {"brand", "CCI"}, {"quantity", 70}}), id);

    const Record record = stored(lots(), id);
    EXPECT_EQ(record.value("brand"), Value("CCI"));
    EXPECT_EQ(record.value("notes"), Value("kept"));
    EXPECT_EQ(record.value("createdAt"), Value(kMonday));
    EXPECT_EQ(record.value("updatedAt"), Value(kTuesday));
    const auto rows = history(id);
    ASSERT_EQ(rows.size(), 2u);
    // The quantity goes from 50 to 70, hence 20. A lot taken for new would show 70 and the reason
    // "Starting count".
    EXPECT_EQ(rows[1].delta(), 20);
    EXPECT_EQ(rows[1].reason(), std::nullopt);
}

// A map that cannot become a row fails as save fails it, and leaves nothing behind.
TEST_F(RepositoryTest, insertNewOfAMapThatIsNoRow_failsAsSaveDoes)
{
    const Record map{{"id", "lot-1"}, {"caliber", "9mm"}, {"quantity", "many"}};
    const auto failureOf = [](const auto& attempt) -> std::string {
        try {
            attempt();
        } catch (const std::exception& e) {
            return e.what();
        }
        return "no failure";
    };
    const std::string saving = failureOf([&] { await(lots().save(map)); });
    // Two attempts that both succeeded would return the same "no failure" and pass the comparison
    // below, so that is ruled out first.
    EXPECT_NE(saving, "no failure");
    EXPECT_EQ(failureOf([&] { insertNew(fixture, lots(), map); }), saving);
    EXPECT_EQ(await(lots().getOne("lot-1")), std::nullopt);
    EXPECT_TRUE(allHistory().empty());
}
