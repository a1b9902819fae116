/*
 * Checks the order in which names holding numbers are sorted. naturalCompare sets runs of digits
 * against each other by value and the rest as text, and sortedNatural must give that order for a
 * whole list. naturalCompareIgnoringCase is the looser form, which calls names equal that differ
 * only in case or outer blanks.
 */
#include "app/util/natural_order.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>

TEST(NaturalOrder, builtInCalibresSortByValue)
{
    // ".30 cal" stands between ".300 Blackout" and ".300 Win Mag" because .30 and .300 are the
    // same value, which leaves the words to decide.
    const QStringList expected{
        ".17 HMR",   ".22 LR",    ".22 WMR",       ".223 Rem",     ".25 ACP",          ".270 Win",     ".300 Blackout",
        ".30 cal",   ".300 Win Mag", ".30-06 Springfield", ".30-30 Win", ".308 Win",      ".32 ACP",      ".338 Lapua",
        ".357 Magnum", ".357 SIG", ".380 ACP",     ".38 Special",  ".40 S&W",          ".44 Magnum",   ".45 ACP",
        ".45 cal",   ".45 Colt",  ".50 BMG",       "5.56 NATO",    "5.7x28mm",         "6.5 Creedmoor", "6.5 Grendel",
        "7.62 NATO", "7.62x39mm", "7mm Rem Mag",   "9mm",          "9mm Luger",        "10mm",         "12 gauge",
        "20 gauge",  "28 gauge",  "410 bore",      "Multi-caliber"};
    QStringList shuffled = expected;
    std::mt19937 random(7);
    std::shuffle(shuffled.begin(), shuffled.end(), random);
    EXPECT_EQ(sortedNatural(shuffled), expected);
    // A second starting order of the same names must give the same result, so the order cannot
    // rest on how the input was arranged.
    std::reverse(shuffled.begin(), shuffled.end());
    EXPECT_EQ(sortedNatural(shuffled), expected);
}

TEST(NaturalOrder, comparisonCases)
{
    const struct {
        const char* a;
        const char* b;
        int expected;
    } cases[] = {
        {"9mm", "10mm", -1},
        {"A", "a", -1},
        {" 9mm", "9mm", -1},
        {"abc", "abc", 0},
        {"item 2", "item 10", -1},
        {"x", "x1", -1},   // a prefix comes first
        {"-5", "5", -1},   // "-" sorts before "0", so the text comes first
        {"a5", "5", 1},    // letters after numbers
        {"99999999999999999999", "200000000000000000000", -1}, // beyond 64 bits, by value
    };
    for (const auto& c : cases) {
        const QString a = QString::fromUtf8(c.a);
        const QString b = QString::fromUtf8(c.b);
        // The result is compared exactly, so naturalCompare has to give -1, 0 or 1 and not just a
        // sign. Swapping the arguments must flip it, as sorting needs.
        EXPECT_EQ(naturalCompare(a, b), c.expected) << c.a << " vs " << c.b;
        EXPECT_EQ(naturalCompare(b, a), -c.expected) << c.b << " vs " << c.a;
    }
}

TEST(NaturalOrder, digitsAfterADotAreAFraction)
{
    EXPECT_EQ(naturalCompareIgnoringCase(QStringLiteral(".300"), QStringLiteral(".30")), 0);
    EXPECT_LT(naturalCompare(QStringLiteral(".300 Blackout"), QStringLiteral(".30 cal")), 0);
    // As fractions 0.56 is less than 0.7; read as whole numbers, 56 would come after 7.
    EXPECT_LT(naturalCompare(QStringLiteral("5.56"), QStringLiteral("5.7")), 0);
}

TEST(NaturalOrder, ignoringCaseTreatsCaseAndOuterBlanksAsEqual)
{
    EXPECT_EQ(naturalCompareIgnoringCase(QStringLiteral(" Federal "), QStringLiteral("federal")), 0);
    // The strict comparison still tells these two apart, so names that differ only in case or
    // blanks keep a fixed order.
    EXPECT_NE(naturalCompare(QStringLiteral(" Federal "), QStringLiteral("federal")), 0);
    EXPECT_LT(naturalCompareIgnoringCase(QStringLiteral(".223 Rem"), QStringLiteral(".25 ACP")), 0);
}
