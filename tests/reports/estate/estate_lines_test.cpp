/*
 * Checks the text side of the estate report: items grouped under their heirs, links between items
 * turned into titles, and fields turned into labelled lines. The items are built in memory from
 * short records, so each rule is tried without making a PDF. A value of nullopt runs through these
 * tests as the sign that nothing is to be printed, as distinct from an empty or zero value. The
 * link test joins two steps: it resolves the titles first and then looks at the lines printed from
 * them.
 */
#include "app/reports/estate/estate_lines.h"

#include "app/models/field_catalogue.h"
#include "app/services/estate_gathering.h"
#include "support/estate_items.h"

#include <QDateTime>

#include <gtest/gtest.h>

using namespace reports::estate;
using data::Record;

namespace {

// The model is the same for each item, so a title is the make followed by "M". The link test
// relies on that form.
models::EstateItem firearm(const QString& id, const QString& make, const QString& heir)
{
    return estateItem(models::firearmKind(), Record{{"id", id}, {"make", make}, {"model", "M"}, {"heirName", heir}});
}

// Gives each group as name and size, such as "bob=1", so one list comparison covers the order, the
// spelling and the count.
QStringList names(const std::vector<HeirGroup>& groups)
{
    QStringList result;
    for (const HeirGroup& group : groups)
        result << group.name + QStringLiteral("=") + QString::number(group.items.size());
    return result;
}

// Returns the value of the first line with this label. A result of nullopt means that the item
// prints no such line.
std::optional<QString> lineFor(const models::EstateItem& item, const QString& label)
{
    for (const EstateLine& line : estateFullLines(item)) {
        if (line.label == label)
            return line.value;
    }
    return std::nullopt;
}

} // namespace

// Names are compared trimmed and in lower case, and the group shows the first spelling met. Items
// without an heir form a group of their own at the end. An heir who is really called "No heir
// assigned" stays apart from it, so that label can occur twice.
TEST(GroupByHeir, ordersHeirsByLowerCaseCodeUnitsWithTheBlankGroupLast)
{
    struct Case {
        const char* name;
        std::vector<const char*> heirs;
        QStringList groups;
    };
    // In the last case the accented capital becomes U+00E9 in lower case, which is 233 and so
    // comes after "z" at 122. An order by locale would place it near "e" instead.
    const Case cases[] = {
        {"empty list", {}, {}},
        {"case differences share the first spelling", {"Anna Smith", "anna smith ", "  "},
         {"Anna Smith=2", "No heir assigned=1"}},
        {"lower-case keys order the groups", {"bob", "Anna"}, {"Anna=1", "bob=1"}},
        {"capitals do not come first", {"Zed", "adam"}, {"adam=1", "Zed=1"}},
        {"no blank group without blank heirs", {"Carl"}, {"Carl=1"}},
        {"a heir named like the blank group sorts by name", {"", "No heir assigned", "Zoe"},
         {"No heir assigned=1", "Zoe=1", "No heir assigned=1"}},
        {"code units, not locale: accents after z", {"\u00c9mile", "zed"}, {"zed=1", "\u00c9mile=1"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        models::EstateItems items;
        int n = 0;
        for (const char* heir : c.heirs)
            items.push_back(firearm(QString::number(++n), "Colt", QString::fromUtf8(heir)));
        EXPECT_EQ(names(groupByHeir(items)), c.groups);
    }
}

TEST(GroupByHeir, keepsListOrderInsideAGroup)
{
    // "x" and "X" are one heir with another heir's item between them. The group must still hold
    // row 1 before row 3.
    const auto groups = groupByHeir({firearm("1", "A", "x"), firearm("2", "B", "y"), firearm("3", "C", "X")});
    // The lines below index into the groups, so a wrong count has to end the test first.
    ASSERT_EQ(groups.size(), 2u);
    EXPECT_EQ(groups[0].items[0].row["id"], data::Value("1"));
    EXPECT_EQ(groups[0].items[1].row["id"], data::Value("3"));
}

// Links are resolved in both directions: an accessory gets the title of the item it belongs to,
// and that item lists the names of its accessories in list order.
TEST(EstateItemsWithLinks, resolvesTitlesFromGatheredItemsThenFromTheLookUp)
{
    models::EstateItems items{
        firearm("f1", "Colt", ""),
        estateItem(models::accessoryKind(), Record{{"id", "a1"}, {"name", "Scope"}, {"linkedItemType", "firearm"}, {"linkedItemId", "f1"}}),
        estateItem(models::accessoryKind(), Record{{"id", "a2"}, {"name", "Sling"}, {"linkedItemType", "firearm"}, {"linkedItemId", "f1"}}),
        estateItem(models::accessoryKind(), Record{{"id", "a3"}, {"name", "Light"}, {"linkedItemType", "firearm"}, {"linkedItemId", "gone"}}),
        estateItem(models::accessoryKind(), Record{{"id", "a4"}, {"name", "Case"}, {"linkedItemType", "bow"}, {"linkedItemId", "old"}}),
        estateItem(models::accessoryKind(), Record{{"id", "a5"}, {"name", "Bag"}, {"linkedItemId", ""}}),
    };
    // This title stands for one already looked up for an item outside the list. As no gathered
    // item has the id "old", it is kept, trimmed.
    items[4].linkedTitle = QStringLiteral("  Archived bow  ");
    // The link id of this accessory is empty, so the title it brings along must be dropped.
    items[5].linkedTitle = QStringLiteral("stale");
    const models::EstateItems linked = services::estateItemsWithLinks(items);
    ASSERT_EQ(linked.size(), items.size());
    EXPECT_EQ(linked[0].linkedItems, (QStringList{"Scope", "Sling"}));
    EXPECT_EQ(linked[0].linkedTitle, std::nullopt);
    EXPECT_EQ(linked[1].linkedTitle, QStringLiteral("Colt M"));
    EXPECT_EQ(linked[3].linkedTitle, std::nullopt);
    EXPECT_EQ(linked[4].linkedTitle, QStringLiteral("Archived bow"));
    EXPECT_EQ(linked[5].linkedTitle, std::nullopt);
    // An id that leads nowhere still prints a line saying so, while an accessory without an id
    // prints none.
    EXPECT_EQ(lineFor(linked[3], "Linked to"), QStringLiteral("Item not in this collection"));
    EXPECT_EQ(lineFor(linked[5], "Linked to"), std::nullopt);
}

// The trust name counts only while the item is registered to a trust. A name left in the row of an
// item owned otherwise is ignored, and a trust without a name gives an empty string and no line.
TEST(EstateItem, trustIsItsNameOnlyWhenTrustOwned)
{
    struct Case {
        const char* name;
        Record row;
        QString trust;
    };
    const Case cases[] = {
        {"trust-owned with a name", Record{{"registeredTo", "Trust"}, {"trustName", " Family Trust "}}, "Family Trust"},
        {"trust record deleted", Record{{"registeredTo", "Trust"}}, ""},
        {"not trust-owned", Record{{"registeredTo", "Corporation"}, {"trustName", "Family Trust"}}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const models::EstateItem made = estateItem(models::firearmKind(), c.row);
        EXPECT_EQ(made.trust(), c.trust);
        EXPECT_EQ(lineFor(made, "Trust"), c.trust.isEmpty() ? std::nullopt : std::optional<QString>(c.trust));
    }
}

TEST(EstateValue, printsEachFieldTypeByItsRule)
{
    // Noon in local time lies well inside the day, so the expected date does not hang on what
    // happens around midnight.
    const qint64 noonMs = QDateTime(QDate(2024, 3, 5), QTime(12, 0)).toMSecsSinceEpoch();
    const models::FieldList& fields = models::firearmFields();
    const models::FieldList& accessories = models::accessoryFields();
    struct Case {
        const char* name;
        const models::FieldList* fields;
        const char* key;
        Record row;
        std::optional<QString> value;
    };
    // The stored type has to match the field: a number or a date held as text gives no value at
    // all. An accessory's link status depends on its link, reading "With item" when it is linked
    // without a status and giving nothing when it is not linked.
    const Case cases[] = {
        {"money in cents", &fields, "purchasePriceCents", Record{{"purchasePriceCents", 150}}, "$1.50"},
        {"year without separators", &fields, "manufactureYear", Record{{"manufactureYear", 1911}}, "1911"},
        {"integer with separators", &fields, "roundCount", Record{{"roundCount", 12000}}, "12,000"},
        {"integer as text is none", &fields, "roundCount", Record{{"roundCount", "12"}}, std::nullopt},
        {"boolean true", &fields, "originalBox", Record{{"originalBox", true}}, "Yes"},
        {"boolean false prints nothing", &fields, "originalBox", Record{{"originalBox", false}}, std::nullopt},
        {"date from milliseconds", &fields, "purchaseDate", Record{{"purchaseDate", noonMs}}, "Mar 5, 2024"},
        {"date as text is none", &fields, "purchaseDate", Record{{"purchaseDate", "2024-03-05"}}, std::nullopt},
        {"text trimmed", &fields, "make", Record{{"make", "  Colt "}}, "Colt"},
        {"blank text is none", &fields, "make", Record{{"make", "   "}}, std::nullopt},
        {"blank registered-to prints no Individual", &fields, "registeredTo", Record{}, std::nullopt},
        {"condition", &fields, "condition", Record{{"condition", " Excellent "}}, "Excellent"},
        {"linked accessory kept with item", &accessories, "linkStatus", Record{{"linkedItemId", "f1"}}, "With item"},
        {"unlinked accessory prints no status", &accessories, "linkStatus", Record{}, std::nullopt},
        {"stored separately", &accessories, "linkStatus",
         Record{{"linkedItemId", "f1"}, {"linkStatus", "Stored separately"}}, "Stored separately"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const models::FieldSpec* fieldSpec = models::findField(*c.fields, QString::fromUtf8(c.key));
        // The next line dereferences the pointer, so a key that is not in the field list must stop
        // the test here.
        ASSERT_NE(fieldSpec, nullptr);
        EXPECT_EQ(estateValue(*fieldSpec, c.row), c.value);
    }
}

// The cleaning interval is set to 30 days here and must still print no line.
TEST(EstateFullLines, skipsCleaningAndHiddenFieldsButPrintsArchiveAndRowLabels)
{
    const models::EstateItem gun = estateItem(models::firearmKind(),
                                Record{{"make", "Colt"}, {"cleaningIntervalDays", 30}, {"serialNumber", "AB123456"},
                                       {"archived", true}, {"notes", "Long note"}});
    EXPECT_EQ(lineFor(gun, "Clean every (days)"), std::nullopt);
    EXPECT_EQ(lineFor(gun, "Serial number"), QStringLiteral("AB123456"));
    EXPECT_EQ(lineFor(gun, "Archived"), QStringLiteral("Yes"));
    EXPECT_EQ(lineFor(gun, "Make"), QStringLiteral("Colt"));
    const std::vector<EstateLine> lines = estateFullLines(gun);
    EXPECT_EQ(lines.front(), (EstateLine{"Make", "Colt"}));

    // The label can depend on the row: for a lot of arrows the grain field is printed as the
    // weight of the point or head.
    const models::EstateItem shafts = estateItem(models::ammoKind(), Record{{"lotType", "Arrows"}, {"grain", 100}});
    EXPECT_EQ(lineFor(shafts, "Point / head weight (gr)"), QStringLiteral("100"));
    // An empty record gives no lines at all, so there are no labels without a value.
    EXPECT_TRUE(estateFullLines(estateItem(models::bowKind(), Record{})).empty());
}
