/*
 * Follows records on their way to rows: the check for required columns, the error text when it
 * fails, and the insert, upsert and update calls with their treatment of empty fields. The fixture
 * opens a database for each test, and its run helper hands a function to that database and waits
 * for the result. A record tells a field that is absent from one that is set to null, and several
 * of the results depend on that difference.
 */
#include "app/data/database_error.h"
#include "app/data/integrity_check.h"
#include "app/data/row_errors.h"
#include "app/data/table_writes.h"
#include "app/data/tables/accessories.h"
#include "app/data/tables/ammo_lots.h"
#include "app/data/tables/app_settings.h"
#include "app/data/tables/firearms.h"
#include "app/data/tables/photos.h"
#include "app/data/tables/round_logs.h"
#include "support/test_app_database.h"
#include "support/time_zone_guard.h"

#include <gtest/gtest.h>

using namespace data;

namespace {

struct TableWrites : ::testing::Test {
    // Must stay above db, which is opened from it. Members are destroyed in reverse order, so db
    // goes first.
    TestAppDatabase file;
    std::unique_ptr<AppDatabase> db = file.open();

    // Waits until f has finished, so calls made one after another in a test take effect in that
    // order. An exception thrown in f comes out of this call, which the tests of refused writes
    // rely on.
    template <class F>
    auto run(F f)
    {
        return await(db->run(std::move(f)));
    }

    qint64 count(const QString& table)
    {
        return run([table](Connection& c) {
            // A table name can't be a bound parameter, so it goes into the text, in quotes.
            Statement s = c.prepare(QStringLiteral("SELECT COUNT(*) FROM \"%1\"").arg(table));
            s.step();
            return s.int64(0);
        });
    }
};

// Only id and serial vary, so two calls with the same id give two states of one row. The text in
// notes is there for the upsert test to find again.
Firearm firearm(const QString& id, const QString& serial)
{
    return Firearm::fromJson({{"id", id},          {"createdAt", 1709287200000LL}, {"updatedAt", 1709287200000LL},
                              {"deleted", false},  {"archived", false},          {"curioRelic", false},
                              {"antique", false},  {"originalBox", false},       {"originalPapers", false},
                              {"refinished", false}, {"nonOriginalParts", false}, {"make", "Colt"},
                              {"model", "Python"}, {"serialNumber", serial},     {"notes", "kept"}});
}

TEST_F(TableWrites, insertCheck_reportsMissingIdAndTimesInColumnOrder)
{
    InsertRecord record(accessoriesTable());
    record.set("name", "Scope");
    // toColumns holds only what was set, here the name, so the three required columns fail. The
    // last argument asks for the rules of an insert; with false, as below, absent columns are
    // accepted and the same record passes.
    const auto failures = validateIntegrity(accessoriesTable(), record.toColumns(), true);
    const std::vector<IntegrityFailure> expected = {{"id", requiredMessage}, {"createdAt", requiredMessage},
                                                    {"updatedAt", requiredMessage}};
    EXPECT_EQ(failures, expected);
    EXPECT_TRUE(validateIntegrity(accessoriesTable(), record.toColumns(), false).empty());
}

TEST_F(TableWrites, failedInsert_writesNothingAndNamesFieldsWithoutValues)
{
    InsertRecord record(accessoriesTable());
    // The name and serial number hold text that must not reach the message. Setting notes to null
    // makes it a given field, not an absent one.
    record.set("name", "Secret scope").set("serialNumber", "SN-998877").set("notes", Value());
    try {
        run([record](Connection& c) { insertRecord(c, record); });
        FAIL() << "the insert was not refused";
    } catch (const InvalidDataError& error) {
        const QString message = QString::fromUtf8(error.what());
        // The message spells out absent and null slots but puts hidden in place of a real value,
        // so it tells which fields were filled without showing what was in them.
        EXPECT_TRUE(message.startsWith(QStringLiteral("Sorry, AccessoriesCompanion(id: Value.absent(), ")));
        EXPECT_TRUE(message.contains(QStringLiteral("name: Value(hidden), ")));
        EXPECT_TRUE(message.contains(QStringLiteral("notes: Value(null), ")));
        EXPECT_TRUE(message.contains(QStringLiteral(
            ", rowid: Value.absent()) cannot be used for that because: \n"
            "• id: This value was required, but isn't present\n"
            "• createdAt: This value was required, but isn't present\n"
            "• updatedAt: This value was required, but isn't present\n")));
        EXPECT_TRUE(message.endsWith(u'\n'));
        EXPECT_FALSE(message.contains(QStringLiteral("SN-998877")));
        EXPECT_FALSE(message.contains(QStringLiteral("Secret")));
    }
    EXPECT_EQ(count("accessories"), 0);
}

TEST_F(TableWrites, nullInRequiredColumn_failsWithTheNotNullableMessage)
{
    InsertRecord record(photosTable());
    record.set("id", "p").set("createdAt", DateTimeValue::utc(0)).set("updatedAt", DateTimeValue::utc(0));
    // fileName counts as present here, so it fails for being null and not for being missing, which
    // has a message of its own.
    record.set("itemType", "firearm").set("itemId", "f").set("fileName", Value());
    try {
        run([record](Connection& c) { insertRecord(c, record); });
        FAIL() << "the insert was not refused";
    } catch (const InvalidDataError& error) {
        // The match begins at the word because, so fileName has to be the only failure listed.
        EXPECT_TRUE(QString::fromUtf8(error.what())
                        .endsWith(QStringLiteral("because: \n• fileName: This column is not nullable and doesn't have a "
                                                 "default value. Null fields thus can't be inserted.\n")));
    }
    EXPECT_EQ(count("photos"), 0);
}

TEST_F(TableWrites, insertRecordText_showsGivenAndAbsentSlots)
{
    InsertRecord record(photosTable());
    // Two fields are set, yet the text lists all eleven columns in the order of the table,
    // followed by rowid. Unlike the text of a refused insert, it shows the real values.
    record.set("updatedAt", DateTimeValue::utc(0)).set("deleted", true);
    EXPECT_EQ(record.toString(),
              QStringLiteral("PhotosCompanion(id: Value.absent(), createdAt: Value.absent(), "
                             "updatedAt: Value(1970-01-01 00:00:00.000Z), deleted: Value(true), itemType: Value.absent(), "
                             "itemId: Value.absent(), fileName: Value.absent(), isCover: Value.absent(), "
                             "isSerial: Value.absent(), caption: Value.absent(), inReport: Value.absent(), "
                             "rowid: Value.absent())"));
    // The columns are named as in SQL, updated_at for updatedAt, and absent fields are dropped.
    EXPECT_EQ(record.toColumns().keys(), QStringList({"updated_at", "deleted"}));
    EXPECT_TRUE(validateIntegrity(photosTable(), record.toColumns(), false).empty());
}

// EmptyFields decides what an empty field of the object does to a row that exists already:
// WriteNull stores null over the old value, LeaveOut keeps that value.
TEST_F(TableWrites, upsert_writeNullClearsAndLeaveOutKeeps)
{
    run([](Connection& c) { upsertRow(c, firearm("f1", "A1"), EmptyFields::WriteNull); });
    // The same id with a new serial and no note, so one upsert shows both a changed field and an
    // empty one.
    const Firearm cleared = Firearm::fromJson([] {
        Record json = firearm("f1", "A2").toJson();
        json.set("notes", Value());
        return json;
    }());
    run([cleared](Connection& c) { upsertRow(c, cleared, EmptyFields::LeaveOut); });
    auto rows = run([](Connection& c) { return selectRows(c, firearmsTable()); });
    ASSERT_EQ(rows.size(), 1u);
    // The serial went from A1 to A2, so the row was updated, while the old note stayed.
    EXPECT_EQ(rows[0].text("serialNumber"), QStringLiteral("A2"));
    EXPECT_EQ(rows[0].optionalText("notes"), QStringLiteral("kept"));

    run([cleared](Connection& c) { upsertRow(c, cleared, EmptyFields::WriteNull); });
    rows = run([](Connection& c) { return selectRows(c, firearmsTable()); });
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].optionalText("notes"), std::nullopt);
}

TEST_F(TableWrites, readRowAndRowFromItsJson_areEqualWhenLocalAndWholeMilliseconds)
{
    // A zone away from UTC is set so that a time read back as UTC can't pass for a local one on a
    // machine that runs in UTC.
    TimeZoneGuard zone("America/New_York");
    run([](Connection& c) { upsertRow(c, firearm("f1", "A1"), EmptyFields::WriteNull); });
    const auto rows = run([](Connection& c) { return selectRows(c, firearmsTable()); });
    ASSERT_EQ(rows.size(), 1u);
    const Firearm read(rows[0]);
    EXPECT_EQ(read, firearm("f1", "A1"));
    EXPECT_EQ(Firearm::fromJson(read.toJson()), read);
}

TEST_F(TableWrites, updateWhere_setsGivenColumnsAndSkipsEmptySources)
{
    run([](Connection& c) {
        upsertRow(c, firearm("f1", "A1"), EmptyFields::WriteNull);
        upsertRow(c, firearm("f2", "A2"), EmptyFields::WriteNull);
    });
    // An update uses the same record type as an insert, but may lack the required columns: only
    // those set here are written.
    InsertRecord change(firearmsTable());
    change.set("deleted", true).set("updatedAt", DateTimeValue::utc(5000));
    // The result is the number of rows changed, one for f2.
    EXPECT_EQ(run([change](Connection& c) { return updateWhere(c, change, QStringLiteral("id = ?"), {Value("f2")}); }), 1);
    // With no field set there is nothing to write, so the result is 0 although f1 exists and
    // matches the condition.
    EXPECT_EQ(run([](Connection& c) { return updateWhere(c, InsertRecord(firearmsTable()), QStringLiteral("id = ?"), {Value("f1")}); }),
              0);
    const auto live = run([](Connection& c) { return selectRows(c, firearmsTable(), QStringLiteral("WHERE deleted = ?"), {Value(false)}); });
    ASSERT_EQ(live.size(), 1u);
    // That f1 is still live also shows that the condition kept the update to f2.
    EXPECT_EQ(live[0].text("id"), QStringLiteral("f1"));
}

TEST_F(TableWrites, upsertOfSettings_keepsOneRowWithTheSecondValue)
{
    // The primary key of this table is the key column, so the second write meets the row of the
    // first and replaces its value and time instead of adding a row.
    auto write = [this](const char* value, qint64 micros) {
        InsertRecord record(appSettingsTable());
        record.set("key", "home_layout").set("value", value).set("updatedAt", DateTimeValue::utc(micros));
        run([record](Connection& c) { upsertRecord(c, record); });
    };
    write("[]", 1000);
    write("[1]", 2000);
    const auto rows = run([](Connection& c) { return selectRows(c, appSettingsTable()); });
    ASSERT_EQ(rows.size(), 1u);
    const AppSetting setting(rows[0]);
    EXPECT_EQ(setting.value(), QStringLiteral("[1]"));
    EXPECT_EQ(setting.updatedAt(), DateTimeValue::utc(2000));
}

TEST_F(TableWrites, booleanOtherThanZeroOrOne_isRefusedByTheCheck)
{
    run([](Connection& c) { upsertRow(c, firearm("f1", "A1"), EmptyFields::WriteNull); });
    // Plain SQL goes past the records, so the refusal has to come from the table's own constraint,
    // which lets in 0 and 1.
    EXPECT_THROW(run([](Connection& c) { c.exec(QStringLiteral("UPDATE firearms SET archived = 2")); }), DatabaseError);
    EXPECT_THROW(run([](Connection& c) {
                     // The id and both times are given, so that the 2 for favorite is what gets
                     // refused.
                     c.exec(QStringLiteral("INSERT INTO ammo_lots (id, created_at, updated_at, favorite) "
                                           "VALUES ('l', '2024-01-01', '2024-01-01', 2)"));
                 }),
                 DatabaseError);
}

TEST_F(TableWrites, companionInsert_givesTheRequiredColumnsAndTheRestTakeDefaults)
{
    // The seven arguments fill the seven columns listed below in the same order, so r1 is the id,
    // firearm and f1 name the item, and 50 is the number of rounds.
    InsertRecord entry = RoundLogsCompanion::insert("r1", DateTimeValue::utc(0), DateTimeValue::utc(0), "firearm", "f1",
                                                    DateTimeValue::utc(0), 50);
    EXPECT_EQ(entry.toColumns().keys(),
              QStringList({"id", "created_at", "updated_at", "item_type", "item_id", "used_on", "rounds"}));
    // An optional column can still be set on the record before it is inserted.
    entry.set("notes", "range day");
    run([entry](Connection& c) { insertRecord(c, entry); });
    const auto rows = run([](Connection& c) { return selectRows(c, roundLogsTable()); });
    ASSERT_EQ(rows.size(), 1u);
    const RoundLog log(rows[0]);
    EXPECT_EQ(log.rounds(), 50);
    // Columns left out of the insert take the table's defaults, an empty text for the label and
    // false for the stock flag; lotId reads as no value.
    EXPECT_EQ(log.sourceLabel(), QString());
    EXPECT_FALSE(log.fromStock());
    EXPECT_EQ(log.lotId(), std::nullopt);
    EXPECT_EQ(log.notes(), QStringLiteral("range day"));
    // The time was given in UTC and is not turned into local time when read back.
    EXPECT_TRUE(log.createdAt().isUtc());
}

} // namespace
