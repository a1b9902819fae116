/*
 * Tests how the text of a CSV cell becomes a stored value. Each case table feeds one parameterised
 * test: the first goes through parseCell() with the field's specification, the second does the
 * same for a date field under several time zones, and the third calls parseDate() directly. A cell
 * result carries a value and an optional error, and both are checked because a refused cell may
 * still give a value. The clock is always passed in, so the results do not depend on the day of
 * the run.
 */
#include "app/models/field_catalogue.h"
#include "app/services/csv/cell_reading.h"

#include "services/csv/csv_test_values.h"

#include <gtest/gtest.h>

using namespace services::csv;
using data::Value;

namespace {

const models::FieldSpec& field(const models::FieldList& fields, const char* key)
{
    const models::FieldSpec* found = models::findField(fields, QString::fromLatin1(key));
    // A misspelt key in a case table ends that test with the key as its message instead of
    // dereferencing null.
    if (!found)
        throw std::logic_error(key);
    return *found;
}

struct CellCase {
    const char* name;
    // A function rather than the list itself, so the catalogue is not asked for until the test
    // runs and not while the table is being built.
    const models::FieldList& (*fields)();
    const char* key;
    QString text;
    // Left empty for a cell that stores nothing. That alone is no refusal: "Individual" as
    // registered owner gives an empty value and no error.
    Value value;
    // The full message, which starts with the label of the field and not with its key. "maybe" in
    // a Yes or No field gives this and the value false together.
    std::optional<QString> error;
};

// Prices become whole cents by exact decimal rounding: 1.015 is 101.5 cents and gives 102, while a
// binary double lies just below 1.015 and would give 101. The largest price is the largest qint64
// in cents, so one cent more is refused. A leading apostrophe is dropped before "=" but kept in
// "'abc". Unknown text is treated by field: a bow type is kept as typed, a lot type is refused,
// and a registered owner becomes empty.
const CellCase kCellCases[] = {
    {"empty_givesNothing", models::firearmFields, "make", "  ", {}, {}},
    {"emptyBoolean_givesFalse", models::firearmFields, "curioRelic", "", false, {}},
    {"text_trimmedAndUnguarded", models::firearmFields, "make", " '=HYPERLINK(x) ", "=HYPERLINK(x)", {}},
    {"text_apostropheOfItsOwnKept", models::firearmFields, "make", "'abc", "'abc", {}},
    {"priceWithDollarAndCommas", models::firearmFields, "purchasePriceCents", "$1,299.99", qint64(129999), {}},
    {"priceAccountingFormat_blankAfterTheDollar", models::firearmFields, "purchasePriceCents", " $ 1,234.00 ",
     qint64(123400), {}},
    {"priceNineNinetyNine", models::firearmFields, "purchasePriceCents", "$9.99", qint64(999), {}},
    {"priceHalfCent_roundsAwayFromZero", models::firearmFields, "purchasePriceCents", "0.005", qint64(1), {}},
    {"priceJustBelowHalf_roundsDown", models::firearmFields, "purchasePriceCents", "2.00499", qint64(200), {}},
    {"priceExactDecimal_noBinaryDrift", models::firearmFields, "purchasePriceCents", "1.015", qint64(102), {}},
    {"priceExponent", models::firearmFields, "purchasePriceCents", "1.5e3", qint64(150000), {}},
    {"priceWithoutWholeDigits", models::firearmFields, "purchasePriceCents", "$.99", qint64(99), {}},
    {"pricePlusSign", models::firearmFields, "purchasePriceCents", "+650", qint64(65000), {}},
    {"priceNegative_refused", models::firearmFields, "purchasePriceCents", "-5", {},
     "Purchase price: \"-5\" is not an amount"},
    {"priceMinusZero_isZero", models::firearmFields, "purchasePriceCents", "-0.00", qint64(0), {}},
    {"priceTooLarge_refused", models::firearmFields, "purchasePriceCents", "92233720368547758.08", {},
     "Purchase price: \"92233720368547758.08\" is not an amount"},
    {"priceLargestThatFits", models::firearmFields, "purchasePriceCents", "92233720368547758.07",
     qint64(9223372036854775807LL), {}},
    {"priceHugeExponent_refused", models::firearmFields, "purchasePriceCents", "1e400", {},
     "Purchase price: \"1e400\" is not an amount"},
    {"priceWord_refused", models::firearmFields, "purchasePriceCents", "free", {},
     "Purchase price: \"free\" is not an amount"},
    {"integerWithUnit", models::firearmFields, "roundCount", "~1,200 rds", qint64(1200), {}},
    {"integerFraction_refused", models::firearmFields, "roundCount", "12 1/2", {},
     "Round count: \"12 1/2\" is not a number"},
    {"integerAboveMax_refused", models::firearmFields, "finishPercent", "150", {}, "Original finish %: 150 is more than 100"},
    {"integerAtMax_accepted", models::firearmFields, "finishPercent", "100", qint64(100), {}},
    {"booleanYes", models::firearmFields, "curioRelic", "YES", true, {}},
    {"booleanCheckMark", models::firearmFields, "curioRelic", "\u2713", true, {}},
    {"booleanDash_isNo", models::firearmFields, "curioRelic", "-", false, {}},
    {"booleanMaybe_falseWithRefusal", models::firearmFields, "curioRelic", "maybe", false,
     "Curio & Relic eligible: \"maybe\" is not Yes or No"},
    {"yearValid", models::firearmFields, "manufactureYear", "1998", qint64(1998), {}},
    {"yearTwoDigits_refused", models::firearmFields, "manufactureYear", "98", {},
     "Manufacture year: Enter a 4-digit year"},
    {"yearTooLate_refused", models::firearmFields, "manufactureYear", "2026", {},
     "Manufacture year: Year must be between 1700 and 2025"},
    {"conditionGradeAnyCase", models::firearmFields, "condition", "very good", "Very Good", {}},
    {"conditionAntiqueGrade", models::firearmFields, "condition", "factory new", "Factory New", {}},
    {"conditionOtherText_kept", models::firearmFields, "condition", "'=odd", "=odd", {}},
    {"registeredToTrust", models::firearmFields, "registeredTo", "My Family Trust", "Trust", {}},
    {"registeredToCorporation_anyCase", models::firearmFields, "registeredTo", "CORPORATION", "Corporation", {}},
    {"registeredToIndividual_isEmpty", models::firearmFields, "registeredTo", "Individual", {}, {}},
    {"registeredToAnythingElse_isEmpty", models::firearmFields, "registeredTo", "LLC", {}, {}},
    {"choiceOptionOtherCase", models::bowFields, "bowType", "compound", "Compound", {}},
    {"choiceNoOption_keptAsTyped", models::bowFields, "bowType", "Atlatl", "Atlatl", {}},
    {"choiceNoneLabel_isEmpty", models::ammoFields, "muzzleVelocityUnit", "FPS", {}, {}},
    {"lotTypeArrows", models::ammoFields, "lotType", "arrows", "Arrows", {}},
    {"lotTypeCrossbowBolts", models::ammoFields, "lotType", "Crossbow bolts", "Crossbow bolts", {}},
    {"lotTypeFieldPoints", models::ammoFields, "lotType", "field-points", "Field points", {}},
    {"lotTypeCartridge_isEmpty", models::ammoFields, "lotType", "Ammunition", {}, {}},
    {"lotTypeUnknown_refused", models::ammoFields, "lotType", "rocks", {}, "Lot type: \"rocks\" is not a lot type"},
};

class ParseCell : public testing::TestWithParam<CellCase> {};

TEST_P(ParseCell, readsTheCell)
{
    const CellCase& c = GetParam();
    const CellResult result = parseCell(field(c.fields(), c.key), c.text, kClock);
    // The streamed text shows the value in readable form when the comparison fails.
    EXPECT_EQ(result.value, c.value) << result.value.toString().toStdString();
    EXPECT_EQ(result.error, c.error) << result.error.value_or("(none)").toStdString();
}

// GoogleTest needs the names to be unique and made of letters, digits and underscores, which is
// why the case names have no spaces.
INSTANTIATE_TEST_SUITE_P(Cases, ParseCell, testing::ValuesIn(kCellCases),
                         [](const auto& info) { return std::string(info.param.name); });

// A date cell gives the local midnight starting its day, in whatever zone the machine keeps.
struct DateCellCase {
    const char* name;
    QString text;
    // Only the day is expected, even for a cell with a time: 14:30 on 5 March is stored as the
    // start of 5 March. No day means an empty value.
    std::optional<QDate> day;
    std::optional<QString> error;
};

const DateCellCase kDateCellCases[] = {
    {"dateIso", "2024-03-05", QDate(2024, 3, 5), {}},
    {"dateIsoWithTime", "2024-03-05T14:30:00", QDate(2024, 3, 5), {}},
    {"dateUsShortYear", "3/5/24", QDate(2024, 3, 5), {}},
    {"dateFebruary30_refused", "2023-02-30", {}, "Date acquired: \"2023-02-30\" is not a date (use YYYY-MM-DD)"},
};

// Pairs a zone with a case, so a row of the date table runs once in each zone.
class ParseDateCell : public testing::TestWithParam<std::tuple<TestZone, DateCellCase>> {};

TEST_P(ParseDateCell, readsTheLocalMidnightOfTheDay)
{
    const auto& [zone, c] = GetParam();
    // Must be in place before the cell is parsed and before the expected midnight is worked out,
    // as both depend on the local zone.
    const TimeZoneGuard inZone(zone);
    const CellResult result = parseCell(field(models::firearmFields(), "purchaseDate"), c.text, kClock);
    // Worked out here and not in the table, because the same day starts at a different instant in
    // each zone: one hour ahead of UTC, 5 March starts at 23:00 UTC on 4 March.
    const Value midnight = c.day ? Value(QDateTime(*c.day, QTime(0, 0)).toMSecsSinceEpoch()) : Value();
    EXPECT_EQ(result.value, midnight) << result.value.toString().toStdString();
    EXPECT_EQ(result.error, c.error) << result.error.value_or("(none)").toStdString();
}

// The name has to tell the zone as well as the case, since names must be unique and each case
// comes back for every zone.
INSTANTIATE_TEST_SUITE_P(Zones, ParseDateCell,
                         testing::Combine(testing::ValuesIn(kDateTestZones), testing::ValuesIn(kDateCellCases)),
                         zonedCaseName<DateCellCase>);

struct DateCase {
    const char* name;
    QString text;
    std::optional<QDate> date;
    // Decides the century of a two-digit year. With 2024 here, 24 means 2024 and 25 means 1925.
    // Rows that leave it out get this default.
    QDateTime now = QDateTime(QDate(2024, 11, 2), QTime(10, 0));
};

// The pivot compares years and not days: on 1 January 2025, "3/5/25" is 5 March 2025 although that
// day is still to come. Text after the date is accepted when the year comes first, as in
// "2024-03-05 10:00", but refused after the US order. A day that does not exist, such as 31 April,
// is refused and not carried over into the next month.
const DateCase kDateCases[] = {
    {"yearFirstDashes", "2024-03-05", QDate(2024, 3, 5)},
    {"yearFirstSlashesSingleDigits", "2024/3/5", QDate(2024, 3, 5)},
    {"yearFirstDots", "2024.12.31", QDate(2024, 12, 31)},
    {"yearFirstWithTrailingTime", "2024-03-05 10:00", QDate(2024, 3, 5)},
    {"usOrderFourDigitYear", "12/31/1999", QDate(1999, 12, 31)},
    {"usOrderTwoDigitYearThisCentury", "3/5/24", QDate(2024, 3, 5)},
    {"usOrderTwoDigitYearAfterThisYear_lastCentury", "3/5/25", QDate(1925, 3, 5)},
    {"pivotFollowsTheClock", "3/5/25", QDate(2025, 3, 5), QDateTime(QDate(2025, 1, 1), QTime(0, 0))},
    {"usOrderTrailingText_refused", "3/5/24 noon", std::nullopt},
    {"threeDigitYear_refused", "3/5/245", std::nullopt},
    {"april31_refused", "2024-04-31", std::nullopt},
    {"feb29LeapYear", "2024-02-29", QDate(2024, 2, 29)},
    {"feb29OtherYear_refused", "2023-02-29", std::nullopt},
    {"month13_refused", "2024-13-01", std::nullopt},
    {"day0_refused", "2024-01-00", std::nullopt},
    {"words_refused", "March 5, 2024", std::nullopt},
    {"otherScriptDigits_refused", "\u0662\u0660\u0662\u0664-01-01", std::nullopt},
};

class ParseDate : public testing::TestWithParam<DateCase> {};

TEST_P(ParseDate, readsTheDate)
{
    // Compares optionals, so a refused text must give nullopt and not an invalid QDate.
    EXPECT_EQ(parseDate(GetParam().text, fixedClock(GetParam().now)), GetParam().date);
}

INSTANTIATE_TEST_SUITE_P(Cases, ParseDate, testing::ValuesIn(kDateCases),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
