/*
 * Checks the typed table rows: how they are built, compared and written out again. A row comes
 * from a JSON-like map through fromJson, from a query result through read, or from a list of field
 * values through its constructor. fromJson is strict about the kind of each value, while read
 * converts what SQLite may have stored. From a row the tests then take a map by JSON key, a map by
 * column name, or a text with or without the values. The small maps below are the starting point
 * that tests vary one key at a time.
 */
#include "app/data/row.h"
#include "app/data/row_errors.h"
#include "app/data/tables/accessories.h"
#include "app/data/tables/ammo_lots.h"
#include "app/data/tables/bows.h"
#include "app/data/tables/firearms.h"
#include "app/data/tables/photos.h"
#include "app/data/tables/suppressors.h"
#include "app/util/errors.h"
#include "app/data/statement.h"
#include "support/test_app_database.h"
#include "support/time_zone_guard.h"
#include "support/record_edits.h"

#include <limits>

#include <gtest/gtest.h>

using namespace data;

namespace {

constexpr qint64 tenOnMarch1UtcMs = 1709287200000; // 2024-03-01T10:00:00Z

// The thirteen keys a firearm map must hold.
Record firearmJson()
{
    // Optional keys are left out on purpose: tests count on them being empty, for instance when
    // exactly 13 columns are written.
    return {{"id", "f-1"},          {"createdAt", tenOnMarch1UtcMs}, {"updatedAt", tenOnMarch1UtcMs},
            {"deleted", false},     {"archived", false},           {"curioRelic", false},
            {"antique", false},     {"originalBox", false},        {"originalPapers", false},
            {"refinished", false},  {"nonOriginalParts", false},   {"make", "Colt"},
            {"model", "Python"}};
}

Record ammoLotJson()
{
    return {{"id", "l-1"},      {"createdAt", tenOnMarch1UtcMs}, {"updatedAt", tenOnMarch1UtcMs},
            {"deleted", false}, {"archived", false},           {"caliber", "9mm"},
            {"brand", "Acme"},  {"quantity", 0},               {"favorite", false}};
}

// A required key fails in the same way whether it is absent or holds an empty Value. Empty text is
// a value, so a blank make is accepted.
TEST(Row, fromJson_requiresEveryNotNullableKey)
{
    EXPECT_NO_THROW(Firearm::fromJson(firearmJson()));
    for (const char* key : {"id", "createdAt", "updatedAt", "deleted", "archived", "curioRelic", "antique",
                            "originalBox", "originalPapers", "refinished", "nonOriginalParts", "make", "model"}) {
        EXPECT_THROW(Firearm::fromJson(without(firearmJson(), QString::fromUtf8(key))), TypeError) << key;
        EXPECT_THROW(Firearm::fromJson(with(firearmJson(), QString::fromUtf8(key), Value())), TypeError) << key;
    }
    EXPECT_EQ(Firearm::fromJson(with(firearmJson(), "make", "")).text("make"), QString());
}

// fromJson converts nothing between kinds: 0 is not false, "1999" is not a year and 5 is not text.
// Lenient input has to be converted before it gets here.
TEST(Row, fromJson_refusesValuesOfAnotherKind)
{
    EXPECT_THROW(Firearm::fromJson(with(firearmJson(), "deleted", 0)), TypeError);
    EXPECT_THROW(Firearm::fromJson(with(firearmJson(), "manufactureYear", "1999")), TypeError);
    EXPECT_THROW(Firearm::fromJson(with(firearmJson(), "make", 5)), TypeError);
    EXPECT_THROW(Bow::fromJson(with(with(firearmJson(), "id", "b"), "ratedSpeedFps", "330")), TypeError);
    EXPECT_EQ(Firearm::fromJson(with(firearmJson(), "manufactureYear", 1999)).optionalInteger("manufactureYear"), 1999);
    // The text "2" is refused here, although saving through the accessory repository accepts a
    // quantity as text; that conversion is not part of the row.
    EXPECT_THROW(Accessory::fromJson({{"id", "a"}, {"createdAt", 1}, {"updatedAt", 1}, {"deleted", false},
                                      {"archived", false}, {"curioRelic", false}, {"antique", false},
                                      {"originalBox", false}, {"originalPapers", false}, {"refinished", false},
                                      {"nonOriginalParts", false}, {"name", "Sling"}, {"quantity", "2"}}),
                 TypeError);
}

TEST(Row, fromJson_readsDatesFromMillisecondsOrText)
{
    // Berlin is an hour ahead of UTC on this date, so local and UTC readings differ. Milliseconds
    // give a local time for the same instant, a date alone means local midnight (23:00 UTC the day
    // before), and text ending in Z stays in UTC.
    TimeZoneGuard zone("Europe/Berlin");
    const Firearm fromMs = Firearm::fromJson(firearmJson());
    EXPECT_FALSE(fromMs.dateTime("createdAt").isUtc());
    EXPECT_EQ(fromMs.dateTime("createdAt").millisecondsSinceEpoch(), tenOnMarch1UtcMs);

    const Firearm fromDate = Firearm::fromJson(with(firearmJson(), "createdAt", "2024-03-01"));
    EXPECT_EQ(fromDate.dateTime("createdAt").toQDateTime(), QDateTime(QDate(2024, 3, 1), QTime(0, 0), Qt::LocalTime));

    const Firearm fromUtcText = Firearm::fromJson(with(firearmJson(), "createdAt", "2024-03-01T10:00:00Z"));
    EXPECT_TRUE(fromUtcText.dateTime("createdAt").isUtc());

    // A bad date fails with FormatError, even when the value is a boolean, and not with the
    // TypeError that other columns raise.
    EXPECT_THROW(Firearm::fromJson(with(firearmJson(), "purchaseDate", "soon")), FormatError);
    EXPECT_THROW(Firearm::fromJson(with(firearmJson(), "purchaseDate", true)), FormatError);
}

TEST(Row, fromJson_ignoresKeysThatAreNotColumns)
{
    const AmmoLot lot = AmmoLot::fromJson(with(ammoLotJson(), "kind", "ammo"));
    // The 62 is the full column count of a lot, so the number changes with the table.
    EXPECT_EQ(lot.toJson().keys().size(), 62);
    EXPECT_FALSE(lot.toJson().contains("kind"));
}

TEST(Row, toJson_holdsEveryKeyInColumnOrder)
{
    const AmmoLot lot = AmmoLot::fromJson(ammoLotJson());
    const Record json = lot.toJson();
    QStringList keys;
    for (const Column& column : AmmoLot::table().columns())
        keys.append(column.key);
    EXPECT_EQ(json.keys(), keys);
    EXPECT_EQ(json.value("quantity"), Value(0));
    EXPECT_TRUE(json.value("disposedToName").isNull());
    EXPECT_TRUE(json.contains("form4473Ref"));
    EXPECT_EQ(json.value("createdAt"), Value(tenOnMarch1UtcMs));
    EXPECT_EQ(json.value("favorite"), Value(false));
}

TEST(Row, toJson_givesTheSameMillisecondsForUtcAndLocal)
{
    Record json = firearmJson();
    const Firearm local = Firearm::fromJson(json);
    const Firearm utc = Firearm::fromJson(with(json, "createdAt", "2024-03-01T10:00:00.000Z"));
    EXPECT_EQ(local.toJson().value("createdAt"), utc.toJson().value("createdAt"));
    // Equality looks at whether a time is local or UTC, not just at the instant. The map keeps
    // milliseconds alone, so a row with UTC times comes back from toJson and fromJson with local
    // ones and no longer equals the original.
    EXPECT_NE(local, utc);
}

TEST(Row, jsonRoundTrip_givesAnEqualRow)
{
    Record json = with(with(firearmJson(), "purchaseDate", tenOnMarch1UtcMs - 86400000), "roundCount", 250);
    json.set("notes", "two\nlines");
    const Firearm firearm = Firearm::fromJson(json);
    EXPECT_EQ(Firearm::fromJson(firearm.toJson()), firearm);
}

TEST(Row, columnMap_leavesEmptyFieldsOutOnlyWithTheFlag)
{
    const Firearm firearm = Firearm::fromJson(firearmJson());
    const Record leaveOut = firearm.toColumns(true);
    const Record writeNull = firearm.toColumns(false);
    // With the flag, the 71 empty columns of the 84 are left out and 13 remain; without it they
    // are present as nulls. The keys here are the SQL column names, and dates stay date values
    // where toJson gives milliseconds.
    EXPECT_EQ(leaveOut.size(), 13);
    EXPECT_EQ(writeNull.size(), 84);
    EXPECT_FALSE(leaveOut.contains("notes"));
    EXPECT_TRUE(writeNull.contains("notes"));
    EXPECT_TRUE(writeNull.value("notes").isNull());
    EXPECT_EQ(writeNull.keys().first(), QStringLiteral("id"));
    EXPECT_EQ(writeNull.keys().last(), QStringLiteral("trust_id"));
    EXPECT_TRUE(leaveOut.value("created_at").isDateTime());
}

TEST(Row, rowsDifferingInOneField_areUnequal)
{
    const Firearm a = Firearm::fromJson(with(firearmJson(), "roundCount", 10));
    const Firearm b = Firearm::fromJson(with(firearmJson(), "roundCount", 11));
    const Firearm c = Firearm::fromJson(with(firearmJson(), "roundCount", 10));
    EXPECT_NE(a, b);
    EXPECT_EQ(a, c);
    // Equal rows must hash alike for QHash and QSet to find them. Unequal rows may share a hash,
    // so that is not checked.
    EXPECT_EQ(qHash(a), qHash(c));
}

TEST(Row, rowsOfDifferentTables_areNeverEqual)
{
    const Suppressor suppressor = Suppressor::fromJson(firearmJson());
    const Firearm firearm = Firearm::fromJson(firearmJson());
    // Both rows come from the same map, and the casts select the comparison of the base class,
    // which must tell the tables apart.
    EXPECT_FALSE(static_cast<const Row&>(suppressor) == static_cast<const Row&>(firearm));
}

TEST(Row, textForm_listsEveryFieldInColumnOrder)
{
    // A UTC time keeps the expected text the same in any zone. The T becomes a space, while the
    // milliseconds and the Z stay.
    const Firearm firearm = Firearm::fromJson(with(firearmJson(), "createdAt", "2024-03-05T14:07:09.123Z"));
    const QString text = firearm.toString();
    EXPECT_TRUE(text.startsWith(QStringLiteral("Firearm(id: f-1, createdAt: 2024-03-05 14:07:09.123Z, ")));
    EXPECT_TRUE(text.contains(QStringLiteral(", deleted: false, storageLocation: null, ")));
    EXPECT_TRUE(text.contains(QStringLiteral(", make: Colt, model: Python, ")));
    EXPECT_TRUE(text.endsWith(QStringLiteral(", trustId: null)")));
}

TEST(Row, redactedTextForm_hidesEveryValue)
{
    const Firearm firearm = Firearm::fromJson(with(firearmJson(), "serialNumber", "SN-12345"));
    const QString text = firearm.toRedactedString();
    EXPECT_FALSE(text.contains(QStringLiteral("SN-12345")));
    EXPECT_FALSE(text.contains(QStringLiteral("Colt")));
    // Set values are replaced, the id included, but empty fields still read null, so the text
    // shows which fields are filled.
    EXPECT_TRUE(text.contains(QStringLiteral("serialNumber: (hidden), caliber: null")));
    EXPECT_TRUE(text.startsWith(QStringLiteral("Firearm(id: (hidden), ")));
}

TEST(Row, construction_checksKindsAndEmptyRequiredFields)
{
    std::vector<Value> fields = Photo::fromJson({{"id", "p"}, {"createdAt", 1}, {"updatedAt", 1}, {"deleted", false},
                                                 {"itemType", "firearm"}, {"itemId", "f"}, {"fileName", "p.jpg"},
                                                 {"isCover", true}, {"isSerial", false}, {"inReport", false}})
                                    .fields();
    EXPECT_NO_THROW(Photo{fields});
    std::vector<Value> wrongKind = fields;
    // The values go by position: index 7 must stay a field that takes no whole number, and index 6
    // a required one. The constructor reports both faults as ArgumentError, where fromJson raises
    // TypeError.
    wrongKind[7] = Value(1);
    EXPECT_THROW(Photo{wrongKind}, ArgumentError);
    std::vector<Value> emptyRequired = fields;
    emptyRequired[6] = Value();
    EXPECT_THROW(Photo{emptyRequired}, ArgumentError);
    // A general Row can become a Photo only if it belongs to the photo table.
    EXPECT_THROW(Photo(Row(Firearm::fromJson(firearmJson()))), ArgumentError);
}

TEST(Row, typedAccessors_readTheFields)
{
    const Photo photo = Photo::fromJson({{"id", "p"}, {"createdAt", 1}, {"updatedAt", 2}, {"deleted", false},
                                         {"itemType", "firearm"}, {"itemId", "f"}, {"fileName", "p.jpg"},
                                         {"isCover", true}, {"isSerial", false}, {"inReport", false}});
    EXPECT_EQ(photo.fileName(), QStringLiteral("p.jpg"));
    EXPECT_TRUE(photo.isCover());
    EXPECT_EQ(photo.caption(), std::nullopt);
    EXPECT_EQ(photo.updatedAt().millisecondsSinceEpoch(), 2);
    EXPECT_THROW(photo.value("nope"), ArgumentError);
}

TEST(Row, read_convertsStoredValuesByColumnKind)
{
    TestAppDatabase file;
    const std::optional<Photo> read = file.raw([](Connection& c) {
        // Columns are found by name behind the prefix "p.", so their order is free and the extra
        // "p.other" is ignored. A time without an offset is read as UTC. Values are converted to
        // the column's kind: 2 and 1.5 become true, and the number 42 becomes the text "42".
        // fromJson would refuse such values.
        Statement s = c.prepare(QStringLiteral(
            "SELECT 'p1' AS \"p.id\", '2024-03-05 14:07:09' AS \"p.created_at\", "
            "'2024-03-05T14:07:09.123 +01:00' AS \"p.updated_at\", 2 AS \"p.deleted\", 'firearm' AS \"p.item_type\", "
            "42 AS \"p.item_id\", 'a.jpg' AS \"p.file_name\", 0 AS \"p.is_cover\", 1.5 AS \"p.is_serial\", "
            "NULL AS \"p.caption\", 0 AS \"p.in_report\", 'ignored' AS \"p.other\""));
        s.step();
        return std::optional<Photo>(Photo::read(s, QStringLiteral("p")));
    });
    ASSERT_TRUE(read);
    const Photo& photo = *read;
    EXPECT_EQ(photo.id(), QStringLiteral("p1"));
    EXPECT_TRUE(photo.createdAt().isUtc());
    EXPECT_FALSE(photo.updatedAt().isUtc());
    EXPECT_TRUE(photo.deleted());
    EXPECT_EQ(photo.itemId(), QStringLiteral("42"));
    EXPECT_FALSE(photo.isCover());
    EXPECT_TRUE(photo.isSerial());
    EXPECT_EQ(photo.caption(), std::nullopt);
}

TEST(Row, read_integerColumnsTakeRealsAndDecimalTexts)
{
    TestAppDatabase file;
    const auto values = file.raw([](Connection& c) {
        std::vector<std::optional<qint64>> result;
        // The strings are pasted in as SQL literals, so the inner quotes make '42' a stored text.
        // 3.9 loses its fraction and gives 3, not 4. Optional columns that the query leaves out do
        // not stop the read.
        for (const char* stored : {"3.9", "'42'", "-7"}) {
            Statement s = c.prepare(QStringLiteral("SELECT 'l' AS id, '2024-01-01' AS created_at, '2024-01-01' AS updated_at, "
                                                   "0 AS deleted, 0 AS archived, '' AS caliber, '' AS brand, 0 AS quantity, "
                                                   "0 AS favorite, %1 AS grain").arg(QString::fromUtf8(stored)));
            s.step();
            result.push_back(AmmoLot::read(s).optionalInteger("grain"));
        }
        return result;
    });
    EXPECT_EQ(values, (std::vector<std::optional<qint64>>{3, 42, -7}));
}

// A stored real whose whole part a whole-number column cannot hold is refused, never converted.
TEST(Row, read_integerColumnsRefuseRealsBeyondTheWholeNumbers)
{
    TestAppDatabase file;
    const auto read = [&](const char* stored) {
        return file.raw([stored](Connection& c) {
            Statement s = c.prepare(QStringLiteral("SELECT 'l' AS id, '2024-01-01' AS created_at, '2024-01-01' AS updated_at, "
                                                   "0 AS deleted, 0 AS archived, '' AS caliber, '' AS brand, 0 AS quantity, "
                                                   "0 AS favorite, %1 AS grain").arg(QString::fromUtf8(stored)));
            s.step();
            return AmmoLot::read(s).optionalInteger("grain");
        });
    };
    // The last two are the nearest misses: 2^63 is one more than the largest qint64, and the other
    // is the next double below -2^63. 9e999 overflows to infinity. The range is uneven, since
    // -2^63 itself fits, and the largest qint64 turned into a double rounds up to 2^63, so it
    // cannot serve as an inclusive limit.
    for (const char* beyond : {"1e308", "9e999", "-9e999", "9223372036854775808.0", "-9223372036854777856.0"}) {
        SCOPED_TRACE(beyond);
        EXPECT_THROW(read(beyond), FormatError);
    }
    EXPECT_EQ(read("9223372036854774784.0"), 9223372036854774784LL) << "the largest real below 2^63 fits";
    EXPECT_EQ(read("-9223372036854775808.0"), std::numeric_limits<qint64>::min());
}

// NULL is an error of its own in a required column and simply empty in an optional one. Text that
// is no date raises FormatError instead. Each statement has to be stepped onto its row before it
// is read.
TEST(Row, read_requiredColumnNullFailsAndOptionalNullIsEmpty)
{
    TestAppDatabase file;
    file.raw([](Connection& c) {
        Statement missingMake = c.prepare(QStringLiteral(
            "SELECT 'f' AS id, '2024-01-01' AS created_at, '2024-01-01' AS updated_at, 0 AS deleted, 0 AS archived, "
            "0 AS curio_relic, 0 AS antique, 0 AS original_box, 0 AS original_papers, 0 AS refinished, "
            "0 AS non_original_parts, NULL AS make, '' AS model"));
        missingMake.step();
        EXPECT_THROW(Firearm::read(missingMake), NullValueError);
        Statement photo = c.prepare(QStringLiteral(
            "SELECT 'p' AS id, '2024-01-01' AS created_at, '2024-01-01' AS updated_at, 0 AS deleted, "
            "'bow' AS item_type, 'b' AS item_id, 'x.png' AS file_name, 0 AS is_cover, 0 AS is_serial, "
            "0 AS in_report, NULL AS caption"));
        photo.step();
        EXPECT_EQ(Photo::read(photo).caption(), std::nullopt);
        Statement badDate = c.prepare(QStringLiteral(
            "SELECT 'p' AS id, 'later' AS created_at, '2024-01-01' AS updated_at, 0 AS deleted, "
            "'bow' AS item_type, 'b' AS item_id, 'x.png' AS file_name, 0 AS is_cover, 0 AS is_serial, 0 AS in_report"));
        badDate.step();
        EXPECT_THROW(Photo::read(badDate), FormatError);
        return 0;
    });
}

} // namespace
