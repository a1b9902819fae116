/*
 * Covers how a scanned ammo box finds its lot and what merging it changes. The first test runs the
 * matching on records held in memory; the fixture tests then call mergeScannedBox on a database
 * and read back the quantity, the change history and the remembered barcode. A merge needs a
 * positive count and a matching lot, and without either it has to leave all of these as they were.
 */
#include "app/services/scanned_box.h"

#include "app/data/ammo_history.h"
#include "app/models/item_kind.h"
#include "app/services/barcode_memory.h"
#include "support/collection_fixture.h"
#include "support/wait_for.h"
#include "support/record_edits.h"

#include <gtest/gtest.h>

using data::Record;
using data::RecordList;
using data::Value;
using services::BoxScan;

namespace {

// Builds a lot in memory with a readable id, so an expected match can be given by name. Load and
// grain stay empty unless passed.
Record boxLot(const char* id, const char* brand, const char* caliber, Value load = {}, Value grain = {})
{
    return Record{{"id", id},     {"brand", brand}, {"caliber", caliber},   {"load", load},
                  {"grain", grain}, {"deleted", false}, {"archived", false}, {"quantity", 10}};
}

} // namespace

TEST(ScannedBoxMatch, findsTheLotTheBoxBelongsTo)
{
    // The first two lots fit the FMJ scan in brand, caliber, load and grain, and they stand ahead
    // of "fmj". Picking either would show that archived lots or arrows are not being skipped.
    const RecordList lots{
        with(boxLot("archived", "Federal", "9mm", "FMJ", 115), "archived", true),
        with(boxLot("arrows", "Federal", "9mm", "FMJ", 115), "lotType", "Arrows"),
        boxLot("jhp", "Federal", "9mm", "JHP", 124),
        boxLot("fmj", " federal ", "9MM", "fmj", 115),
        boxLot("plain", "Federal", "9mm"),
    };
    // Grain rules a lot out just when both sides have one: 147 against 124 fails, but a scan of
    // 124 still fits "plain", which has none. A remembered lot wins even over a different brand
    // and caliber, unless it is archived or unknown; then the fields decide.
    const struct {
        const char* name;
        BoxScan scan;
        std::optional<QString> remembered;
        std::string expected;
    } cases[] = {
        {"fields trimmed, ignoring case", {.brand = "Federal", .caliber = "9mm", .grain = 115, .load = "FMJ"}, {}, "fmj"},
        {"grain missing on the scan", {.brand = "Federal", .caliber = "9mm", .load = "JHP"}, {}, "jhp"},
        {"grain differs", {.brand = "Federal", .caliber = "9mm", .grain = 147, .load = "JHP"}, {}, "none"},
        {"no load matches only lots without one", {.brand = "Federal", .caliber = "9mm", .grain = 124}, {}, "plain"},
        {"no brand", {.caliber = "9mm", .load = "FMJ"}, {}, "none"},
        {"remembered lot wins", {.brand = "Hornady", .caliber = ".308 Win"}, QStringLiteral("jhp"), "jhp"},
        {"remembered archived lot is ignored", {.brand = "Federal", .caliber = "9mm", .grain = 115, .load = "FMJ"},
         QStringLiteral("archived"), "fmj"},
        {"remembered unknown lot is ignored", {.brand = "Federal", .caliber = "9mm"}, QStringLiteral("gone"), "plain"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(idOf(services::findMatchingLot(lots, c.scan, c.remembered)), c.expected) << c.name;
}

namespace {

class ScannedBoxTest : public ::testing::Test {
protected:
    data::SyncRepository lots() { return models::ammoKind().repo(fixture.db); }
    QString save(Record record) { return await(lots().save(std::move(record))); }
    // Falls back to 0 for a missing quantity. The tests expect 10 or 60, so that cannot pass
    // unnoticed.
    qint64 quantityOf(const QString& id) { return (*await(lots().getOne(id))).value("quantity").integer().value_or(0); }

    CollectionFixture fixture;
};

} // namespace

TEST_F(ScannedBoxTest, scanWithoutPositiveCount_changesNothing)
{
    const QString id = save(Record{{"brand", "Federal"}, {"caliber", "9mm"}, {"quantity", 10}});
    // A missing count and a count of 0 are treated alike, although brand and caliber match the
    // lot.
    for (const BoxScan& scan : {BoxScan{.brand = "Federal", .caliber = "9mm"}, BoxScan{.brand = "Federal", .caliber = "9mm", .count = 0}}) {
        const QString barcode = QStringLiteral("111");
        EXPECT_EQ(await(services::mergeScannedBox(fixture.database, scan, barcode)), std::nullopt);
    }
    EXPECT_EQ(quantityOf(id), 10);
    // The one row comes from saving the lot with its 10 rounds.
    EXPECT_EQ(await(data::ammoHistory(fixture.database, id)).size(), 1u);
    // The barcode must not be remembered for a box that was not added.
    EXPECT_EQ(await(services::recallBarcode(fixture.database, QStringLiteral("111"))), std::nullopt);
}

TEST_F(ScannedBoxTest, scanWithoutMatch_changesNothing)
{
    const QString id = save(Record{{"brand", "Federal"}, {"caliber", "9mm"}, {"quantity", 10}});
    // The caliber and count are fine; the brand alone prevents the match.
    const BoxScan scan{.brand = "CCI", .caliber = "9mm", .count = 50};
    EXPECT_EQ(await(services::mergeScannedBox(fixture.database, scan)), std::nullopt);
    EXPECT_EQ(quantityOf(id), 10);
}

TEST_F(ScannedBoxTest, matchingScan_addsItsCountAndRemembersTheBarcode)
{
    const QString id =
        save(Record{{"brand", "Federal"}, {"caliber", "9mm Luger"}, {"grain", 124}, {"quantity", 10}});
    // The scan has no grain, which does not stop it from matching the lot of 124.
    const BoxScan scan{.brand = "Federal", .caliber = "9mm Luger", .count = 50};
    const std::optional<QString> barcode = QStringLiteral("0123");
    const std::optional<services::BoxMerge> merge = await(services::mergeScannedBox(fixture.database, scan, barcode));
    ASSERT_TRUE(merge);
    EXPECT_EQ(merge->count, 50);
    // The returned lot shows the state before the merge, 10, while storage already holds 10 + 50 =
    // 60.
    EXPECT_EQ(merge->lot.value("quantity"), Value(10));
    EXPECT_EQ(merge->message(), QStringLiteral("Added 50 rounds to 9mm Luger \u2013 Federal"));
    EXPECT_EQ(quantityOf(id), 60);

    const std::vector<data::AmmoChange> history = await(data::ammoHistory(fixture.database, id));
    ASSERT_EQ(history.size(), 2u);
    EXPECT_EQ(history.back().delta(), 50);
    // Rounds added by a scan carry no reason, unlike those used or returned through the round log.
    EXPECT_EQ(history.back().reason(), std::nullopt);

    // The remembered scan is completed from the lot: the grain of 124 was not on the box. The
    // count is that of one box, 50, and not the lot's new total.
    EXPECT_EQ(await(services::recallBarcode(fixture.database, QStringLiteral("0123"))),
              (BoxScan{.brand = "Federal", .caliber = "9mm Luger", .grain = 124, .count = 50}));
    EXPECT_EQ(await(services::recallBarcodeLot(fixture.database, QStringLiteral("0123"))), id);
}
