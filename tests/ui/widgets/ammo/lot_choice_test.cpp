/*
 * Tests two plain functions on lot records: one splits a list by caliber, the other decides
 * whether a lot fits a search. Both are checked with tables of cases.
 */
#include "app/ui/widgets/ammo/lot_choice.h"

#include <gtest/gtest.h>

namespace {

using data::Record;

// Reduces lots to their ids, so that a comparison covers membership and order at once.
QStringList ids(const data::RecordList& lots)
{
    QStringList out;
    for (const Record& lot : lots)
        out << lot.value("id").toString();
    return out;
}

TEST(SplitLotsByCaliber, matchesCalibreAliasesAndKeepsTheOrder)
{
    // Lot "d" has no caliber and belongs to the others in each case, even when the caliber asked
    // for is empty too.
    const data::RecordList lots{Record{{"id", "a"}, {"caliber", "9x19"}}, Record{{"id", "b"}, {"caliber", ".45 ACP"}},
                                Record{{"id", "c"}, {"caliber", "9mm"}}, Record{{"id", "d"}}};
    struct Case {
        QString caliber;
        QStringList matching;
        QStringList other;
    } cases[] = {
        {"9mm Luger", {"a", "c"}, {"b", "d"}},
        {".45 Auto", {"b"}, {"a", "c", "d"}},
        {"", {}, {"a", "b", "c", "d"}},
        {"6.5 Creedmoor", {}, {"a", "b", "c", "d"}},
    };
    for (const Case& c : cases) {
        const auto [matching, other] = ui::splitLotsByCaliber(lots, c.caliber);
        EXPECT_EQ(ids(matching), c.matching) << c.caliber.toStdString();
        EXPECT_EQ(ids(other), c.other) << c.caliber.toStdString();
    }
}

TEST(AmmoLotMatches, everyWordMustOccurInTheLotsSearchedText)
{
    const Record lot{{"caliber", "9mm Luger"}, {"brand", "Federal"}, {"grain", 124}, {"load", "HST"},
                     {"lotNumber", "A123"}, {"packaging", "Box of 50"}};
    // Grain matches with or without a blank before "gr". "123gr" fails although "123" occurs in
    // the lot number A123, since a word has to be found in one piece.
    struct Case {
        QString query;
        bool matches;
    } cases[] = {
        {"", true},          {"   ", true},        {"federal 124", true}, {"124gr", true},
        {"124 gr", true},    {"FEDERAL hst", true}, {"a123", true},      {"box of 50", true},
        {"federal 147", false}, {"winchester", false}, {"123gr", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ui::ammoLotMatches(lot, c.query), c.matches) << c.query.toStdString();
}

} // namespace
