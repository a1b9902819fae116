/*
 * Checks how ammunition descriptions typed in different ways are recognised as the same. Caliber,
 * brand and load are each reduced to a canonical key through aliases. Those keys decide whether
 * new ammunition fits a stored lot, and among the lots that fit, the best one is chosen by grain,
 * load and stock.
 */
#include "app/services/ammo_match.h"

#include <gtest/gtest.h>

using data::Record;
using data::Value;
using services::canonicalBrand;
using services::canonicalCaliber;
using services::canonicalLoad;
using services::sameCaliber;

TEST(AmmoMatch, sameCaliber_followsTheAliasTable)
{
    // Near names must stay apart as firmly as aliases must meet: .380 Auto is 9mm Kurz but not
    // 9mm, and .223 is not 5.56. A value that is missing, blank or only punctuation names no
    // caliber, so it does not even match its own like.
    const struct {
        Value a;
        Value b;
        bool same;
    } cases[] = {
        {Value("9mm Luger"), Value("9x19 Parabellum"), true},
        {Value("9mm"), Value("9MM LUGER"), true},
        {Value(".380 Auto"), Value("9mm Kurz"), true},
        {Value(".380 ACP"), Value("9mm"), false},
        {Value(".22"), Value(".22 LR"), true},
        {Value(".223"), Value("5.56"), false},
        {Value(".223 Remington"), Value(".223 Rem"), true},
        {Value("5.56x45mm NATO"), Value("5.56 NATO"), true},
        {Value(".40 S&W"), Value("40 Smith & Wesson"), true},
        {Value("6.5 Grendel"), Value("6.5 grendel"), true},
        {Value("6.5 Grendel"), Value("6.5 Creedmoor"), false},
        {Value("12 gauge"), Value("12ga"), true},
        {Value(".410 bore"), Value("410 GA"), true},
        {Value(""), Value(""), false},
        {Value(), Value(), false},
        {Value("!!"), Value("--"), false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(sameCaliber(c.a, c.b), c.same) << c.a.toString().toStdString() << " / " << c.b.toString().toStdString();
}

TEST(AmmoMatch, canonicalKeys_ofAliasesAndUnknownNames)
{
    EXPECT_EQ(canonicalCaliber(Value("9mm Parabellum")), QStringLiteral("9mm"));
    // A name without an alias keeps its letters and digits, in lower case: "6.5 Grendel" loses the
    // point and the space and becomes "65grendel".
    EXPECT_EQ(canonicalCaliber(Value("6.5 Grendel")), QStringLiteral("65grendel"));
    EXPECT_EQ(canonicalBrand(Value("S&B")), QStringLiteral("sellierandbellot"));
    EXPECT_EQ(canonicalBrand(Value("Sellier & Bellot")), QStringLiteral("sellierandbellot"));
    EXPECT_EQ(canonicalBrand(Value("Sellier Bellot")), QStringLiteral("sellierandbellot"));
    EXPECT_EQ(canonicalBrand(Value("Federal American Eagle")), canonicalBrand(Value("AE")));
    // A product line with a key of its own must not fall back to the brand it starts with.
    EXPECT_NE(canonicalBrand(Value("Federal Premium")), canonicalBrand(Value("Federal")));
    EXPECT_EQ(canonicalLoad(Value("Full Metal Jacket")), QStringLiteral("fmj"));
    EXPECT_NE(canonicalLoad(Value("JHP")), canonicalLoad(Value("Hollow point")));
}

namespace {

// Details left out stay empty values, which stand for unknown, and the lot is marked as not
// deleted so that it can be chosen.
Record lot(const char* id, const char* caliber, const char* brand, Value grain = {}, Value load = {},
           Value lotNumber = {}, qint64 quantity = 0)
{
    return Record{{"id", id},       {"caliber", caliber},      {"brand", brand}, {"grain", grain},
                  {"load", load},   {"lotNumber", lotNumber},  {"quantity", quantity}, {"deleted", false}};
}

} // namespace

TEST(AmmoMatch, newAmmoMatchesLot_checksEachDetail)
{
    const Record federal124 = lot("a", "9mm Luger", "Federal", 124, "FMJ", "A-123");
    // Caliber and brand must both be given and agree. Grain, load and lot number count only when
    // given: " 124 " is read as 124, while "heavy" is no number and is treated as not given. Lot
    // numbers are compared without case or punctuation, so "a123" fits "A-123". A lot of arrows is
    // refused even when caliber and brand agree.
    const struct {
        Record details;
        Record lot;
        bool fits;
    } cases[] = {
        {Record{{"caliber", "9x19"}, {"brand", "federal"}}, federal124, true},
        {Record{{"caliber", "9x19"}, {"brand", "federal"}, {"grain", " 124 "}}, federal124, true},
        {Record{{"caliber", "9x19"}, {"brand", "federal"}, {"grain", 115}}, federal124, false},
        {Record{{"caliber", "9x19"}, {"brand", "federal"}, {"grain", "heavy"}}, federal124, true},
        {Record{{"caliber", "9x19"}, {"brand", "federal"}, {"load", "Full Metal Jacket"}}, federal124, true},
        {Record{{"caliber", "9x19"}, {"brand", "federal"}, {"load", "JHP"}}, federal124, false},
        {Record{{"caliber", "9x19"}, {"brand", "federal"}, {"lotNumber", "a123"}}, federal124, true},
        {Record{{"caliber", "9x19"}, {"brand", "federal"}, {"lotNumber", "B-9"}}, federal124, false},
        {Record{{"caliber", "9x19"}, {"brand", "Federal Premium"}}, federal124, false},
        {Record{{"caliber", "9x19"}}, federal124, false},
        {Record{{"brand", "Federal"}}, federal124, false},
        {Record{{"caliber", ".380 Auto"}, {"brand", "Federal"}}, federal124, false},
        {Record{{"caliber", "9mm"}, {"brand", "Federal"}}, Record{{"lotType", "Arrows"}, {"caliber", "9mm"}, {"brand", "Federal"}}, false},
        {Record{{"caliber", "9mm"}, {"brand", "Federal"}}, lot("b", "9mm", "Federal"), true},
    };
    int row = 0;
    for (const auto& c : cases)
        EXPECT_EQ(services::newAmmoMatchesLot(c.details, c.lot), c.fits) << "case " << row++;
}

TEST(AmmoMatch, findMatchingLot_prefersKnownGrainThenLoadThenStock)
{
    const Record details{{"caliber", "9mm"}, {"brand", "Federal"}, {"grain", 124}, {"load", "FMJ"}};
    // The stocks run against the ranking: the lot with both details holds only 5, the one with the
    // grain 500 and the one with the load 900. A choice made by stock first would therefore pick
    // the wrong lot.
    const Record grainAndLoad = lot("grainAndLoad", "9mm", "Federal", 124, "FMJ", {}, 5);
    const Record grainOnly = lot("grainOnly", "9mm", "Federal", 124, {}, {}, 500);
    const Record loadOnly = lot("loadOnly", "9mm", "Federal", {}, "FMJ", {}, 900);
    const Record bigStock = lot("bigStock", "9mm", "Federal", 124, "FMJ", {}, 50);
    // This lot and the one of another brand have the largest stock and the right grain and load,
    // so only being ruled out beforehand can keep them from winning.
    Record deleted = lot("deleted", "9mm", "Federal", 124, "FMJ", {}, 1000);
    deleted.set("deleted", true);
    const Record other = lot("other", "9mm", "Hornady", 124, "FMJ", {}, 1000);

    auto idOf = [](const std::optional<Record>& found) {
        return found ? found->value("id").toString().toStdString() : std::string("none");
    };
    EXPECT_EQ(idOf(services::findMatchingLot(details, {loadOnly, grainOnly, grainAndLoad})), "grainAndLoad");
    EXPECT_EQ(idOf(services::findMatchingLot(details, {loadOnly, grainOnly})), "grainOnly");
    // Grain and load are equal here, so the stock of 50 beats 5. The next check swaps the order to
    // show that the position in the list plays no part.
    EXPECT_EQ(idOf(services::findMatchingLot(details, {grainAndLoad, bigStock})), "bigStock");
    EXPECT_EQ(idOf(services::findMatchingLot(details, {bigStock, grainAndLoad})), "bigStock");
    // A copy equal in all but its id: on a full tie the lot that comes first in the list is kept.
    Record sameStock = grainAndLoad;
    sameStock.set("id", "sameStock");
    EXPECT_EQ(idOf(services::findMatchingLot(details, {grainAndLoad, sameStock})), "grainAndLoad");
    EXPECT_EQ(idOf(services::findMatchingLot(details, {deleted, other})), "none");
    EXPECT_EQ(idOf(services::findMatchingLot(details, {})), "none");
}
