/*
 * Checks the hidden values through the JSON text they are stored as, in which each kind holds its
 * fields and each field an array of values. Hiding and restoring both take one HiddenMenuValues
 * and return another, so the tests build up a state by feeding each result into the next call.
 * Most results are compared as encoded text, which pins down the order and the empty arrays as
 * well as the values.
 */
#include "app/services/hidden_menu_values.h"

#include <gtest/gtest.h>

using services::HiddenMenuValues;

TEST(HiddenMenuValues, encode_sortsValuesAndKeepsKindAndFieldOrder)
{
    // The four inputs leave two values: " Tula " is trimmed, and the empty and the blank text are
    // dropped.
    HiddenMenuValues hidden = services::hideMenuValues({}, "ammo", "brand", {"Wolf", " Tula ", "", "  "});
    hidden = services::hideMenuValues(hidden, "ammo", "load", {"Tracer"});
    hidden = services::hideMenuValues(hidden, "firearm", "firearmType", {"Machine gun"});
    // Adds to the brands hidden earlier instead of replacing them, and Aguila, though hidden last,
    // sorts first.
    hidden = services::hideMenuValues(hidden, "ammo", "brand", {"Aguila"});
    EXPECT_EQ(services::encodeHiddenMenus(hidden),
              QStringLiteral(R"({"ammo":{"brand":["Aguila","Tula","Wolf"],"load":["Tracer"]},"firearm":{"firearmType":["Machine gun"]}})"));
    EXPECT_EQ(services::encodeHiddenMenus({}), QStringLiteral("{}"));
}

TEST(HiddenMenuValues, restoringTheLastValue_keepsTheFieldWithAnEmptyArray)
{
    const HiddenMenuValues hidden = services::hideMenuValues({}, "ammo", "brand", {"Tula"});
    const HiddenMenuValues restored = services::restoreMenuValues(hidden, "ammo", "brand", {"Tula"});
    EXPECT_EQ(services::encodeHiddenMenus(restored), QStringLiteral(R"({"ammo":{"brand":[]}})"));
    EXPECT_TRUE(hidden.isHidden("ammo", "brand", "Tula"));
    // Restoring where nothing was hidden still creates the kind and the field, with an empty
    // array.
    EXPECT_EQ(services::encodeHiddenMenus(services::restoreMenuValues({}, "bow", "bowType", {"x"})),
              QStringLiteral(R"({"bow":{"bowType":[]}})"));
}

TEST(HiddenMenuValues, restore_comparesExactly)
{
    const HiddenMenuValues hidden = services::hideMenuValues({}, "ammo", "brand", {"Tula"});
    // Restoring does not trim, unlike hiding and isHidden: " Tula" matches no stored value, so
    // "Tula" stays hidden.
    EXPECT_TRUE(services::restoreMenuValues(hidden, "ammo", "brand", {" Tula"}).isHidden("ammo", "brand", "Tula"));
}

TEST(HiddenMenuValues, isHidden_trimsTheOfferedValue)
{
    const HiddenMenuValues hidden = services::hideMenuValues({}, "ammo", "brand", {"Tula"});
    EXPECT_TRUE(hidden.isHidden("ammo", "brand", "  Tula  "));
    // Case matters, and a value is hidden just for the kind and field it was hidden under.
    EXPECT_FALSE(hidden.isHidden("ammo", "brand", "tula"));
    EXPECT_FALSE(hidden.isHidden("ammo", "load", "Tula"));
    EXPECT_FALSE(hidden.isHidden("firearm", "brand", "Tula"));
}

TEST(HiddenMenuValues, decode_readsWhatEncodeWrites)
{
    // The values are already sorted and trimmed; otherwise encoding would not give back the same
    // text. The empty array and the empty kind must survive too.
    const QString text = QStringLiteral(R"({"ammo":{"brand":["Tula","Wolf"],"load":[]},"bow":{}})");
    const HiddenMenuValues hidden = services::decodeHiddenMenus(text);
    EXPECT_EQ(services::encodeHiddenMenus(hidden), text);
    EXPECT_EQ(hidden.valuesFor("ammo", "brand"), (QSet<QString>{"Tula", "Wolf"}));
}

TEST(HiddenMenuValues, decode_skipsWhatItCannotRead)
{
    // Text that is no JSON object decodes to nothing hidden. Inside an object only the unfit parts
    // go: "ammo" is dropped because it holds an array, "bowType" because it holds a text. Of the
    // six elements of "x", the number, null, empty text and boolean are skipped, and the two
    // spellings of Longbow become one after trimming.
    const struct {
        std::optional<QString> text;
        const char* encoded;
    } cases[] = {
        {std::nullopt, "{}"},
        {QString(), "{}"},
        {QStringLiteral("[]"), "{}"},
        {QStringLiteral("not json"), "{}"},
        {QStringLiteral("{\"ammo\":"), "{}"},
        {QStringLiteral("\"text\""), "{}"},
        {QStringLiteral(R"({"ammo":["Tula"],"bow":{"bowType":"Longbow","x":[" Longbow ",3,null,"",true,"Longbow"]}})"),
         R"({"bow":{"x":["Longbow"]}})"},
        {QStringLiteral(R"({"ammo":{"brand":["  Tula  "," "]}})"), R"({"ammo":{"brand":["Tula"]}})"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(services::encodeHiddenMenus(services::decodeHiddenMenus(c.text)), QString::fromUtf8(c.encoded))
            << c.text.value_or(QStringLiteral("<none>")).toStdString();
}

TEST(HiddenMenuValues, copiesLeaveTheArgumentUnchanged)
{
    const HiddenMenuValues original = services::hideMenuValues({}, "ammo", "brand", {"Tula"});
    const HiddenMenuValues more = services::hideMenuValues(original, "ammo", "brand", {"Wolf"});
    EXPECT_FALSE(original.isHidden("ammo", "brand", "Wolf"));
    EXPECT_TRUE(more.isHidden("ammo", "brand", "Wolf"));
}

TEST(HiddenMenuValues, nonAsciiValuesRoundTrip)
{
    const HiddenMenuValues hidden = services::hideMenuValues({}, "ammo", "brand", {"Sellier & Bellot \u2713", "Ö"});
    const QString text = services::encodeHiddenMenus(hidden);
    // Compares the decoded object itself, so a character changed on the way through the text would
    // show.
    EXPECT_EQ(services::decodeHiddenMenus(text), hidden);
}
