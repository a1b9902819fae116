/*
 * Checks that a backup merge compares dates by the instant they name, so a change of time zone
 * alone does not count as a difference. One suite saves records in UTC, keeps the tables read then
 * as the backup, moves to another zone, deletes and edits, and checks the planned conflicts and
 * the lines shown for them. The other needs no database and puts pairs of values straight to
 * sameMergeValue. The guards set the zone, so it matters which one is alive when a record is saved
 * or a value compared.
 */
#include "app/services/backup/backup_field_diffs.h"
#include "app/services/backup/backup_merge_plan.h"

#include "app/data/repository.h"
#include "app/models/item_kind.h"
#include "app/services/backup/backup_snapshot.h"
#include "support/collection_fixture.h"
#include "support/time_zone_guard.h"

#include <gtest/gtest.h>

using namespace services;

namespace {

// A backup written in UTC and merged after the machine moved to another zone: the collection's
// local times are written again with the new zone's offset whenever a record is saved, so the
// same instant is spelled otherwise on the two sides.
class BackupMergeZoneTest : public ::testing::TestWithParam<TestZone> {
protected:
    CollectionFixture collection;
    // Built from collection.db, so it has to be declared after collection: members are initialised
    // in declaration order.
    data::SyncRepository firearms = models::firearmKind().repo(collection.db);

    QString addFirearm(const QString& serial)
    {
        // Noon is taken in the zone in force at the call. Under UTC0 it is 12:00 UTC, an instant
        // that is 23:00 the same day eleven hours east and 02:00 ten hours west.
        const qint64 noon = QDateTime(QDate(2026, 12, 17), QTime(12, 0), Qt::LocalTime).toMSecsSinceEpoch();
        return await(firearms.save(data::Record{{QStringLiteral("make"), QStringLiteral("Mossberg")},
                                                {QStringLiteral("model"), QStringLiteral("500")},
                                                {QStringLiteral("serialNumber"), serial},
                                                {QStringLiteral("purchaseDate"), noon},
                                                {QStringLiteral("lastCleanedDate"), noon}}));
    }
    TableMap tables()
    {
        return runOn(collection.db, [](data::Connection& connection) { return readSnapshotTables(connection).tables; });
    }
    static QString text(const TableMap& tables, const QString& id, const QString& column)
    {
        const TableRows& rows = tables["firearms"];
        for (std::size_t row = 0; row < rows.rows.size(); ++row) {
            if (mergeText(rows.value(row, QStringLiteral("id"))) == id)
                return mergeText(rows.value(row, column));
        }
        // No stored date reads like this, so a row lacking on both sides gives two equal texts and
        // stops the test at its ASSERT_NE.
        return QStringLiteral("<no row>");
    }
};

} // namespace

TEST_P(BackupMergeZoneTest, classesRecordsAsIfTheZoneHadNotChanged)
{
    QStringList deleted;
    QString edited;
    TableMap backup;
    {
        // This guard ends with the block, after the tables are read, so the records and the backup
        // both belong to UTC and the two guards never overlap.
        const TimeZoneGuard utc("UTC0");
        for (int i = 0; i < 3; ++i)
            deleted.append(addFirearm(QStringLiteral("MB-%1").arg(i)));
        edited = addFirearm(QStringLiteral("MB-edited"));
        backup = tables();
    }
    const TimeZoneGuard moved(GetParam());
    for (const QString& id : deleted)
        await(firearms.softDelete(id));
    data::Record notes{{QStringLiteral("id"), edited}, {QStringLiteral("notes"), QStringLiteral("Cleaned abroad")}};
    await(firearms.save(notes));
    const TableMap live = tables();
    // If the spelling had not changed, a plain comparison of texts would pass the rest of the test
    // too.
    ASSERT_NE(text(live, deleted[0], "purchase_date"), text(backup, deleted[0], "purchase_date"))
        << "the collection spells its dates in the new zone";

    const BackupMergePlan plan = runOn(collection.db, [backup](data::Connection& connection) {
        return planBackupMergeOn(connection, backup);
    });
    // Three deleted records and the edited one. The fixed count also keeps the loop below from
    // passing on an empty plan.
    ASSERT_EQ(plan.conflicts.size(), 4u);
    for (const BackupConflict& conflict : plan.conflicts) {
        const std::vector<FieldDifference> lines = backupFieldDiffs(conflict);
        if (conflict.id == edited) {
            EXPECT_EQ(conflict.difference, MergeDifference::details);
            // The collection's value comes first and the backup's second: the note was added after
            // the backup was read.
            EXPECT_EQ(lines, std::vector<FieldDifference>({{"Notes", "Cleaned abroad", ""}}))
                << "the dates are not listed as differing";
        } else {
            EXPECT_EQ(conflict.difference, MergeDifference::deletedHere) << conflict.id.toStdString();
            EXPECT_EQ(lines, std::vector<FieldDifference>({{"Deleted", "1", "0"}}));
        }
    }
}

// In these zone strings the sign counts hours west of UTC, so UTC-11 is local time +11:00 and
// UTC+10 is -10:00. UTC itself is left out because the test requires the spelling to change after
// the move.
INSTANTIATE_TEST_SUITE_P(Zones, BackupMergeZoneTest,
                         ::testing::Values(TestZone{"eastOfUtc", "UTC-11"}, TestZone{"westOfUtc", "UTC+10"}),
                         [](const auto& info) { return std::string(info.param.name); });

// The comparison of values, in UTC and in zones either side of it: it is the same in each.
class BackupMergeValues : public ::testing::TestWithParam<TestZone> {
protected:
    // Held as a member so that the zone is set before the test body runs and stays until the
    // fixture is destroyed.
    const TimeZoneGuard zone{GetParam()};
};

TEST_P(BackupMergeValues, sameMeaningIsComparedByWhatTheColumnHoldsInEveryZone)
{
    struct Case {
        const char* what;
        const char* table;
        const char* column;
        std::optional<SqlValue> a;
        std::optional<SqlValue> b;
        bool same;
    };
    // The column decides the rule: the same two texts are equal in purchase_date, where 23:00
    // +11:00 is 12:00 UTC, and different in notes. Instants are rounded down to the millisecond,
    // not toward zero: .999600 in the last second before the epoch is -0.4 ms, which becomes -1 ms
    // and equals .999, whereas rounding toward zero would give 0. A date alone, or a word such as
    // "soon", is compared as text without its leading space, so 20261217 differs from 2026-12-17.
    const Case cases[] = {
        {"one instant in two zones", "firearms", "purchase_date", QString("2026-12-17T23:00:00.000 +11:00"),
         QString("2026-12-17T12:00:00.000 +00:00"), true},
        {"a local time and the UTC form of its instant", "round_logs", "used_on",
         QString("2026-03-01T08:30:00.000 -05:00"), QString("2026-03-01T13:30:00.000Z"), true},
        {"less than the millisecond the program keeps", "firearms", "purchase_date",
         QString("2026-12-17T12:00:00.000400Z"), QString("2026-12-17T12:00:00.000Z"), true},
        {"less than a millisecond before the epoch", "firearms", "purchase_date",
         QString("1969-12-31T23:59:59.999600Z"), QString("1969-12-31T23:59:59.999Z"), true},
        {"the earliest instants held, which have no whole millisecond, as written", "firearms", "purchase_date",
         QString("-290308-12-21T19:59:05.224192Z"), QString("-290308-12-21T19:59:05.224500Z"), false},
        {"a millisecond", "firearms", "purchase_date", QString("2026-12-17T12:00:00.001Z"),
         QString("2026-12-17T12:00:00.000400Z"), false},
        {"a date alone is a day, not the midnight of a zone", "firearms", "purchase_date", QString("2026-12-17"),
         QString("2026-12-17T00:00:00.000"), false},
        {"a date alone against the same day", "firearms", "purchase_date", QString("2026-12-17"),
         QString(" 2026-12-17"), true},
        {"a date alone against the same day written otherwise", "firearms", "purchase_date", QString("2026-12-17"),
         QString("20261217"), false},
        {"two instants", "firearms", "purchase_date", QString("2026-12-17T23:00:00.000 +11:00"),
         QString("2026-12-17T23:00:00.000 +00:00"), false},
        {"a date against none", "firearms", "purchase_date", QString("2026-12-17T12:00:00.000Z"), std::nullopt, false},
        {"a text that names no instant", "firearms", "purchase_date", QString("soon"), QString("later"), false},
        {"the same text that names no instant", "firearms", "purchase_date", QString("soon"), QString(" soon"), true},
        {"a text column is compared as text", "firearms", "notes", QString("2026-12-17T23:00:00.000 +11:00"),
         QString("2026-12-17T12:00:00.000 +00:00"), false},
        {"a setting's value is text", "app_settings", "value", QString("2026-12-17T23:00:00.000 +11:00"),
         QString("2026-12-17T12:00:00.000Z"), false},
        {"a whole number stored as a real", "ammo_lots", "quantity", qint64(5), 5.0, true},
        {"a number stored as text", "ammo_lots", "quantity", qint64(5), QString("5"), true},
        {"a flag", "firearms", "deleted", qint64(1), qint64(0), false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(sameMergeValue(QString::fromLatin1(c.table), QString::fromLatin1(c.column), c.a, c.b), c.same)
            << c.what;
    }
}

INSTANTIATE_TEST_SUITE_P(Zones, BackupMergeValues,
                         ::testing::Values(TestZone{"utc", "UTC0"}, TestZone{"eastOfUtc", "UTC-11"},
                                           TestZone{"westOfUtc", "UTC+10"}),
                         [](const auto& info) { return std::string(info.param.name); });
