/*
 * Checks both directions between typed amounts and whole cents: ui::centsFromText reads and
 * rounds, ui::amountText writes two decimals.
 */
#include "app/ui/screens/items/money_text.h"

#include <gtest/gtest.h>

namespace {

TEST(CentsFromText, readsTheDigitsAndRoundsHalvesAwayFromZero)
{
    struct Case {
        const char* text;
        std::optional<qint64> cents;
    } cases[] = {
        {"599.99", 59999},
        {"1,5", 1500},
        {"$1,234.5", 123450},
        {" 0.125 ", 13},
        {"1.005", 101},
        {"0.004", 0},
        {"-1.005", -101},
        {".5", 50},
        {"7.", 700},
        {"$", std::nullopt},
        {"", std::nullopt},
        {".", std::nullopt},
        {"1.2.3", std::nullopt},
        {"12a", std::nullopt},
        {"1e3", std::nullopt},
        {"92233720368547758.07", 9223372036854775807LL},
        {"92233720368547758.08", std::nullopt},
        {"92233720368547758.075", std::nullopt},
        {"99999999999999999999", std::nullopt},
    };
    // " 0.125 " is 12.5 cents and becomes 13, while "-1.005" is -100.5 and becomes -101.
    // "92233720368547758.075" would round up to one past the largest qint64, so it gives no value.
    for (const Case& c : cases)
        EXPECT_EQ(ui::centsFromText(QString::fromUtf8(c.text)), c.cents) << c.text;
}

TEST(AmountText, writesTwoDecimals)
{
    EXPECT_EQ(ui::amountText(5), QStringLiteral("0.05"));
    EXPECT_EQ(ui::amountText(-150), QStringLiteral("-1.50"));
    EXPECT_EQ(ui::amountText(59999), QStringLiteral("599.99"));
    // The smallest qint64 has no positive counterpart in that type, so negating it first would
    // overflow.
    EXPECT_EQ(ui::amountText(std::numeric_limits<qint64>::min()), QStringLiteral("-92233720368547758.08"));
}

} // namespace
