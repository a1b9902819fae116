#include "app/models/tile_rows.h"

#include "app/models/home_layout.h"
#include "support/collection_fixture.h"

#include <gtest/gtest.h>

using data::Record;

namespace {

// Sums the items the rows stand for that the section counts.
qint64 counted(const models::HomeSection& section, const data::RecordList& rows)
{
    qint64 count = 0;
    for (const Record& row : rows)
        if (section.matches(row))
            count += models::tileRowWeight(row);
    return count;
}

// The tiles of a kind that only counts get one row per set of values, standing for every active
// item with those values; each section counts as many items as it would from a row per item. An
// ammunition lot keeps a row of its own.
TEST(TileRows, rowsOfTheSameValuesStandForAllTheirItemsAndLotsStandAlone)
{
    CollectionFixture fixture;
    const data::SyncRepository firearms = models::firearmKind().repo(fixture.db);
    const struct {
        const char* type;
        const char* caliber;
        int items;
    } stored[] = {{"Pistol", "9mm", 3}, {"Pistol", "9MM ", 1}, {"Rifle", "9mm", 2}, {nullptr, nullptr, 2}};
    for (const auto& s : stored)
        for (int i = 0; i < s.items; ++i)
            await(firearms.save(Record{{"make", "Make"}, {"model", "M"},
                                       {"firearmType", s.type ? data::Value(s.type) : data::Value()},
                                       {"caliber", s.caliber ? data::Value(s.caliber) : data::Value()}}));
    await(firearms.save(Record{{"make", "Gone"}, {"model", "M"}, {"firearmType", "Pistol"}, {"caliber", "9mm"}, {"archived", true}}));
    await(firearms.softDelete(await(firearms.save(Record{{"make", "Gone"}, {"model", "M"}, {"firearmType", "Pistol"}}))));

    const data::RecordList rows = runOn(fixture.db, [&](data::Connection& connection) {
        return models::tileRowsOn(connection, firearms.table(), models::tileRowKeys(models::firearmKind()));
    });
    EXPECT_EQ(rows.size(), 4u);
    const struct {
        const char* name;
        std::optional<QString> type;
        std::optional<QString> caliber;
        qint64 count;
    } sections[] = {
        {"every firearm", {}, {}, 8},
        {"pistols", QStringLiteral("pistol"), {}, 4},
        {"9mm of any case and blanks", {}, QStringLiteral(" 9mm"), 6},
        {"9mm rifles", QStringLiteral("Rifle"), QStringLiteral("9mm"), 2},
        {"shotguns", QStringLiteral("Shotgun"), {}, 0},
    };
    for (const auto& c : sections) {
        models::HomeSection section;
        section.kindId = QStringLiteral("firearm");
        section.type = c.type;
        section.caliber = c.caliber;
        EXPECT_EQ(counted(section, rows), c.count) << c.name;
    }

    const data::SyncRepository lots = models::ammoKind().repo(fixture.db);
    for (int i = 0; i < 3; ++i)
        await(lots.save(Record{{"caliber", "9mm"}, {"brand", "Acme"}, {"quantity", qint64(50)}}));
    const data::RecordList lotRows = runOn(fixture.db, [&](data::Connection& connection) {
        return models::tileRowsOn(connection, lots.table(), models::tileRowKeys(models::ammoKind()));
    });
    ASSERT_EQ(lotRows.size(), 3u);
    for (const Record& row : lotRows)
        EXPECT_EQ(models::tileRowWeight(row), 1);
}

} // namespace
