/*
 * Checks how header texts of a CSV file are matched to the fields of an item kind. A table of
 * cases compares whole mappings, then the labels of each kind are fed back in and have to find
 * their own fields. The last test takes finished mappings and asks which columns are filled down.
 */
#include "app/services/csv/column_matching.h"

#include "services/csv/csv_test_values.h"

#include <gtest/gtest.h>

using namespace services::csv;

namespace {

// Gives an optional so that a key can stand beside {} in a case's mapping, where {} is a header
// that matched nothing.
std::optional<QString> key(const char* k)
{
    return QString::fromLatin1(k);
}

struct MapCase {
    const char* name;
    // A function and not a reference, so the kind is fetched in the test body and not while this
    // static table is being built.
    const models::ItemKind& (*kind)();
    QStringList headers;
    // One entry per header, in header order. For "Serial", "SN", "Serial number" the first takes
    // serialNumber and the other two stay empty, because the field is already taken.
    ColumnMapping mapping;
};

const MapCase kMapCases[] = {
    {"idAndLabels", firearm, {"ID", "Make", "Model"}, {key("id"), key("make"), key("model")}},
    {"keysInAnyCase", firearm, {"SERIALNUMBER", "purchase_price_cents"}, {key("serialNumber"), key("purchasePriceCents")}},
    {"serialHash_isSerialAlias", firearm, {"Serial #"}, {key("serialNumber")}},
    {"calibreSpelling", firearm, {"Calibre"}, {key("caliber")}},
    {"labelWithoutParentheses", firearm, {"Acquired from"}, {key("purchasePlace")}},
    {"fullLabelWithParentheses", firearm, {"Acquired from (address)"}, {key("acquiredFromAddress")}},
    {"secondHeaderForSameField_unmatched", firearm, {"Serial", "SN", "Serial number"},
     {key("serialNumber"), {}, {}}},
    {"unknownHeader_unmatched", firearm, {"Colour"}, {{}}},
    {"blankHeader_unmatched", firearm, {""}, {{}}},
    {"dateForFirearm", firearm, {"Date"}, {key("purchaseDate")}},
    {"dateForAccessory", accessory, {"Date"}, {key("purchaseDate")}},
    {"dateForBow", bow, {"Date"}, {key("purchaseDate")}},
    {"dateForAmmo_unmatched", ammo, {"Date"}, {{}}},
    {"roundCountForFirearm", firearm, {"Round count"}, {key("roundCount")}},
    {"roundCountForAmmo_isQuantity", ammo, {"Round Count"}, {key("quantity")}},
    {"uuidAlias", ammo, {"UUID", "Qty", "Grains"}, {key("id"), key("quantity"), key("grain")}},
    {"trustAliasOnlyWhereTheKindHasIt", ammo, {"NFA trust"}, {{}}},
    {"trustAlias", firearm, {"NFA trust"}, {key("trustName")}},
};

class AutoMap : public testing::TestWithParam<MapCase> {};

TEST_P(AutoMap, matchesTheHeaders)
{
    EXPECT_EQ(autoMap(GetParam().kind(), GetParam().headers), GetParam().mapping);
}

INSTANTIATE_TEST_SUITE_P(Cases, AutoMap, testing::ValuesIn(kMapCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(AutoMap, everyExportHeaderMatchesItsOwnField)
{
    for (const models::TableItemKind* kind : models::allKinds()) {
        const models::FieldList fields = kind->csvFields();
        // ID goes in front of the fields, which is why field i is looked for at i + 1 below.
        QStringList headers{QStringLiteral("ID")};
        for (const models::FieldSpec* field : fields)
            headers.append(field->label);
        const ColumnMapping mapping = autoMap(*kind, headers);
        // Stops the test on a wrong size, since the loop below indexes the mapping up to
        // fields.size().
        ASSERT_EQ(mapping.size(), fields.size() + 1);
        EXPECT_EQ(mapping[0], kIdKey);
        for (size_t i = 0; i < fields.size(); ++i)
            EXPECT_EQ(mapping[i + 1], fields[i]->key) << kind->id().toStdString() << " " << fields[i]->label.toStdString();
    }
}

TEST(DefaultFillDown, onlyTheCaliberColumn)
{
    const ColumnMapping mapping = autoMap(models::firearmKind(), {"Serial", "Caliber", "Make"});
    // Caliber is the second of three headers, so the set holds index 1 alone.
    EXPECT_EQ(defaultFillDown(mapping), QSet<int>{1});
    EXPECT_TRUE(defaultFillDown(autoMap(models::firearmKind(), {"Make"})).isEmpty());
}

} // namespace
