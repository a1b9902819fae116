/*
 * Checks the lists of values a field offers: the built-in ones, those gathered from records, and
 * the menus made of both. The functions are called directly on lists and records in memory, with
 * no database and no state shared between tests. Suggestions are trimmed, merged so that spellings
 * differing only in letter case appear once, sorted with numbers in them read as numbers, and then
 * narrowed by the typed text. Choice menus are stricter about spelling, keep "Slug" and "slug"
 * apart, and leave out values hidden for that field.
 */
#include "app/services/suggestions.h"

#include "app/models/field_catalogue.h"
#include "app/util/errors.h"

#include <gtest/gtest.h>

using data::Record;
using data::RecordList;

namespace {

// The key must name a field of the ammo catalogue, because the lookup's result is dereferenced at
// once.
const models::FieldSpec& ammoField(const char* key)
{
    return *models::findField(models::ammoFields(), QString::fromUtf8(key));
}

} // namespace

TEST(Suggestions, builtInSuggestions_ofCalibreAndNock)
{
    const QStringList calibers = services::builtInSuggestions(QStringLiteral("caliber"));
    // The 36 catalogue options come first and three extra values follow. An option added to the
    // catalogue changes this count and both slices below.
    ASSERT_EQ(calibers.size(), 39);
    EXPECT_EQ(calibers.mid(0, 36), models::caliberOptions());
    EXPECT_EQ(calibers.mid(36), (QStringList{".30 cal", ".45 cal", "Multi-caliber"}));
    EXPECT_EQ(services::builtInSuggestions(QStringLiteral("nockType")),
              (QStringList{"Half-moon", "Flat", "Capture/Omni", "Lighted"}));
    EXPECT_TRUE(services::builtInSuggestions(QStringLiteral("brand")).isEmpty());
}

TEST(Suggestions, mergeSuggestions_firstWrittenFormWins)
{
    // " Hornady " comes first and is kept trimmed, "hornady" repeats it, the blanks are dropped,
    // and "cci" yields to the "CCI" of the earlier list.
    EXPECT_EQ(services::mergeSuggestions({" Hornady ", "hornady", "", "  ", "CCI"}, {"cci", "Federal"}),
              (QStringList{"Hornady", "CCI", "Federal"}));
    EXPECT_EQ(services::mergeSuggestions({QString()}), QStringList{});
}

TEST(Suggestions, sortedSuggestions_mergeThenNaturalOrder)
{
    // Plain text order would put "10mm" before "9mm"; here 9 is less than 10. The merge runs
    // first, so "9MM" is lost to the earlier "9mm".
    EXPECT_EQ(services::sortedSuggestions({"10mm", " 9mm "}, {"9MM", ".22 LR"}), (QStringList{".22 LR", "9mm", "10mm"}));
    const QStringList natural = services::sortedSuggestions({}, services::builtInSuggestions(QStringLiteral("caliber")));
    EXPECT_EQ(natural.first(), QStringLiteral(".17 HMR"));
    EXPECT_EQ(natural.last(), QStringLiteral("Multi-caliber"));
}

TEST(Suggestions, filterSuggestions_prefixesThenContaining)
{
    // For "nato" the value that begins with it leads, and those that merely contain it follow in
    // their given order. The dash in "-223" does not keep it from finding ".223 Rem", yet "5.56"
    // does not bring up "556".
    const QStringList values{"7.62 NATO", "5.56 NATO", "556", ".223 Rem", "Natoli"};
    const struct {
        const char* typed;
        QStringList expected;
    } cases[] = {
        {"5.56", {"5.56 NATO"}},
        {"nato", {"Natoli", "7.62 NATO", "5.56 NATO"}},
        {"  ", values},
        {"", values},
        {"-223", {".223 Rem"}},
        {"xyz", {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(services::filterSuggestions(values, QString::fromUtf8(c.typed)), c.expected) << c.typed;
}

TEST(Suggestions, modelSuggestions_sameMakeFirstEachOnce)
{
    const RecordList rows{
        Record{{"make", "Glock"}, {"model", "19"}}, Record{{"make", "Colt"}, {"model", "Python"}},
        Record{{"make", " glock "}, {"model", "17"}}, Record{{"make", "Sig"}, {"model", "19"}},
        Record{{"make", "Colt"}, {"model", "1911"}}, Record{{"make", "Glock"}, {"model", 5}},
        Record{{"make", "Glock"}},
    };
    // The blanks and case of " glock " do not matter, so 17 and 19 lead. Sig's 19 is a repeat, the
    // model that is a number and the missing one are skipped, and the other makes' models follow
    // in natural order.
    EXPECT_EQ(services::modelSuggestions(rows, QStringLiteral("GLOCK")), (QStringList{"17", "19", "1911", "Python"}));
    EXPECT_EQ(services::modelSuggestions(rows, QString()), (QStringList{"17", "19", "1911", "Python"}));
    const RecordList lots{Record{{"brand", "Easton"}, {"model", "FMJ"}}, Record{{"brand", "Gold Tip"}, {"model", "Hunter"}}};
    // "Hunter" precedes "FMJ" because the asked make goes before the alphabet.
    EXPECT_EQ(services::modelSuggestions(lots, QStringLiteral("gold tip"), QStringLiteral("brand")),
              (QStringList{"Hunter", "FMJ"}));
}

TEST(Suggestions, customChoiceValues_skipOptionsAndDeletedRows)
{
    const RecordList rows{
        Record{{"brand", "Federal"}},          Record{{"brand", " Geco "}},
        Record{{"brand", "geco"}},             Record{{"brand", "PPU"}, {"deleted", true}},
        Record{{"brand", "  "}},               Record{{"brand", " Federal "}},
        Record{{"brand", "tula"}},             Record{{"brand", "Sterling"}, {"deleted", false}},
        Record{{"brand", 7}},                  Record{},
    };
    // "Tula" is an option; "tula" is not exactly one.
    EXPECT_EQ(services::customChoiceValues(ammoField("brand"), rows), (QStringList{"Geco", "tula", "Sterling"}));
}

TEST(Suggestions, choiceOrOtherOptions_buildTheMenu)
{
    // "Other" is left out whether it comes among the gathered values or as the current one. A
    // current value that is no option is put first, so the menu can still show it, and a blank one
    // adds nothing.
    const models::FieldSpec& shotLoad = ammoField("shotLoadType");
    EXPECT_EQ(services::choiceOrOtherOptions(shotLoad, {"Other", " ", "Slug", "slug"}, QStringLiteral("Buck & ball")),
              (QStringList{"Buck & ball", "Shot (birdshot/buckshot)", "Slug", "slug"}));
    EXPECT_EQ(services::choiceOrOtherOptions(shotLoad, {}, QStringLiteral("Other")),
              (QStringList{"Shot (birdshot/buckshot)", "Slug"}));
    EXPECT_EQ(services::choiceOrOtherOptions(shotLoad, {}, QStringLiteral("  ")),
              (QStringList{"Shot (birdshot/buckshot)", "Slug"}));

    const models::FieldSpec& grading = *models::findField(models::firearmFields(), QStringLiteral("gradingStandard"));
    // The gathered values end the menu in the order given, not sorted.
    EXPECT_EQ(services::choiceOrOtherOptions(grading, {"Blue Book", "Appraiser"}),
              (QStringList{"NRA Modern", "NRA Antique", "Blue Book", "Appraiser"}));
}

TEST(Suggestions, choiceMenuValues_leaveOutHiddenValues)
{
    const RecordList rows{Record{{"brand", "Geco"}}, Record{{"brand", " Tula "}}};
    // Hiding is recorded per kind and field. "Geco " is given with a trailing blank and must still
    // hide the records' "Geco".
    const services::HiddenMenuValues hidden =
        services::hideMenuValues({}, QStringLiteral("ammo"), QStringLiteral("brand"), {"Tula", "Wolf", "Geco "});
    const QStringList menu = services::choiceMenuValues(models::ammoKind(), QStringLiteral("brand"), rows, hidden);
    EXPECT_FALSE(menu.contains("Tula"));
    EXPECT_FALSE(menu.contains("Wolf"));
    EXPECT_FALSE(menu.contains("Geco"));
    EXPECT_TRUE(menu.contains("Federal"));
    // Tula and Wolf are taken from the 23 built-in brands. Geco comes only from a record, so
    // hiding it does not lower the count further.
    EXPECT_EQ(menu.size(), 23 - 2);
    EXPECT_EQ(menu.first(), QStringLiteral("Aguila"));

    // The values hidden for the brand leave the menu of another field whole.
    const QStringList loads = services::choiceMenuValues(models::ammoKind(), QStringLiteral("load"), {}, hidden);
    EXPECT_EQ(loads.size(), 15);
    // A key that has no choice menu in this kind raises an error instead of giving an empty list.
    EXPECT_THROW(services::choiceMenuValues(models::ammoKind(), QStringLiteral("make"), {}, hidden), StateError);
}
