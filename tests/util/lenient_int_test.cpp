/*
 * Checks two readers of typed numbers. parseLenientInt turns loose text, with a mark before the
 * number or a unit after it, into a rounded whole number, or gives none if the text is unclear or
 * the number too large. isPlainNumber only answers whether the text is a number and nothing else,
 * so "~5" and "5 rds" pass the first and fail the second.
 */
#include "app/util/lenient_int.h"

#include <gtest/gtest.h>

#include <limits>

TEST(ParseLenientInt, readsNumbersTypedWithMarksAndUnits)
{
    constexpr qint64 max = std::numeric_limits<qint64>::max();
    // Halves are rounded up, on the whole fraction and not digit by digit: 2.5 gives 3, but
    // 1.49999 gives 1. At the largest qint64 a fraction of .4 rounds down and still fits.
    const struct {
        const char* text;
        qint64 number;
    } cases[] = {
        {"~1,200 rds", 1200},
        {"3.6", 4},
        {"500 gr.", 500},
        {"1200rds", 1200},
        {"2.5", 3},
        {"0.4", 0},
        {"0.5", 1},
        {"1.49999", 1},
        {"\xE2\x89\x88 50 rounds", 50},
        {"+20", 20},
        {"  42  ", 42},
        {"007", 7},
        {"1,234,567", 1234567},
        {"1,200.5 rds", 1201},
        {"65%", 65},
        {"16\" barrel", 16},
        {"12 o'clock", 12},
        {"5.", 5}, // the point alone is read as a unit
        {"40 cal.", 40},
        {"9223372036854775807", max},
        {"9,223,372,036,854,775,807.4", max},
        {"\t~\u00a07 boxes\u2003", 7},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const std::optional<qint64> read = parseLenientInt(QString::fromUtf8(c.text));
        // Reading an empty optional is undefined, so the test stops here if there is no number.
        ASSERT_TRUE(read.has_value());
        EXPECT_EQ(*read, c.number);
    }
}

TEST(ParseLenientInt, refusesTextThatIsNotOneNumber)
{
    // Commas must part groups of exactly three digits, which rules out both "1,20" and "1,2345". A
    // second number is refused wherever it stands, as in "12 1/2" or "5 rds 3".
    const char* const cases[] = {
        "",
        "   ",
        "1,20",
        "12 1/2",
        "-5",
        "1.200,50",
        "1,2345",
        "abc",
        "rds 20",
        "~~5",
        "3 #4 buck",
        ".5",
        "1 000",
        "5 rds 3",
        "100 rds 9mm", // a unit word holds no digits
        "\xD9\xA3",   // an Arabic-Indic digit three
        "\xEF\xBC\x95", // a full-width digit five
        "5 r\xC3\xBC",  // a unit letter outside A to Z
    };
    for (const char* text : cases) {
        SCOPED_TRACE(text);
        EXPECT_FALSE(parseLenientInt(QString::fromUtf8(text)).has_value());
    }
}

TEST(ParseLenientInt, givesNoneBeyondTheLargestWholeNumber)
{
    // The first is one more than the largest qint64. The one ending in .5 has a whole part that
    // fits, but rounding carries it past the limit.
    const char* const cases[] = {
        "9223372036854775808",
        "9,223,372,036,854,775,808",
        "9223372036854775807.5",
        "99999999999999999999999999 rds",
    };
    for (const char* text : cases) {
        SCOPED_TRACE(text);
        EXPECT_FALSE(parseLenientInt(QString::fromUtf8(text)).has_value());
    }
}

TEST(IsPlainNumber, recognisesOneNumberWithOptionalDollarAndMinus)
{
    // The dollar sign comes before the minus: "$ -1,234.50" is plain and "-$5" is not. A point
    // needs digits after it here, although parseLenientInt accepts "5.".
    const struct {
        const char* text;
        bool plain;
    } cases[] = {
        {"42", true},
        {" $ -1,234.50 ", true},
        {"$5", true},
        {"-0.5", true},
        {"1,000", true},
        {"1000.25", true},
        {"", false},
        {"$", false},
        {"-", false},
        {"1,00", false},
        {"5 rds", false},
        {"--5", false},
        {"-$5", false},
        {"1.2.3", false},
        {"~5", false},
        {"1.", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(isPlainNumber(QString::fromUtf8(c.text)), c.plain);
    }
}
