/*
 * Feeds successive scans of a box into ScanPasses and checks that values already found stay, that
 * add() returns the names of the fields it filled, and that the known flag depends on all the
 * passes so far.
 */
#include "app/services/scan_passes.h"

#include <gtest/gtest.h>

using services::BoxScan;
using services::ScanPasses;

TEST(ScanPasses, startsEmptyAndUnknown)
{
    const ScanPasses passes;
    EXPECT_TRUE(passes.isEmpty());
    EXPECT_FALSE(passes.known);
    EXPECT_EQ(passes.passes, 0);
}

TEST(ScanPasses, laterPass_onlyFillsGapsAndReportsWhatItAdded)
{
    ScanPasses passes;
    EXPECT_EQ(passes.add(BoxScan{.brand = "Federal", .caliber = "9mm"}), (QStringList{"Caliber", "Brand"}));
    // The brand is already set, so "Hornady" is dropped and the grain is the one gap filled.
    EXPECT_EQ(passes.add(BoxScan{.brand = "Hornady", .grain = 124}), QStringList{"Grain"});
    EXPECT_EQ(passes.scan, (BoxScan{.brand = "Federal", .caliber = "9mm", .grain = 124}));
    EXPECT_EQ(passes.passes, 2);
    EXPECT_FALSE(passes.isEmpty());
}

TEST(ScanPasses, firstBarcodeAndLotStay)
{
    ScanPasses passes;
    // Null strings count as nothing found, so the object stays empty.
    EXPECT_EQ(passes.add(BoxScan{}, QString(), QString()), QStringList{});
    EXPECT_TRUE(passes.isEmpty());
    // The lot id is kept as well but is not among the names returned.
    EXPECT_EQ(passes.add(BoxScan{}, QStringLiteral("012345"), QStringLiteral("lot-1"), true), QStringList{"Barcode"});
    EXPECT_FALSE(passes.isEmpty());
    EXPECT_EQ(passes.add(BoxScan{.count = 20}, QStringLiteral("999"), QStringLiteral("lot-2"), true), QStringList{"Count"});
    EXPECT_EQ(passes.barcode, QStringLiteral("012345"));
    EXPECT_EQ(passes.lotId, QStringLiteral("lot-1"));
}

// The flag starts false, so the first pass has to be able to set it. After one unknown pass it
// stays false, as true, false, true shows.
TEST(ScanPasses, known_holdsOnlyWhileEveryPassWasKnown)
{
    const struct {
        std::vector<bool> passes;
        bool known;
    } cases[] = {
        {{true}, true}, {{false}, false}, {{true, true}, true}, {{true, false}, false}, {{false, true}, false},
        {{true, false, true}, false},
    };
    for (const auto& c : cases) {
        ScanPasses passes;
        for (bool known : c.passes)
            passes.add(BoxScan{}, std::nullopt, std::nullopt, known);
        EXPECT_EQ(passes.known, c.known);
    }
}
