/*
 * Checks the small functions that read meaning out of loose records: ownership, links, lot kinds,
 * stock, age, units, joined texts, condition, years and ounces. They work on the record or text
 * passed in, without a database, and the year check takes its clock as an argument. The cases show
 * where a function is lenient, trimming or ignoring case, and where it compares exactly or throws
 * on the wrong kind of value. Some build on others: ammo details use the units, and the condition
 * choices depend on whether the item is an antique.
 */
#include "app/models/record_helpers.h"
#include "app/data/row_errors.h"
#include "support/fixed_clock.h"

#include <gtest/gtest.h>

#include <QDateTime>

using data::Record;
using data::Value;

TEST(RecordHelpersPredicates, isLostOrStolen_trimsAndIgnoresCase)
{
    // The whole trimmed text has to match, so "Lost item" is false although it starts with the
    // word. A null value is false as well, and so is a record without the key.
    const struct {
        Value reason;
        bool expected;
    } cases[] = {
        {Value(" Lost "), true},  {Value("STOLEN"), true},     {Value(" stolen\t"), true},
        {Value("Lost item"), false}, {Value("Sold"), false}, {Value(), false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(models::isLostOrStolen(Record{{"dispositionReason", c.reason}}), c.expected) << c.reason.toString().toStdString();
    EXPECT_FALSE(models::isLostOrStolen(Record{}));
}

TEST(RecordHelpersPredicates, ownership_comparesExactly)
{
    // Neither case nor spaces are forgiven here, unlike the disposition reason above.
    EXPECT_TRUE(models::isTrustOwned(Record{{"registeredTo", "Trust"}}));
    EXPECT_FALSE(models::isTrustOwned(Record{{"registeredTo", "trust"}}));
    EXPECT_FALSE(models::isTrustOwned(Record{{"registeredTo", " Trust"}}));
    EXPECT_FALSE(models::isTrustOwned(Record{}));
    EXPECT_TRUE(models::isCorporationOwned(Record{{"registeredTo", "Corporation"}}));
    EXPECT_FALSE(models::isCorporationOwned(Record{{"registeredTo", "Trust"}}));
}

TEST(RecordHelpersPredicates, isLinked_needsOneCharacterNotTrimmed)
{
    // A single space counts as a link, because the id is tested for being empty and is not
    // trimmed.
    EXPECT_TRUE(models::isLinked(Record{{"linkedItemId", " "}}));
    EXPECT_FALSE(models::isLinked(Record{{"linkedItemId", ""}}));
    EXPECT_FALSE(models::isLinked(Record{{"linkedItemId", Value()}}));
    EXPECT_FALSE(models::isLinked(Record{}));

    // Needs both a link and the exact status text; the last case has the status but no link and is
    // refused.
    EXPECT_TRUE(models::isStoredSeparately(Record{{"linkedItemId", " "}, {"linkStatus", "Stored separately"}}));
    EXPECT_FALSE(models::isStoredSeparately(Record{{"linkedItemId", " "}, {"linkStatus", "stored separately"}}));
    EXPECT_FALSE(models::isStoredSeparately(Record{{"linkStatus", "Stored separately"}}));
}

TEST(RecordHelpersPredicates, lotKinds_followLotTypeAndCaliber)
{
    // A missing or blank lot type means cartridges, so ordinary ammunition needs no type.
    EXPECT_TRUE(models::isCartridgeLot(Record{}));
    EXPECT_TRUE(models::isCartridgeLot(Record{{"lotType", "   "}}));
    EXPECT_FALSE(models::isCartridgeLot(Record{{"lotType", "Arrows"}}));

    EXPECT_TRUE(models::isShotgunLot(Record{{"caliber", "12 gauge"}}));
    // The lot type comes first: arrows with a gauge caliber are not a shotgun lot.
    EXPECT_FALSE(models::isShotgunLot(Record{{"lotType", "Arrows"}, {"caliber", "12 gauge"}}));
    EXPECT_FALSE(models::isShotgunLot(Record{{"caliber", "9mm"}}));

    EXPECT_TRUE(models::isFavoriteLot(Record{{"favorite", true}}));
    // The text "true" is not the boolean and gives false without throwing.
    EXPECT_FALSE(models::isFavoriteLot(Record{{"favorite", "true"}}));
    EXPECT_FALSE(models::isFavoriteLot(Record{}));
}

TEST(RecordHelpersPredicates, isCartridgeLot_rejectsANonTextLotType)
{
    // Contrast with the favorite flag above: a lot type of the wrong kind throws.
    EXPECT_THROW(models::isCartridgeLot(Record{{"lotType", 3}}), data::TypeError);
}

TEST(RecordHelpersPredicates, isLowStock_comparesThresholdWithQuantity)
{
    // Low means the quantity is at or below the threshold: with 10, a quantity of 10 is low and 11
    // is not. A missing quantity counts as 0. Without a threshold nothing is low, not even an
    // empty lot, but a threshold of 0 does report a quantity of 0.
    const struct {
        Record record;
        bool expected;
    } cases[] = {
        {Record{{"lowStockThreshold", 10}, {"quantity", 10}}, true},
        {Record{{"lowStockThreshold", 10}, {"quantity", 11}}, false},
        {Record{{"lowStockThreshold", 10}}, true},
        {Record{{"lowStockThreshold", 0}, {"quantity", 0}}, true},
        {Record{{"quantity", 0}}, false},
        {Record{{"lowStockThreshold", Value()}, {"quantity", 0}}, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(models::isLowStock(c.record), c.expected);
}

TEST(RecordHelpersPredicates, isAntique_readsFlagOrYear)
{
    // Either sign is enough: a false flag does not overrule the year 1898. The limit is exclusive,
    // so 1898 is antique and 1899 is not. A year may be text if the whole text is a number; "about
    // 1850" is not searched for one.
    const struct {
        Record record;
        bool expected;
    } cases[] = {
        {Record{{"antique", true}}, true},
        {Record{{"antique", false}, {"manufactureYear", 1898}}, true},
        {Record{{"manufactureYear", 1899}}, false},
        {Record{{"manufactureYear", "1899"}}, false},
        {Record{{"manufactureYear", "1850"}}, true},
        {Record{{"manufactureYear", "about 1850"}}, false},
        {Record{}, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(models::isAntique(c.record), c.expected);
}

TEST(RecordHelpersPredicates, isGaugeCaliber_recognisesGaugesAndTheFourTen)
{
    // A number followed by "ga" or "gauge" counts, with a space, a hyphen or nothing between, and
    // other words may stand around it. The 410 needs its dot or the word "bore": a bare "410" is
    // refused. The dot must not follow a digit, so "1.410" is no match.
    const struct {
        const char* text;
        bool expected;
    } cases[] = {
        {"12 gauge", true}, {"20 gauge", true}, {"410 bore", true}, {".410", true},  {"20ga", true},
        {"12-ga.", true},   {"28 Gauge Mag", true}, {"16 GA", true}, {"Shotgun .410 shells", true},
        {"410", false},     {".22 LR", false},  {"9mm", false},      {"1.410", false}, {"gauge", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(models::isGaugeCaliber(Value(c.text)), c.expected) << c.text;
    // A number is no caliber text and gives false instead of an error.
    EXPECT_FALSE(models::isGaugeCaliber(Value(12)));
    EXPECT_FALSE(models::isGaugeCaliber(Value()));
}

TEST(RecordHelpersUnits, ammoUnit_followsLotType)
{
    // Blank and missing types fall back to rounds, while an unknown type falls to pieces. The
    // match keeps case, so "arrows" in small letters is counted in pieces.
    const struct {
        Value lotType;
        const char* unit;
        const char* shortUnit;
    } cases[] = {
        {Value(), "rounds", "rds"},
        {Value(" "), "rounds", "rds"},
        {Value("Arrows"), "arrows", "arrows"},
        {Value("Crossbow bolts"), "bolts", "bolts"},
        {Value("Broadheads"), "pieces", "pcs"},
        {Value("arrows"), "pieces", "pcs"},
    };
    for (const auto& c : cases) {
        const Record lot{{"lotType", c.lotType}};
        EXPECT_EQ(models::ammoUnit(lot), QString::fromUtf8(c.unit));
        EXPECT_EQ(models::ammoUnitShort(lot), QString::fromUtf8(c.shortUnit));
    }
}

TEST(RecordHelpersUnits, accessoryQuantity_defaultsToOne)
{
    // A missing quantity means one accessory, but a stored 0 stays 0. Ammo differs: there a
    // missing quantity reads as 0.
    EXPECT_EQ(models::accessoryQuantity(Record{}), 1);
    EXPECT_EQ(models::accessoryQuantity(Record{{"quantity", 0}}), 0);
    EXPECT_EQ(models::accessoryQuantity(Record{{"quantity", 7}}), 7);
    EXPECT_THROW(models::accessoryQuantity(Record{{"quantity", "7"}}), data::TypeError);
}

TEST(RecordHelpersJoin, join_dropsBlankPartsAndTrims)
{
    // Parts are trimmed and blank ones dropped before the separator goes in, so no doubled or
    // trailing separator appears. If nothing is left the result is an empty string. Numbers are
    // written as text: 12 and "x" give "12-x".
    EXPECT_EQ(models::join({Value(" Alpha "), Value(""), Value("19")}), QStringLiteral("Alpha 19"));
    EXPECT_EQ(models::join({Value("Alpha"), Value()}), QStringLiteral("Alpha"));
    EXPECT_EQ(models::join({Value(" "), Value()}, QStringLiteral(" / ")), QString());
    EXPECT_EQ(models::join({Value(12), Value("x")}, QStringLiteral("-")), QStringLiteral("12-x"));
}

TEST(RecordHelpersJoin, sn_prefixesTrimmedSerial)
{
    EXPECT_EQ(models::sn(Value(" 123 ")), Value("SN 123"));
    // A blank serial gives a null value and not a bare "SN", so that join drops it.
    EXPECT_EQ(models::sn(Value("  ")), Value());
    EXPECT_EQ(models::sn(Value()), Value());
}

TEST(RecordHelpersAmmoDetails, shotgunSlugLot_withCount)
{
    // The load and the shot load type both say "Slug", yet the word appears once. The shot size
    // "#4" is left out, as this lot holds slugs, and the slug type takes its place.
    const Record lot{{"caliber", "12 gauge"}, {"shellLength", "3\""}, {"load", "Slug"},
                     {"shotLoadType", "Slug"}, {"slugType", "Sabot"}, {"shotSize", "#4"},
                     {"quantity", 25}, {"packaging", "1 box"}};
    EXPECT_EQ(models::ammoDetails(lot, true), QStringLiteral("Slug \u2022 3\" \u2022 Sabot \u2022 25 rds \u2022 1 box"));
    // The count is left out unless asked for; the packaging stays in both forms.
    EXPECT_EQ(models::ammoDetails(lot), QStringLiteral("Slug \u2022 3\" \u2022 Sabot \u2022 1 box"));
}

TEST(RecordHelpersAmmoDetails, partsByLotKind)
{
    // The lot kind decides which parts count. Arrows with a gauge caliber leave out the shot size
    // "#8" but keep the 100 grains, and their count is in arrows. The shot lot shows "#8" without
    // the words of its load type. With the count asked for, a missing quantity still prints "0
    // rds".
    const struct {
        Record lot;
        bool withCount;
        const char* expected;
    } cases[] = {
        {Record{{"caliber", "9mm"}, {"load", "FMJ"}, {"grain", 115}}, false, "FMJ \u2022 115 gr"},
        {Record{{"caliber", "9mm"}}, true, "0 rds"},
        {Record{{"caliber", "20 gauge"}, {"shotLoadType", "Shot (birdshot/buckshot)"}, {"shotSize", "#8"},
                {"quantity", 100}},
         true, "#8 \u2022 100 rds"},
        {Record{{"lotType", "Arrows"}, {"caliber", "12 gauge"}, {"shotSize", "#8"}, {"grain", 100},
                {"quantity", 12}},
         true, "Arrows \u2022 100 gr \u2022 12 arrows"},
        {Record{{"lotType", " Broadheads "}, {"packaging", " pack "}}, false, "Broadheads \u2022 pack"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(models::ammoDetails(c.lot, c.withCount), QString::fromUtf8(c.expected));
}

TEST(RecordHelpersCondition, conditionChoicesFor_antiqueOrModern)
{
    // Antiques and modern items have separate lists, of 7 and 11 choices, and the same rule as
    // isAntique picks between them: the flag here, the year 2001 below.
    EXPECT_EQ(models::conditionChoicesFor(Record{{"antique", true}}).size(), 7);
    EXPECT_EQ(models::conditionChoicesFor(Record{{"antique", true}}).first(), QStringLiteral("Factory New"));
    const QStringList modern = models::conditionChoicesFor(Record{{"manufactureYear", 2001}});
    EXPECT_EQ(modern.size(), 11);
    EXPECT_EQ(modern.first(), QStringLiteral("New in Box (NIB)"));
    EXPECT_EQ(modern.last(), QStringLiteral("Other"));
}

TEST(RecordHelpersCondition, conditionSummary_collectsParts)
{
    // "Other" gives way to the trimmed free text, and stays if that text is blank. A blank
    // refinisher leaves "refinished" without brackets. A finish percentage stored as text is
    // passed over without an error, and a false flag adds nothing. When no part is left the result
    // is nullopt, not an empty string.
    const struct {
        Record record;
        std::optional<QString> expected;
    } cases[] = {
        {Record{{"condition", "Very Good"}, {"finishPercent", 95}, {"originalBox", true}, {"refinished", true},
                {"refinishedBy", "Factory"}},
         QStringLiteral("Very Good, 95% finish, orig. box, refinished (Factory)")},
        {Record{{"condition", "Other"}, {"conditionOther", " "}}, QStringLiteral("Other")},
        {Record{{"condition", "Other"}, {"conditionOther", "  refinished  "}}, QStringLiteral("refinished")},
        {Record{{"originalPapers", true}, {"refinished", true}, {"refinishedBy", " "}, {"nonOriginalParts", true}},
         QStringLiteral("orig. papers, refinished, non-orig. parts")},
        {Record{{"finishPercent", "95"}, {"originalBox", false}}, std::nullopt},
        {Record{}, std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(models::conditionSummary(c.record), c.expected);
}

TEST(RecordHelpersValidateYear, checksFormAndRange)
{
    // With the clock in 2025 the highest year is 2026, one past the current one. Fixing the clock
    // keeps the expected message from changing with the calendar.
    const Clock in2025 = fixedClock(QDateTime(QDate(2025, 6, 15), QTime(12, 0)));
    const QString range = QStringLiteral("Year must be between 1700 and 2026");
    const QString form = QStringLiteral("Enter a 4-digit year");
    // Nullopt means accepted, and blank input is accepted too, so the year is optional. The form
    // is checked before the range: "19" gets the message about four digits, not the one about
    // 1700. "+201" has four characters but not four digits, while the spaces around " 2019 " do no
    // harm.
    const struct {
        const char* text;
        std::optional<QString> expected;
    } cases[] = {
        {"", std::nullopt},     {"   ", std::nullopt}, {" 2019 ", std::nullopt}, {"1700", std::nullopt},
        {"2026", std::nullopt}, {"1699", range},       {"2027", range},          {"19", form},
        {"20190", form},        {"20a9", form},        {"+201", form},
    };
    for (const auto& c : cases)
        EXPECT_EQ(models::validateYear(QString::fromUtf8(c.text), in2025), c.expected) << c.text;
}

TEST(RecordHelpersParseOunces, readsWholeDecimalAndFractionForms)
{
    // A whole number and a fraction add up, with a space or a hyphen between: "1-1/8 oz" is 1 +
    // 0.125 = 1.125. A decimal cannot take a fraction after it, so "1.5 1/2" fails. Zero is
    // refused in both forms, "0" and "0/8", as is a zero denominator. The expected weights are
    // exact in binary, so plain equality of doubles is enough.
    const struct {
        const char* text;
        std::optional<double> expected;
    } cases[] = {
        {"1 1/8", 1.125},         {"1-1/8 oz", 1.125}, {"9/8", 1.125},  {"1.125 ounces", 1.125},
        {"7/8 oz", 0.875},        {"1 OZ.", 1.0},      {" 2 ounce ", 2.0}, {"0", std::nullopt},
        {"1.5 1/2", std::nullopt}, {"1/0", std::nullopt}, {"one", std::nullopt}, {"", std::nullopt},
        {"oz", std::nullopt},     {"0/8", std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(models::parseOunces(QString::fromUtf8(c.text)), c.expected) << c.text;
}
