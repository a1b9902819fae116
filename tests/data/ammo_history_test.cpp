/*
 * Checks the ammunition history at two levels: the totals and reason texts on rows built in
 * memory, and the recording and reading of rows in a real collection database. In the database
 * tests, record() writes through a clock fixed at a chosen instant and history() reads back with
 * optional lot and time filters. The instants are offsets from one UTC start, so order and time
 * limits can be checked to the millisecond.
 */
#include "app/data/ammo_history.h"
#include "app/data/repository.h"

#include "support/collection_fixture.h"
#include "support/fixed_clock.h"

#include <gtest/gtest.h>

using data::AmmoChange;
using data::Record;
using data::Value;

namespace {

const QDateTime kStart(QDate(2024, 5, 1), QTime(8, 0), Qt::UTC);

// Builds a row without a database. Only the delta and the reason vary, as the totals and the
// moved-row check are tested on these two; the times and the quantity are placeholders.
AmmoChange change(qint64 delta, Value reason)
{
    return AmmoChange::fromJson(Record{{"id", data::newId()},
                                       {"createdAt", qint64(0)},
                                       {"updatedAt", qint64(0)},
                                       {"deleted", false},
                                       {"lotId", "lot"},
                                       {"changedAt", qint64(0)},
                                       {"delta", delta},
                                       {"quantityAfter", qint64(0)},
                                       {"reason", reason}});
}

class AmmoHistoryTest : public ::testing::Test {
protected:
    void record(const QString& lot, std::optional<qint64> before, qint64 after, std::optional<QString> reason,
                const QDateTime& at)
    {
        // The lambda captures copies, so the work given to the database does not depend on this
        // call's arguments.
        runOn(fixture.db, [=](data::Connection& connection) {
            data::recordAmmoChange(connection, lot, before, after, reason, fixedClock(at));
        });
    }

    std::vector<AmmoChange> history(std::optional<QString> lot = std::nullopt,
                                    std::optional<QDateTime> since = std::nullopt)
    {
        return await(data::ammoHistory(fixture.database, lot, since));
    }

    CollectionFixture fixture;
};

} // namespace

TEST(AmmoHistoryTotals, skipStartingCountsAndMovedRows)
{
    const std::vector<AmmoChange> rows{
        change(50, "Starting count"),        change(-20, "Used: Alpha 19"), change(100, Value()),
        change(30, "Moved from 9mm: Restocked"), change(40, "Merged from 9mm \u2013 CCI"),
    };
    // Added is 100 + 40 = 140 and used is 20. The starting 50 and the moved 30 are left out, while
    // a merge counts as added although its text also names another lot.
    EXPECT_EQ(data::historyTotals(rows), (data::HistoryTotals{140, 20}));
}

TEST(AmmoHistoryTotals, zeroAndNegativeDeltasCountAsUsed)
{
    const std::vector<AmmoChange> rows{change(0, Value()), change(-5, ""), change(-7, "Moved from x: Used"),
                                       change(3, "starting count")};
    // The -7 is skipped as moved, which leaves 0 + 5 used. The reason "starting count" differs in
    // case from the skipped text, so its 3 counts as added.
    EXPECT_EQ(data::historyTotals(rows), (data::HistoryTotals{3, 5}));
    EXPECT_EQ(data::historyTotals({}), (data::HistoryTotals{0, 0}));
}

TEST(AmmoHistoryTotals, reasonTexts)
{
    EXPECT_EQ(data::ammoMergeReason(QStringLiteral("9mm \u2013 CCI")), QStringLiteral("Merged from 9mm \u2013 CCI"));
    EXPECT_TRUE(data::isMovedAmmoChange(change(1, "Moved from A: ")));
    // The text must stand at the very start of the reason; a leading space is enough to make it an
    // ordinary change.
    EXPECT_FALSE(data::isMovedAmmoChange(change(1, " Moved from A")));
    EXPECT_FALSE(data::isMovedAmmoChange(change(1, Value())));
}

TEST_F(AmmoHistoryTest, recordAmmoChange_writesOneRowPerChange)
{
    // With no count before, the row is written even for a quantity of 0, and its reason becomes
    // "Starting count" whatever was passed.
    record("lot", std::nullopt, 0, QStringLiteral("ignored for a first row"), kStart);
    // A known count that stays the same writes nothing, so the four calls leave three rows.
    record("lot", 0, 0, std::nullopt, kStart.addSecs(60));
    record("lot", 0, 25, std::nullopt, kStart.addSecs(120));
    record("lot", 25, 5, QStringLiteral("Used: Alpha 19"), kStart.addSecs(180));

    const std::vector<AmmoChange> rows = history();
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0].reason(), QStringLiteral("Starting count"));
    EXPECT_EQ(rows[0].delta(), 0);
    EXPECT_EQ(rows[1].reason(), std::nullopt);
    EXPECT_EQ(rows[1].delta(), 25);
    EXPECT_EQ(rows[1].quantityAfter(), 25);
    EXPECT_EQ(rows[2].delta(), -20);
    EXPECT_EQ(rows[2].reason(), QStringLiteral("Used: Alpha 19"));
    for (const AmmoChange& row : rows) {
        // A new row takes all three of its times from the one clock reading given to record().
        EXPECT_EQ(row.createdAt(), row.changedAt());
        EXPECT_EQ(row.updatedAt(), row.changedAt());
        EXPECT_TRUE(row.changedAt().isUtc());
        EXPECT_FALSE(row.deleted());
    }
}

TEST_F(AmmoHistoryTest, ammoHistory_isOldestFirstAndFiltersByLotAndTime)
{
    // The rows go in out of time order, so reading them back in insertion order would fail.
    record("b", std::nullopt, 10, std::nullopt, kStart.addDays(2));
    record("a", std::nullopt, 10, std::nullopt, kStart);
    record("a", 10, 4, std::nullopt, kStart.addDays(3));
    record("b", 10, 12, std::nullopt, kStart.addDays(1));
    runOn(fixture.db, [](data::Connection& connection) {
        // Only lot b's row of the second day has the quantity 12; once marked deleted it must be
        // missing from every reading below.
        connection.exec(QStringLiteral("UPDATE ammo_changes SET deleted = 1 WHERE quantity_after = 12"));
    });

    const auto lots = [](const std::vector<AmmoChange>& rows) {
        QStringList list;
        for (const AmmoChange& row : rows)
            list.append(row.lotId() + u':' + QString::number(row.quantityAfter()));
        return list;
    };
    EXPECT_EQ(lots(history()), (QStringList{"a:10", "b:10", "a:4"}));
    EXPECT_EQ(lots(history(QStringLiteral("a"))), (QStringList{"a:10", "a:4"}));
    // The limit is inclusive: b:10 was recorded at exactly this instant and stays, while one
    // millisecond later, in the next check, it is gone.
    EXPECT_EQ(lots(history(std::nullopt, kStart.addDays(2))), (QStringList{"b:10", "a:4"}));
    EXPECT_EQ(lots(history(QStringLiteral("b"), kStart.addDays(2).addMSecs(1))), QStringList{});
}

TEST_F(AmmoHistoryTest, since_comparesInstantsWhateverTheStoredForm)
{
    // A row seeded by an upgrade carries the lot's local time with its offset.
    runOn(fixture.db, [](data::Connection& connection) {
        connection.exec(QStringLiteral(
            "INSERT INTO ammo_changes (id, created_at, updated_at, deleted, lot_id, changed_at, delta, quantity_after) "
            "VALUES ('start-a', '2024-05-01T05:00:00.000 -05:00', '2024-05-01T05:00:00.000 -05:00', 0, 'a', "
            "'2024-05-01T05:00:00.000 -05:00', 10, 10)"));
    });
    record("a", 10, 8, std::nullopt, kStart.addSecs(3600)); // 09:00 UTC

    const std::vector<AmmoChange> fromSeven = history(QStringLiteral("a"), QDateTime(QDate(2024, 5, 1), QTime(7, 0), Qt::UTC));
    ASSERT_EQ(fromSeven.size(), 2u); // 05:00 -05:00 is 10:00 UTC
    // Compared as text, 05:00 would fall before the 07:00 limit and be dropped, or sort ahead of
    // 09:00. As instants the order is 09:00 UTC, then 10:00 UTC.
    EXPECT_EQ(fromSeven[0].quantityAfter(), 8);
    EXPECT_EQ(fromSeven[1].id(), QStringLiteral("start-a"));
}
