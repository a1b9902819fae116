/*
 * Checks how box scans and their lots are remembered under barcodes, all in one JSON object stored
 * as the value of a single settings row. The tests write through the service or plant raw text in
 * that row, then read back through the recall functions or compare the stored text itself.
 * Unreadable text counts as an empty memory, while a field of the wrong type inside an entry makes
 * the recall fail. A direct save replaces an entry; saving scan passes merges into it.
 */
#include "app/services/barcode_memory.h"

#include "app/data/row_errors.h"
#include "app/data/table_writes.h"
#include "app/data/tables/app_settings.h"
#include "support/collection_fixture.h"
#include "support/wait_for.h"

#include <gtest/gtest.h>

using services::BoxScan;
using services::ScanPasses;

namespace {

class BarcodeMemoryTest : public ::testing::Test {
protected:
    // Gives nullopt when the row does not exist, which lets a test tell that nothing was written
    // at all. The key spelled out in the query has to match the constant that storeText uses.
    std::optional<QString> storedText()
    {
        return runOn(fixture.db, [](data::Connection& connection) -> std::optional<QString> {
            const std::vector<data::Row> rows = data::selectRows(connection, data::appSettingsTable(),
                                                                 QStringLiteral("WHERE \"key\" = 'ammo_barcodes'"));
            if (rows.empty())
                return std::nullopt;
            return data::AppSetting(rows.front()).value();
        });
    }
    // Goes round the service to plant text that the service would not write itself. It is an
    // upsert because the loop over unreadable texts calls it again when the row already exists.
    void storeText(const QString& text)
    {
        runOn(fixture.db, [text](data::Connection& connection) {
            data::InsertRecord row(data::appSettingsTable());
            row.set("key", services::kAmmoBarcodesKey).set("value", text).set("updatedAt", data::DateTimeValue::utc(0));
            data::upsertRecord(connection, row);
        });
    }
    void remember(const char* barcode, BoxScan scan, std::optional<QString> lotId = std::nullopt)
    {
        const QString code = QString::fromLatin1(barcode);
        await(services::rememberBarcode(fixture.database, code, scan, lotId));
    }
    std::optional<BoxScan> recall(const char* barcode)
    {
        return await(services::recallBarcode(fixture.database, QString::fromLatin1(barcode)));
    }
    std::optional<QString> recallLot(const char* barcode)
    {
        return await(services::recallBarcodeLot(fixture.database, QString::fromLatin1(barcode)));
    }

    CollectionFixture fixture;
};

// Load and count stay unset, so the stored JSON is expected to have no keys for them.
const BoxScan kFederal{.brand = "Federal", .caliber = "9mm", .grain = 124};

} // namespace

TEST_F(BarcodeMemoryTest, rememberedBarcode_isRecalledWithItsLot)
{
    EXPECT_EQ(recall("0123"), std::nullopt);
    remember("0123", kFederal, QStringLiteral("lot-1"));
    EXPECT_EQ(recall("0123"), kFederal);
    EXPECT_EQ(recallLot("0123"), QStringLiteral("lot-1"));
    EXPECT_EQ(storedText(), QStringLiteral(R"({"0123":{"brand":"Federal","caliber":"9mm","grain":124,"lotId":"lot-1"}})"));
}

// The second save of 111 names just a brand, so calibre, grain and lot are gone afterwards. The
// key keeps its place before 222 instead of moving to the end.
TEST_F(BarcodeMemoryTest, rememberingAgain_replacesTheWholeEntryInItsPlace)
{
    remember("111", kFederal, QStringLiteral("lot-1"));
    remember("222", BoxScan{.caliber = ".22 LR"});
    remember("111", BoxScan{.brand = "CCI"});
    EXPECT_EQ(recall("111"), BoxScan{.brand = "CCI"});
    EXPECT_EQ(recallLot("111"), std::nullopt);
    EXPECT_EQ(storedText(), QStringLiteral(R"({"111":{"brand":"CCI"},"222":{"caliber":".22 LR"}})"));
}

TEST_F(BarcodeMemoryTest, unreadableMemory_readsEmptyAndIsReplaced)
{
    // The first text does not parse; the other two are valid JSON but not an object. Each round
    // overwrites the good entry left by the round before.
    for (const char* text : {"not json", "[1,2]", "\"text\""}) {
        storeText(QString::fromLatin1(text));
        EXPECT_EQ(recall("111"), std::nullopt) << text;
        EXPECT_EQ(recallLot("111"), std::nullopt) << text;
        remember("111", kFederal);
        EXPECT_EQ(storedText(), QStringLiteral(R"({"111":{"brand":"Federal","caliber":"9mm","grain":124}})")) << text;
    }
}

TEST_F(BarcodeMemoryTest, entryOfWrongTypes_failsTheRecall)
{
    // The first entry is an object with text where a number belongs, which throws. The second is
    // no object at all and reads as not remembered.
    storeText(QStringLiteral(R"({"111":{"grain":"heavy"},"222":"just text"})"));
    EXPECT_THROW(recall("111"), data::TypeError);
    EXPECT_EQ(recall("222"), std::nullopt);
}

TEST_F(BarcodeMemoryTest, rememberScanPasses_needsABarcodeAndSomethingRead)
{
    ScanPasses noBarcode;
    noBarcode.add(kFederal);
    EXPECT_FALSE(await(services::rememberScanPasses(fixture.database, noBarcode)));
    ScanPasses nothingRead;
    nothingRead.add(BoxScan{}, QStringLiteral("111"));
    EXPECT_FALSE(await(services::rememberScanPasses(fixture.database, nothingRead)));
    EXPECT_EQ(storedText(), std::nullopt);
}

TEST_F(BarcodeMemoryTest, rememberScanPasses_newValuesWinAndTheRememberedLotStays)
{
    remember("111", BoxScan{.brand = "Federal", .caliber = "9mm", .count = 50}, QStringLiteral("lot-1"));
    ScanPasses passes;
    passes.add(BoxScan{.brand = "Speer", .grain = 147}, QStringLiteral("111"), QStringLiteral("lot-2"));
    EXPECT_TRUE(await(services::rememberScanPasses(fixture.database, passes)));
    // Brand is replaced and grain added by the new pass, while calibre and count survive from the
    // old entry. The new lot-2 gives way to the remembered lot-1; a barcode without an entry takes
    // the lot of its pass, as 999 does below.
    EXPECT_EQ(recall("111"), (BoxScan{.brand = "Speer", .caliber = "9mm", .grain = 147, .count = 50}));
    EXPECT_EQ(recallLot("111"), QStringLiteral("lot-1"));

    ScanPasses fresh;
    fresh.add(BoxScan{.caliber = "9mm"}, QStringLiteral("999"), QStringLiteral("lot-3"));
    EXPECT_TRUE(await(services::rememberScanPasses(fixture.database, fresh)));
    EXPECT_EQ(recallLot("999"), QStringLiteral("lot-3"));
}
