#include "app/ui/screens/items/item_form_loads.h"

#include "app/models/item_kind.h"

#include <gtest/gtest.h>

namespace {

using data::Record;
using models::accessoryKind;
using models::firearmKind;
using models::suppressorKind;

QStringList keysOf(const models::ItemKind& kind)
{
    QStringList keys;
    for (const models::FieldSpec* field : kind.fields()) {
        if (ui::hasAutocomplete(*field))
            keys << field->key;
    }
    return keys;
}

class LearnSuggestions : public ::testing::Test {
protected:
    std::vector<std::pair<const models::ItemKind*, data::RecordList>> records{
        {&firearmKind(),
         {Record{{QStringLiteral("make"), QStringLiteral("Colt")},
                 {QStringLiteral("storageLocation"), QStringLiteral("Safe A")},
                 {QStringLiteral("heirName"), QStringLiteral("Ann Lee")},
                 {QStringLiteral("heirRelationship"), QStringLiteral("Niece")}}}},
        {&suppressorKind(),
         {Record{{QStringLiteral("make"), QStringLiteral("SilencerCo")},
                 {QStringLiteral("alternateHeir"), QStringLiteral("Bo Day")},
                 {QStringLiteral("heirName"), QStringLiteral(" ann lee ")},
                 {QStringLiteral("heirContact"), QStringLiteral("555-0100")}}}},
        {&accessoryKind(),
         {Record{{QStringLiteral("name"), QStringLiteral("Red dot")},
                 {QStringLiteral("linkLocation"), QStringLiteral("Closet")},
                 {QStringLiteral("storageLocation"), QStringLiteral("Drawer")}}}},
    };
};

TEST_F(LearnSuggestions, ownKindKeysLearnOnlyFromTheFormsKind)
{
    const ui::LearnedSuggestions learned =
        ui::learnSuggestions(firearmKind(), keysOf(firearmKind()), records, services::HiddenMenuValues());
    EXPECT_EQ(learned.suggestions.value(QStringLiteral("make")), QStringList{QStringLiteral("Colt")});
}

TEST_F(LearnSuggestions, storageSuggestionsIncludeTheStoredAtPlacesOfAccessories)
{
    const ui::LearnedSuggestions firearm =
        ui::learnSuggestions(firearmKind(), keysOf(firearmKind()), records, services::HiddenMenuValues());
    EXPECT_EQ(firearm.suggestions.value(QStringLiteral("storageLocation")),
              (QStringList{QStringLiteral("Closet"), QStringLiteral("Drawer"), QStringLiteral("Safe A")}));
    const ui::LearnedSuggestions accessory =
        ui::learnSuggestions(accessoryKind(), keysOf(accessoryKind()), records, services::HiddenMenuValues());
    const QStringList both{QStringLiteral("Closet"), QStringLiteral("Drawer"), QStringLiteral("Safe A")};
    EXPECT_EQ(accessory.suggestions.value(QStringLiteral("storageLocation")), both);
    EXPECT_EQ(accessory.suggestions.value(QStringLiteral("linkLocation")), both);
}

TEST_F(LearnSuggestions, heirFieldsShareNamesAndTheLastRecordGivesTheDetails)
{
    const ui::LearnedSuggestions learned =
        ui::learnSuggestions(firearmKind(), keysOf(firearmKind()), records, services::HiddenMenuValues());
    const QStringList names{QStringLiteral("Ann Lee"), QStringLiteral("Bo Day")};
    EXPECT_EQ(learned.suggestions.value(QStringLiteral("heirName")), names);
    EXPECT_EQ(learned.suggestions.value(QStringLiteral("alternateHeir")), names);
    const ui::HeirDetails details = learned.heirDetails.value(QStringLiteral("ann lee"));
    EXPECT_FALSE(details.relationship); // the suppressor, later in the walk, has none
    EXPECT_EQ(details.contact, QStringLiteral("555-0100"));
}

TEST_F(LearnSuggestions, aHiddenValueLeavesOnlyThatKindsList)
{
    services::HiddenMenuValues hidden =
        services::hideMenuValues({}, QStringLiteral("firearm"), QStringLiteral("storageLocation"), {QStringLiteral("Drawer")});
    EXPECT_FALSE(ui::learnSuggestions(firearmKind(), keysOf(firearmKind()), records, hidden)
                     .suggestions.value(QStringLiteral("storageLocation"))
                     .contains(QStringLiteral("Drawer")));
    EXPECT_TRUE(ui::learnSuggestions(accessoryKind(), keysOf(accessoryKind()), records, hidden)
                    .suggestions.value(QStringLiteral("storageLocation"))
                    .contains(QStringLiteral("Drawer")));
}

TEST_F(LearnSuggestions, builtInCalibresStandBesideLearnedOnes)
{
    records[0].second.push_back(Record{{QStringLiteral("caliber"), QStringLiteral("7.62x25 Tokarev")}});
    const QStringList calibres = ui::learnSuggestions(firearmKind(), keysOf(firearmKind()), records, {})
                                     .suggestions.value(QStringLiteral("caliber"));
    EXPECT_TRUE(calibres.contains(QStringLiteral("7.62x25 Tokarev")));
    EXPECT_TRUE(calibres.contains(QStringLiteral("Multi-caliber")));
}

} // namespace
