/*
 * Checks small helpers around the round log: which item kinds have one, how notes are joined, how
 * an ammunition lot is labelled, and how details entered for new ammunition are cleaned. Each is
 * tested on plain values and needs no database.
 */
#include "app/services/round_log_helpers.h"

#include <gtest/gtest.h>

using data::Record;
using data::Value;

TEST(RoundLogHelpers, kindHasRoundLog_onlyFirearmsAndSuppressors)
{
    EXPECT_TRUE(services::kindHasRoundLog(models::firearmKind()));
    EXPECT_TRUE(services::kindHasRoundLog(models::suppressorKind()));
    EXPECT_FALSE(services::kindHasRoundLog(models::bowKind()));
    EXPECT_FALSE(services::kindHasRoundLog(models::ammoKind()));
    EXPECT_FALSE(services::kindHasRoundLog(models::accessoryKind()));
}

TEST(RoundLogHelpers, joinNotes_addsOnlyNewNotes)
{
    // Both notes are trimmed and joined by "; ". An empty note adds nothing, and a note equal to
    // the existing one is not repeated; case matters, so "range day" is added to "Range day".
    const struct {
        const char* existing;
        const char* added;
        const char* joined;
    } cases[] = {
        {"", "", ""},
        {"  ", " Zeroed ", "Zeroed"},
        {"Range day", "", "Range day"},
        {"Range day", " Range day ", "Range day"},
        {"Range day", "range day", "Range day; range day"},
        {" Range day ", "Zeroed", "Range day; Zeroed"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(services::joinRoundLogNotes(QString::fromLatin1(c.existing), QString::fromLatin1(c.added)),
                  QString::fromLatin1(c.joined))
            << c.existing << " + " << c.added;
}

TEST(RoundLogHelpers, lotLabel_addsGrainAndLoadToTheTitle)
{
    // A bullet follows the title only if there is a grain or a load to show; a load of blanks
    // counts as missing.
    const struct {
        Record lot;
        const char* label;
    } cases[] = {
        {Record{{"caliber", "9mm"}, {"brand", "Federal"}, {"grain", 124}, {"load", " JHP "}}, "9mm \u2013 Federal \u2022 124 gr JHP"},
        {Record{{"caliber", "9mm"}, {"brand", "Federal"}, {"grain", 124}}, "9mm \u2013 Federal \u2022 124 gr"},
        {Record{{"caliber", "9mm"}, {"brand", "Federal"}, {"load", "FMJ"}}, "9mm \u2013 Federal \u2022 FMJ"},
        {Record{{"caliber", "9mm"}, {"brand", "Federal"}, {"load", "  "}}, "9mm \u2013 Federal"},
    };
    // The expected labels contain a dash and a bullet outside Latin-1, so they are read as UTF-8.
    for (const auto& c : cases)
        EXPECT_EQ(services::roundLogLotLabel(c.lot), QString::fromUtf8(c.label));
}

TEST(RoundLogHelpers, newAmmoDetails_keepsCleanValuesOnly)
{
    // A blank brand, a load that is a number and not text, and the unrelated notes field are
    // dropped. Grain given as text is trimmed and turned into a number, so " 124 " becomes 124.
    const Record cleaned = services::newAmmoDetails(Record{{"caliber", " 9mm "},
                                                           {"brand", "   "},
                                                           {"load", 5},
                                                           {"lotNumber", "A-1"},
                                                           {"grain", " 124 "},
                                                           {"notes", "ignored"}});
    EXPECT_EQ(cleaned.keys(), (QStringList{"caliber", "lotNumber", "grain"}));
    EXPECT_EQ(cleaned.value("caliber"), Value("9mm"));
    EXPECT_EQ(cleaned.value("grain"), Value(124));
    // Grain must be a number above zero; otherwise the key is left out altogether, not stored as
    // null.
    for (const Value& grain : {Value(0), Value(-5), Value("heavy"), Value("0"), Value()})
        EXPECT_FALSE(services::newAmmoDetails(Record{{"grain", grain}}).contains("grain")) << grain.toString().toStdString();
    EXPECT_EQ(services::newAmmoDetails(Record{{"grain", 55}}).value("grain"), Value(55));
}
