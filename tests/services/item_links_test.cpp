/*
 * Tests the links between items and the records attached to them, which are kept as a type and an
 * id in linkedItemType and linkedItemId. Pure functions turn such a pair into one text and back,
 * word the link's status and pick the values for a duplicate. The fixture tests save records first
 * and then look up titles and accessories, with archived and deleted ones among them, because the
 * lookups treat the two differently.
 */
#include "app/services/item_links.h"

#include "support/collection_fixture.h"
#include "support/record_edits.h"

#include <gtest/gtest.h>

using data::Record;
using data::RecordList;

namespace {

class ItemLinksTest : public ::testing::Test {
protected:
    QString save(const models::TableItemKind& kind, const Record& record) { return await(kind.repo(fixture.db).save(record)); }
    QString firearm(const char* make, bool archived = false)
    {
        // Every firearm has the model M1, so the titles expected below are the make followed by
        // "M1".
        return save(models::firearmKind(), Record{{"make", make}, {"model", "M1"}, {"archived", archived}});
    }
    QString accessory(const char* name, const QString& firearmId, const char* status = "", bool archived = false)
    {
        // An empty status is the default and stands for an accessory kept with its item.
        return save(models::accessoryKind(), Record{{"name", name},
                                                    {"linkedItemType", "firearm"},
                                                    {"linkedItemId", firearmId},
                                                    {"linkStatus", status},
                                                    {"archived", archived}});
    }

    CollectionFixture fixture;
};

} // namespace

TEST(LinkValueTest, buildAndSplit)
{
    EXPECT_EQ(services::linkValue("firearm", "abc"), QStringLiteral("firearm:abc"));
    EXPECT_EQ(services::linkValue("firearm", ""), std::nullopt);
    EXPECT_EQ(services::linkValue("firearm", data::Value()), std::nullopt);
    // A type that is not text gives no link, but an empty text does: it yields ":abc", which
    // parseLinkValue below refuses.
    EXPECT_EQ(services::linkValue(data::Value(qint64(3)), "abc"), std::nullopt);
    EXPECT_EQ(services::linkValue("", "abc"), QStringLiteral(":abc"));

    // The text is split at the first colon only, so "bow:x:1" gives "bow" and "x:1" and an id may
    // contain colons. An empty part on either side means no link.
    struct Case {
        std::optional<QString> value;
        std::optional<std::pair<QString, QString>> expected;
    } cases[] = {
        {QStringLiteral("bow:x1"), std::pair(QStringLiteral("bow"), QStringLiteral("x1"))},
        {QStringLiteral("bow:x:1"), std::pair(QStringLiteral("bow"), QStringLiteral("x:1"))},
        {QStringLiteral(":abc"), std::nullopt},
        {QStringLiteral("bow:"), std::nullopt},
        {QStringLiteral("bow"), std::nullopt},
        {std::nullopt, std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(services::parseLinkValue(c.value), c.expected) << c.value.value_or("(none)").toStdString();
}

TEST(LinkValueTest, linkStatusText)
{
    EXPECT_EQ(services::linkStatusText(Record{{"linkedItemId", "f1"}}), QStringLiteral("With item"));
    EXPECT_EQ(services::linkStatusText(Record{{"linkedItemId", "f1"}, {"linkStatus", "Stored separately"}}),
              QStringLiteral("Stored separately"));
    // The location is trimmed and added after the status, separated by " - ".
    EXPECT_EQ(services::linkStatusText(
                  Record{{"linkedItemId", "f1"}, {"linkStatus", "Stored separately"}, {"linkLocation", "  Safe 2 "}}),
              QStringLiteral("Stored separately - Safe 2"));
    // Without a linked item the stored status is ignored.
    EXPECT_EQ(services::linkStatusText(Record{{"linkStatus", "Stored separately"}}), QStringLiteral("With item"))
        << "not linked";
}

TEST_F(ItemLinksTest, linkedItemTitle_namesArchivedItemsButNotDeletedOnes)
{
    const QString archived = firearm("Colt", true);
    const QString deleted = firearm("Ruger");
    await(models::firearmKind().repo(fixture.db).softDelete(deleted));

    EXPECT_EQ(await(services::linkedItemTitle(fixture.database, Record{{"linkedItemType", "firearm"}, {"linkedItemId", archived}})),
              QStringLiteral("Colt M1"));
    EXPECT_EQ(await(services::linkedItemTitle(fixture.database, Record{{"linkedItemType", "firearm"}, {"linkedItemId", deleted}})),
              std::nullopt);
    // The id exists, but as a firearm. The type decides where it is looked up, so nothing is found
    // among the ammo.
    EXPECT_EQ(await(services::linkedItemTitle(fixture.database, Record{{"linkedItemType", "ammo"}, {"linkedItemId", archived}})),
              std::nullopt);
    EXPECT_EQ(await(services::linkedItemTitle(fixture.database, Record{{"linkedItemType", "firearm"}, {"linkedItemId", ""}})),
              std::nullopt);
}

TEST_F(ItemLinksTest, linkedAccessories_areActiveOnesKeptFirstThenByTitle)
{
    const QString rifle = firearm("Colt");
    const QString other = firearm("Ruger");
    accessory("Zeiss scope", rifle);
    accessory("Bipod", rifle);
    // Sorts first by title, yet must come last because it is stored separately.
    accessory("Aimpoint", rifle, "Stored separately");
    accessory("Old sling", rifle, "", true);
    accessory("Holster", other);

    // Bipod and Zeiss scope are with the rifle and come first, by title. The archived sling and
    // the holster of the other firearm are left out.
    EXPECT_EQ(valuesOf(await(services::linkedAccessories(fixture.database, "firearm", rifle)), QStringLiteral("name")),
              (QStringList{"Bipod", "Zeiss scope", "Aimpoint"}));
}

TEST_F(ItemLinksTest, linkTitles_coverEveryLinkTargetRecordNotDeleted)
{
    const QString rifle = firearm("Colt", true);
    // A blank make and an empty model leave nothing to build a title from, so the kind's "Untitled
    // Bow" is expected.
    const QString untitled = save(models::bowKind(), Record{{"make", " "}, {"model", ""}});
    const QString gone = firearm("Ruger");
    await(models::firearmKind().repo(fixture.db).softDelete(gone));

    // The keys have the form that linkValue builds, type, colon and id, so a stored link can be
    // looked up directly.
    const QMap<QString, QString> titles = await(services::linkTitles(fixture.database));
    EXPECT_EQ(titles.value("firearm:" + rifle), QStringLiteral("Colt M1"));
    EXPECT_EQ(titles.value("bow:" + untitled), QStringLiteral("Untitled Bow"));
    EXPECT_FALSE(titles.contains("firearm:" + gone));
}

TEST(DuplicateValuesTest, carriesFormValuesButNoSerialsDispositionOrRecordFields)
{
    const Record sold{{"id", "f1"},          {"createdAt", qint64(5)},       {"make", "Colt"},
                      {"model", "Python"},   {"caliber", ".357 Magnum"},     {"serialNumber", "SN1"},
                      {"extraSerials", "X"}, {"purchasePriceCents", 120000}, {"storageLocation", "Safe"},
                      {"archived", true},    {"dispositionReason", "Sold"},  {"disposedToName", "Bob"},
                      {"notes", ""}};
    const Record values = services::duplicateValues(models::firearmKind(), sold);
    // Compares the whole record, so a field carried over by mistake fails the test as surely as a
    // missing one. The empty notes are left out as well, while price and storage location come
    // along.
    EXPECT_EQ(values, (Record{{"make", "Colt"}, {"model", "Python"}, {"caliber", ".357 Magnum"},
                              {"purchasePriceCents", 120000}, {"storageLocation", "Safe"}}));

    // The copy of a linked accessory stays linked to the same item.
    const Record linked = services::duplicateValues(
        models::accessoryKind(), Record{{"name", "Scope"}, {"linkedItemType", "firearm"}, {"linkedItemId", "f1"}});
    EXPECT_EQ(linked.value("linkedItemType"), data::Value("firearm"));
    EXPECT_EQ(linked.value("linkedItemId"), data::Value("f1"));
}
