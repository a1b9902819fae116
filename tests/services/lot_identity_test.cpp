/*
 * Checks how ammunition lots are compared: how a field value is normalised, which fields make up a
 * lot's identity, which stored lot counts as a duplicate, and in what order merge targets are
 * offered. The two builders give live lots that differ in lotType, which decides the fields that
 * are compared. Cases change single fields through with() and compare the ids of the results,
 * where "none" stands for no match.
 */
#include "app/services/lot_identity.h"
#include "support/record_edits.h"

#include <gtest/gtest.h>

using data::Record;
using data::RecordList;
using data::Value;
using services::findDuplicateLot;
using services::lotIdentity;
using services::mergeCandidates;

namespace {

// Leaves lotType out; such a lot is identified by calibre, brand, load and grain. The default
// updatedAt of 0 makes lots tie on age unless a test sets it.
Record cartridge(const char* id, const char* caliber, const char* brand, qint64 updatedAt = 0)
{
    return Record{{"id", id},          {"caliber", caliber}, {"brand", brand}, {"updatedAt", updatedAt},
                  {"deleted", false},  {"archived", false}};
}

Record arrows(const char* id, const char* brand)
{
    return Record{{"id", id},       {"lotType", "Arrows"}, {"brand", brand},    {"spine", "340"},
                  {"deleted", false}, {"archived", false}};
}

} // namespace

TEST(LotIdentity, normalizeLotValue_trimsCollapsesAndLowers)
{
    EXPECT_EQ(services::normalizeLotValue(Value("  Full   Metal\tJacket ")), QStringLiteral("full metal jacket"));
    // Numbers turn into their decimal text, and a null value becomes empty text, which an identity
    // then leaves out.
    EXPECT_EQ(services::normalizeLotValue(Value(124)), QStringLiteral("124"));
    EXPECT_EQ(services::normalizeLotValue(Value()), QString());
}

TEST(LotIdentity, identity_holdsOnlyApplyingFilledFields)
{
    // Model and spine do not apply to a cartridge, and the lot number is no part of the identity,
    // so all three are filled here and must be missing from the result.
    const Record lot{{"caliber", " 9mm "}, {"brand", "Federal"}, {"model", "ignored for cartridges"},
                     {"load", "FMJ"},      {"grain", 124},       {"lotNumber", "L1"}, {"spine", "340"}};
    const services::LotIdentity expected{{"caliber", "9mm"}, {"brand", "federal"}, {"load", "fmj"}, {"grain", "124"}};
    EXPECT_EQ(lotIdentity(lot), expected);

    // The arrow lot is given a calibre as well, which must not get into its identity.
    const services::LotIdentity arrowIdentity{{"lotType", "arrows"}, {"brand", "easton"}, {"spine", "340"}};
    EXPECT_EQ(lotIdentity(with(arrows("a", "Easton"), "caliber", "9mm")), arrowIdentity);
}

TEST(LotIdentity, findDuplicateLot_comparesEveryApplyingField)
{
    const Record federal = with(with(cartridge("f", "9mm", "Federal"), "load", "Full Metal Jacket"), "grain", 124);
    // A field filled on one side only counts as a difference, as with the load-only lot against
    // one with load and grain. Without a calibre or brand a cartridge matches nothing. In the
    // archived case the stored lot agrees in calibre, brand and grain and its load is null, so
    // only the flag rules it out.
    const struct {
        const char* name;
        Record lot;
        RecordList lots;
        std::string expected;
    } cases[] = {
        {"case and blanks differ only",
         with(with(cartridge("", "9MM", "  federal "), "load", "full   metal jacket"), "grain", 124), {federal}, "f"},
        {"no calibre", with(cartridge("", "", "Federal"), "grain", 124), {federal}, "none"},
        {"no brand", with(cartridge("", "9mm", ""), "grain", 124), {federal}, "none"},
        {"grain on one side only", with(cartridge("", "9mm", "Federal"), "load", "Full Metal Jacket"), {federal}, "none"},
        {"arrows differing in nock, fletching, lot number, calibre",
         with(with(with(with(arrows("", "Easton"), "nockType", "Pin"), "fletching", "Vanes"), "lotNumber", "9"),
              "caliber", "x"),
         {arrows("a", "Easton")}, "a"},
        {"arrows differing in spine", with(arrows("", "Easton"), "spine", "400"), {arrows("a", "Easton")}, "none"},
        {"arrows are no cartridges", with(cartridge("", "9mm", "Easton"), "spine", "340"), {arrows("a", "Easton")}, "none"},
        {"the lot itself", federal, {federal}, "none"},
        {"archived", with(cartridge("", "9mm", "Federal"), "grain", 124),
         {with(with(with(cartridge("x", "9mm", "Federal"), "grain", 124), "archived", true), "load", Value())}, "none"},
        {"deleted", cartridge("", "9mm", "Federal"), {with(cartridge("x", "9mm", "Federal"), "deleted", true)}, "none"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(idOf(findDuplicateLot(c.lots, c.lot)), c.expected) << c.name;
}

TEST(LotIdentity, findDuplicateLot_takesTheLatestUpdateFirstAmongEquals)
{
    const Record lot = cartridge("", "9mm", "Federal");
    // Both b and c have the latest update, 30, and b wins because it is listed first.
    const RecordList lots{cartridge("a", "9mm", "Federal", 10), cartridge("b", "9mm", "Federal", 30),
                          cartridge("c", "9mm", "Federal", 30), cartridge("d", "9mm", "Federal", 20)};
    EXPECT_EQ(idOf(findDuplicateLot(lots, lot)), "b");
    // A missing updatedAt ranks level with 0, so list order decides again.
    EXPECT_EQ(idOf(findDuplicateLot({with(cartridge("a", "9mm", "Federal"), "updatedAt", Value()),
                                     cartridge("b", "9mm", "Federal", 0)},
                                    lot)),
              "a");
}

TEST(LotIdentity, mergeCandidates_listSameCalibreFirstThenByTitle)
{
    const Record lot = cartridge("self", "9mm", "Federal");
    // Calibres are compared normalised: " 9MM " belongs with "9mm", while "9mm Luger" does not.
    // The lot itself, the arrows and the deleted and archived lots drop out. The other calibres
    // follow by title, ".45 ACP" before "9mm Luger".
    const RecordList lots{
        cartridge("luger", "9mm Luger", "Aguila"), cartridge("wolf", "9mm", "Wolf"),
        cartridge("blazer", " 9MM ", "blazer"),    cartridge("self", "9mm", "Federal"),
        arrows("arrows", "Easton"),                with(cartridge("gone", "9mm", "CCI"), "deleted", true),
        with(cartridge("old", "9mm", "CCI"), "archived", true), cartridge("acp", ".45 ACP", "CCI"),
    };
    QStringList ids;
    for (const Record& candidate : mergeCandidates(lots, lot))
        ids.append(candidate.value("id").toString());
    EXPECT_EQ(ids, (QStringList{"blazer", "wolf", "acp", "luger"}));
}
