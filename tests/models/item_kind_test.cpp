/*
 * Pins down what the item kinds declare about themselves: ids, labels, field counts, match keys,
 * defaults, titles, CSV columns and database tables. Several tests hold accessor functions in a
 * table of cases and call them in the loop, so one body runs against the five kinds. Records go in
 * as plain key and value pairs, and the text or error that comes out is compared exactly. The last
 * test alone needs a database, from which it takes the table declarations to set against the field
 * catalogue.
 */
#include "app/models/item_kind.h"

#include "app/data/row_errors.h"
#include "app/util/errors.h"
#include "support/collection_fixture.h"

#include <gtest/gtest.h>

using data::Record;
using data::Value;
using models::TableItemKind;

namespace {

// One record with the two texts its kind must make from it. The kind is a function pointer, called
// in the loop. The texts are UTF-8 bytes decoded with fromUtf8, because some hold bullets and
// dashes.
struct TitleCase {
    const TableItemKind& (*kind)();
    Record record;
    const char* title;
    const char* subtitle;
};

} // namespace

TEST(ItemKinds, descriptionsOfTheFiveKinds)
{
    // The rows stand in the order of allKinds() and are matched by index, so a kind added or moved
    // there needs the same change here.
    const struct {
        const char* id;
        const char* plural;
        const char* singular;
        const char* icon;
        bool hasPhotos;
        int fields;
        // Groups of keys: {{"make", "model"}} is one group of two keys, not two groups of one.
        std::vector<QStringList> matchKeys;
        Record defaults;
    } expected[] = {
        {"firearm", "Firearms", "Firearm", "gps_fixed", true, 80, {{"make", "model"}}, {}},
        {"suppressor", "Suppressors", "Suppressor", "blur_linear", true, 78, {{"make", "model"}}, {}},
        {"bow", "Archery", "Bow", "navigation_outlined", true, 57, {{"make", "model"}}, {}},
        {"ammo", "Ammunition", "Ammo", "inventory_2_outlined", false, 48, {{"caliber"}}, {{"quantity", 0}}},
        {"accessory", "Accessories", "Accessory", "handyman_outlined", true, 54, {{"name"}}, {{"quantity", 1}}},
    };
    // Stops the test on a wrong count, since the loop below indexes both lists from 0 to 4.
    ASSERT_EQ(models::allKinds().size(), 5u);
    for (size_t i = 0; i < 5; ++i) {
        const TableItemKind& kind = *models::allKinds()[i];
        const auto& e = expected[i];
        EXPECT_EQ(kind.id(), QString::fromUtf8(e.id));
        EXPECT_EQ(kind.plural(), QString::fromUtf8(e.plural));
        EXPECT_EQ(kind.singular(), QString::fromUtf8(e.singular));
        EXPECT_EQ(kind.icon(), QString::fromUtf8(e.icon));
        EXPECT_EQ(kind.hasPhotos(), e.hasPhotos);
        EXPECT_EQ(int(kind.fields().size()), e.fields);
        EXPECT_EQ(kind.matchKeys(), e.matchKeys);
        EXPECT_EQ(kind.defaults(), e.defaults);
        // Compares addresses: the lookup must give the very object in the list, not an equal copy,
        // as kinds are told apart by pointer.
        EXPECT_EQ(&models::kindById(kind.id()), &kind);
    }
    EXPECT_EQ(models::linkTargetKinds(),
              (models::KindList{&models::firearmKind(), &models::suppressorKind(), &models::bowKind()}));
}

TEST(ItemKinds, kindById_acceptsTheRetiredOpticIdAndRefusesOthers)
{
    // The retired id resolves to the accessory kind, whose own id() stays "accessory".
    EXPECT_EQ(&models::kindById(QStringLiteral("optic")), &models::accessoryKind());
    // The match is exact: a plural, a capital letter and a null string throw StateError instead of
    // falling back to some default kind.
    EXPECT_THROW(models::kindById(QStringLiteral("bows")), StateError);
    EXPECT_THROW(models::kindById(QStringLiteral("Firearm")), StateError);
    EXPECT_THROW(models::kindById(QString()), StateError);
}

TEST(ItemKinds, titlesAndSubtitles)
{
    // Blank parts vanish and the rest are trimmed before joining: make "  Alpha  " with an empty
    // model gives "Alpha", and a draw weight of two spaces gives no "lb". With no title part left,
    // the singular name follows "Untitled". Ammo shows its count even when quantity is missing ("0
    // rds"). An accessory leaves the count out when it is 1 or missing, but shows 0 and 3. An
    // arrow lot takes its title from brand, model and spine, and its caliber appears nowhere.
    const TitleCase cases[] = {
        {&models::firearmKind,
         {{"make", "Alpha"}, {"model", "19"}, {"caliber", "9mm"}, {"firearmType", "Pistol"}, {"serialNumber", "ABC123"}},
         "Alpha 19", "9mm \u2022 Pistol \u2022 SN ABC123"},
        {&models::firearmKind, {{"make", " "}, {"serialNumber", " 123 "}}, "Untitled Firearm", "SN 123"},
        {&models::firearmKind, {}, "Untitled Firearm", ""},
        {&models::suppressorKind, {{"make", "Quiet"}, {"model", "Can"}, {"caliber", ".30 cal"}, {"serialNumber", "S1"}},
         "Quiet Can", ".30 cal \u2022 SN S1"},
        {&models::bowKind,
         {{"make", "  Alpha  "}, {"model", ""}, {"bowType", "Recurve"}, {"drawWeight", "45"}},
         "Alpha", "Recurve \u2022 45 lb"},
        {&models::bowKind, {{"make", "B"}, {"drawWeight", "  "}, {"serialNumber", "9"}}, "B", "SN 9"},
        {&models::ammoKind, {{"caliber", "9mm"}, {"brand", "Federal"}, {"quantity", 50}},
         "9mm \u2013 Federal", "50 rds"},
        {&models::ammoKind, {{"lotType", "Arrows"}, {"brand", "Alpha"}, {"model", "X1"}, {"spine", "340"},
                             {"caliber", "9mm"}, {"quantity", 12}},
         "Alpha / X1 / 340", "Arrows \u2022 12 arrows"},
        {&models::ammoKind, {}, "Untitled Ammo", "0 rds"},
        {&models::ammoKind, {{"caliber", "9mm"}}, "9mm", "0 rds"},
        {&models::accessoryKind, {{"name", "Red dot"}, {"category", "Optic"}, {"quantity", 3}},
         "Red dot", "Optic \u2022 \u00d7 3"},
        {&models::accessoryKind, {{"name", "Red dot"}, {"category", "Optic"}, {"quantity", 1}}, "Red dot", "Optic"},
        {&models::accessoryKind, {{"name", " Light "}, {"category", "Light"}, {"make", "Beam"}}, "Light",
         "Light \u2022 Beam"},
        {&models::accessoryKind, {{"category", "Sling"}, {"quantity", 0}}, "Untitled Accessory",
         "Sling \u2022 \u00d7 0"},
    };
    for (const TitleCase& c : cases) {
        const TableItemKind& kind = c.kind();
        EXPECT_EQ(kind.titleOf(c.record), QString::fromUtf8(c.title)) << kind.id().toStdString();
        EXPECT_EQ(kind.subtitleOf(c.record), QString::fromUtf8(c.subtitle)) << kind.id().toStdString();
    }
}

TEST(ItemKinds, wrongValueKindsAreProgrammingErrors)
{
    // Draw weight is text ("45" in the cases above), so the number 45 throws instead of being
    // converted. The next two lines do the same for a number as name and a text as quantity.
    EXPECT_THROW(models::bowKind().subtitleOf(Record{{"drawWeight", 45}}), data::TypeError);
    EXPECT_THROW(models::accessoryKind().titleOf(Record{{"name", 5}}), data::TypeError);
    EXPECT_THROW(models::accessoryKind().subtitleOf(Record{{"quantity", "3"}}), data::TypeError);
}

TEST(ItemKinds, csvFieldsDropLinksAndAddTheTrustName)
{
    // Dropping links and adding the trust name can leave the count level: a firearm has 80
    // catalogue fields and 80 CSV fields, while an accessory, which gets no trust name, goes from
    // 54 to 53.
    const struct {
        const TableItemKind& (*kind)();
        size_t count;
        bool trustName;
    } cases[] = {
        {&models::firearmKind, 80, true}, {&models::suppressorKind, 78, true}, {&models::bowKind, 57, false},
        {&models::ammoKind, 48, false},   {&models::accessoryKind, 53, false},
    };
    for (const auto& c : cases) {
        const models::FieldList csv = c.kind().csvFields();
        EXPECT_EQ(csv.size(), c.count) << c.kind().id().toStdString();
        // Where the trust name is added it must come last, and it must be the shared spec from
        // trustNameField(), since pointers are compared.
        EXPECT_EQ(csv.back() == &models::trustNameField(), c.trustName);
        for (const models::FieldSpec* field : csv) {
            EXPECT_NE(field->type, models::FieldType::itemLink);
            EXPECT_NE(field->type, models::FieldType::trustLink);
        }
    }
}

TEST(ItemKinds, hasFieldAndTracksCleaning)
{
    EXPECT_TRUE(models::firearmKind().tracksCleaning());
    EXPECT_TRUE(models::suppressorKind().tracksCleaning());
    EXPECT_FALSE(models::bowKind().tracksCleaning());
    EXPECT_FALSE(models::ammoKind().tracksCleaning());
    EXPECT_FALSE(models::accessoryKind().tracksCleaning());
    EXPECT_TRUE(models::accessoryKind().hasField(QStringLiteral("linkedItemId")));
    EXPECT_FALSE(models::accessoryKind().hasField(QStringLiteral("trustName")));
    // Keys are compared with case: "make" is a firearm key, "Make" is not.
    EXPECT_FALSE(models::firearmKind().hasField(QStringLiteral("Make")));
}

TEST(ItemKinds, everyCatalogueKeyIsAColumnOfTheKindsTable)
{
    CollectionFixture fixture;
    const struct {
        const TableItemKind& (*kind)();
        const char* table;
        // Columns that have no catalogue field. For firearms, 80 fields and 4 such columns make
        // 84, so a new column without a field fails here until this number is raised.
        int columnsOutsideCatalogue;
    } cases[] = {
        {&models::firearmKind, "firearms", 4},  {&models::suppressorKind, "suppressors", 5},
        {&models::bowKind, "bows", 18},         {&models::ammoKind, "ammo_lots", 14},
        {&models::accessoryKind, "accessories", 20},
    };
    for (const auto& c : cases) {
        const data::TableDeclaration& table = c.kind().table(fixture.db);
        EXPECT_EQ(table.sqlName(), QString::fromUtf8(c.table));
        // Checks one direction by name and the other by count: a field without a column is named
        // in the failure, and the difference below catches surplus columns.
        for (const models::FieldSpec* field : c.kind().fields())
            EXPECT_NE(table.columnByKey(field->key), nullptr) << c.table << " " << field->key.toStdString();
        EXPECT_EQ(table.columnCount() - int(c.kind().fields().size()), c.columnsOutsideCatalogue) << c.table;
    }
}
