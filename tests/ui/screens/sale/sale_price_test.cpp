/*
 * Runs tables of typed text through the two sale price functions and compares the cents, or the
 * verdict. Text with nothing in it gives no cents, yet it is not a bad price.
 */
#include "app/ui/screens/sale/sale_price.h"

#include <gtest/gtest.h>

using ui::isBadPrice;
using ui::saleCents;

TEST(SalePrice, readsTheDecimalDigitsRoundingHalvesAwayFromZero)
{
    const struct {
        const char* text;
        // 1.005 is 100.5 cents and gives 101, while 1.004999 is 100.4999 cents and gives 100.
        // 92233720368547758.075 would round up to one cent past the largest qint64, so it gives
        // nothing.
        std::optional<qint64> cents;
    } cases[] = {
        {"650", 65000},          {"$1,250.50", 125050},    {" 12.3 ", 1230},       {"1.005", 101},
        {"1.004999", 100},       {"0.125", 13},            {".5", 50},             {"5.", 500},
        {"-1.005", -101},        {"+650", 65000},          {"0.0049", 0},          {"", std::nullopt},
        {" $ , ", std::nullopt}, {"12.3.4", std::nullopt}, {"abc", std::nullopt},  {".", std::nullopt},
        {"1e3", std::nullopt},
        {"92233720368547758.07", Q_INT64_C(9223372036854775807)},
        {"92233720368547758.08", std::nullopt},            {"99999999999999999999", std::nullopt},
        {"92233720368547758.075", std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(saleCents(QString::fromLatin1(c.text)), c.cents) << c.text;
}

TEST(SalePrice, onlyATypedTextThatIsNoPriceIsBad)
{
    EXPECT_FALSE(isBadPrice(""));
    EXPECT_FALSE(isBadPrice("  "));
    EXPECT_FALSE(isBadPrice("$650"));
    EXPECT_TRUE(isBadPrice("12.3.4"));
    EXPECT_TRUE(isBadPrice("$"));
    EXPECT_TRUE(isBadPrice("99999999999999999999"));
}
