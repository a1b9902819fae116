/*
 * Checks how collection records are split into labelled groups and how ammunition lots are
 * ordered. Firearms, bows and accessories group by their type field, ammunition by lot type or
 * caliber, and suppressors not at all. Labels are compared as an ordered list, since the order of
 * the groups is part of the result, and the ids in a group show which records it took and in what
 * order.
 */
#include "app/models/item_groups.h"

#include "support/record_edits.h"

#include <gtest/gtest.h>

using data::Record;
using data::RecordList;

namespace {

QStringList labels(const std::vector<models::ItemGroup>& groups)
{
    QStringList list;
    for (const models::ItemGroup& group : groups)
        list.append(group.label);
    return list;
}

} // namespace

TEST(ItemGroups, suppressorsAreNotGrouped)
{
    // A suppressor has no type field to group by, so even an existing record gives no groups.
    EXPECT_TRUE(models::groupItems(models::suppressorKind(), RecordList{Record{{"id", "1"}}}).empty());
    EXPECT_TRUE(models::groupItems(models::firearmKind(), RecordList{}).empty());
}

TEST(ItemGroups, valuesDifferingInCaseShareTheMenusLabel)
{
    const auto groups = models::groupItems(models::firearmKind(), RecordList{Record{{"id", "1"}, {"firearmType", "pistol"}},
                                                                              Record{{"id", "2"}, {"firearmType", " Pistol "}}});
    ASSERT_EQ(groups.size(), 1u);
    EXPECT_EQ(groups[0].label, QStringLiteral("Pistol"));
    // Both spellings fall into one group, whose rows keep the input order.
    EXPECT_EQ(valuesOf(groups[0].rows, QStringLiteral("id")), (QStringList{"1", "2"}));
}

TEST(ItemGroups, firearmGroupsFollowTheTypeMenu)
{
    const RecordList records{
        Record{{"id", "1"}, {"firearmType", "Other"}},     Record{{"id", "2"}},
        Record{{"id", "3"}, {"firearmType", "Rifle"}},     Record{{"id", "4"}, {"firearmType", "Flintlock"}},
        Record{{"id", "5"}, {"firearmType", "Pistol"}},    Record{{"id", "6"}, {"firearmType", "blunderbuss"}},
        Record{{"id", "7"}, {"firearmType", "  "}},        Record{{"id", "8"}, {"firearmType", "Short-barreled rifle (SBR)"}},
    };
    const auto groups = models::groupItems(models::firearmKind(), records);
    // Menu types come first in menu order, then other texts sorted without regard to case, which
    // puts blunderbuss before Flintlock, then Other, and last the records whose type is missing or
    // blank.
    EXPECT_EQ(labels(groups), (QStringList{"Pistol", "Rifle", "Short-barreled rifle (SBR)", "blunderbuss", "Flintlock",
                                           "Other", "No type"}));
    EXPECT_EQ(valuesOf(groups.back().rows, QStringLiteral("id")), (QStringList{"2", "7"}));
}

TEST(ItemGroups, ammunitionGroupsByCalibreThenLotType)
{
    const RecordList records{
        Record{{"id", "1"}, {"lotType", "Arrows"}, {"caliber", "9mm"}},
        Record{{"id", "2"}, {"caliber", ""}},
        Record{{"id", "3"}, {"caliber", "9MM"}},
        Record{{"id", "4"}, {"lotType", "Field points"}},
        Record{{"id", "5"}, {"lotType", "Broadheads"}},
        Record{{"id", "6"}, {"caliber", ".22 LR"}},
        Record{{"id", "7"}, {"caliber", "6mm ARC"}},
        Record{{"id", "8"}, {"lotType", "Crossbow bolts"}},
        Record{{"id", "9"}, {"lotType", "Other"}},
        Record{{"id", "10"}, {"caliber", "9mm"}},
    };
    const auto groups = models::groupItems(models::ammoKind(), records);
    // Record 1 has a caliber but also the lot type Arrows, and the lot type decides, so it is not
    // in 9mm. Calibers come before lot types, and 6mm ARC after 9mm shows that they are not sorted
    // by number. Record 2 has neither and ends last.
    EXPECT_EQ(labels(groups), (QStringList{".22 LR", "9mm", "6mm ARC", "Arrows", "Crossbow bolts", "Broadheads",
                                           "Field points", "Other", "No caliber"}));
    EXPECT_EQ(valuesOf(groups[1].rows, QStringLiteral("id")), (QStringList{"3", "10"}));
    EXPECT_EQ(valuesOf(groups[3].rows, QStringLiteral("id")), QStringList{"1"});
    EXPECT_EQ(valuesOf(groups.back().rows, QStringLiteral("id")), QStringList{"2"});
}

TEST(ItemGroups, accessoriesGroupByCategoryAndBowsByType)
{
    const auto accessories = models::groupItems(
        models::accessoryKind(),
        RecordList{Record{{"id", "1"}, {"category", "case / safe"}}, Record{{"id", "2"}, {"category", "Optic"}}});
    // Optic comes ahead of Case / Safe although it is later in both the alphabet and the input.
    EXPECT_EQ(labels(accessories), (QStringList{"Optic", "Case / Safe"}));
    const auto bows = models::groupItems(
        models::bowKind(), RecordList{Record{{"id", "1"}, {"bowType", "Crossbow"}}, Record{{"id", "2"}, {"bowType", "Compound"}}});
    EXPECT_EQ(labels(bows), (QStringList{"Compound", "Crossbow"}));
}

TEST(ItemGroups, compareAmmoLots_ordersLots)
{
    // The cases go from strong to weak keys: cartridges before arrows whatever the brand, 9mm
    // before 10mm although text order would reverse them, a named brand before a blank one, 115
    // before 124 grain, and the id when 9mm and 9MM tie.
    const struct {
        Record a;
        Record b;
        int expected;
    } cases[] = {
        {Record{{"id", "z"}, {"caliber", "9mm"}, {"brand", "Zed"}},
         Record{{"id", "a"}, {"lotType", "Arrows"}, {"brand", "Alpha"}}, -1},
        {Record{{"id", "2"}, {"caliber", "9mm"}, {"brand", "Federal"}}, Record{{"id", "1"}, {"caliber", "9mm"}, {"brand", " "}}, -1},
        {Record{{"id", "1"}, {"caliber", "9mm"}}, Record{{"id", "2"}, {"caliber", "10mm"}}, -1},
        {Record{{"id", "1"}, {"caliber", "9mm"}, {"brand", "cci"}}, Record{{"id", "2"}, {"caliber", "9mm"}, {"brand", "Blazer"}}, 1},
        {Record{{"id", "1"}, {"caliber", "9mm"}, {"grain", 124}}, Record{{"id", "2"}, {"caliber", "9mm"}, {"grain", 115}}, 1},
        {Record{{"id", "b"}, {"caliber", "9mm"}}, Record{{"id", "a"}, {"caliber", "9MM"}}, 1},
        {Record{{"id", "a"}, {"lotType", "Arrows"}, {"spine", "340"}},
         Record{{"id", "b"}, {"lotType", "Arrows"}, {"spine", "400"}}, -1},
        {Record{{"id", "a"}, {"caliber", "9mm"}}, Record{{"id", "a"}, {"caliber", "9mm"}}, 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(models::compareAmmoLots(c.a, c.b), c.expected) << c.a.value("id").toString().toStdString();
        // Swapping the lots must flip the sign, as a sort needs a consistent order.
        EXPECT_EQ(models::compareAmmoLots(c.b, c.a), -c.expected);
    }
}

TEST(ItemGroups, shortGroupLabel_takesCapitalsInParentheses)
{
    // Only capitals at the end behind some text are taken: one letter, six letters, lower case or
    // a label that is nothing but (SBR) leave the label whole.
    const struct {
        const char* label;
        const char* expected;
    } cases[] = {
        {"Short-barreled rifle (SBR)", "SBR"},
        {"Short-barreled shotgun (SBS)", "SBS"},
        {"Machine gun", "Machine gun"},
        {"Case / Safe", "Case / Safe"},
        {"New in Box (nib)", "New in Box (nib)"},
        {"Thing (A)", "Thing (A)"},
        {"Thing (ABCDEF)", "Thing (ABCDEF)"},
        {"(SBR)", "(SBR)"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(models::shortGroupLabel(QString::fromUtf8(c.label)), QString::fromUtf8(c.expected));
}
