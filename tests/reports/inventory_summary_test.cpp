/*
 * Compares the summary's groups, totals and value lines with fixed expectations for small sets of
 * records. Two helpers bridge the types: one makes a record from each category, the other turns
 * the returned groups into strings such as "Optic(1)", so that one list comparison settles group
 * order, names and sizes together. The remaining tests hand records straight to the totals and
 * compare finished sentences or amounts in cents.
 */
#include "app/reports/inventory_summary.h"

#include "app/data/row_errors.h"

#include <gtest/gtest.h>

using namespace reports;
using data::Record;

namespace {

data::RecordList withCategories(const QStringList& categories)
{
    data::RecordList records;
    for (const QString& category : categories)
        records.push_back(Record{{"id", category}, {"category", category}});
    return records;
}

QStringList groupNames(const std::vector<AccessoryGroup>& groups)
{
    QStringList names;
    for (const auto& group : groups)
        names << group.first + u'(' + QString::number(group.second.size()) + u')';
    return names;
}

} // namespace

TEST(InventorySummary, accessoryGroupsFollowTheKnownOrderThenNamesThenNoType)
{
    // The second case shows that blanks around a category are dropped but letter case counts: "
    // Optic " joins the known Optic, while "optic" is a name of its own sorted after "beta". A
    // category of blanks only counts as none.
    const struct {
        QStringList categories;
        QStringList groups;
    } cases[] = {
        {{"Laser", "", "Zeta", "Optic"}, {"Optic(1)", "Laser(1)", "Zeta(1)", "No type(1)"}},
        {{"beta", "Alpha", "Other", " Optic ", "optic"}, {"Optic(1)", "Other(1)", "Alpha(1)", "beta(1)", "optic(1)"}},
        {{"Sling", "Sling", "  "}, {"Sling(2)", "No type(1)"}},
        {{}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.categories.join(u',').toStdString());
        EXPECT_EQ(groupNames(groupAccessoriesByType(withCategories(c.categories))), c.groups);
    }
}

TEST(InventorySummary, ammunitionTotalsAddUpPerUnitInOrderOfFirstUse)
{
    // A lot without a type counts as rounds, so 1000 + 250 gives 1,250. The broadheads have no
    // quantity and add 0, yet their unit is still listed.
    const data::RecordList lots{Record{{"quantity", 1000}}, Record{{"lotType", "Arrows"}, {"quantity", 36}},
                                Record{{"quantity", 250}}, Record{{"lotType", "Broadheads"}}};
    EXPECT_EQ(ammoTotals(lots), QStringLiteral("1,250 rounds, 36 arrows, 0 pieces"));
    EXPECT_EQ(ammoTotals({}), QStringLiteral("0 rounds"));
    // A number stored as text stops the total instead of being read or skipped.
    EXPECT_THROW(ammoTotals({Record{{"quantity", "12"}}}), data::TypeError);
    EXPECT_EQ(purchaseTotal({Record{{"purchasePriceCents", 150}}, Record{}}), 150);
    EXPECT_THROW(purchaseTotal({Record{{"purchasePriceCents", true}}}), data::TypeError);
}

TEST(InventorySummary, theValueLinesCountValuedAndMissingRecords)
{
    // Unlike the totals above, a text amount does not throw here: "12" counts as missing, which
    // makes two missing records in the last case.
    const struct {
        data::RecordList records;
        const char* line;
        const char* missing;
    } cases[] = {
        {{Record{{"marketValueCents", 100000}}, Record{{"marketValueCents", 50}}, Record{}},
         "Total inventory value (market value): $1,000.50 from 2 items",
         "1 item has no market value entered and is not in this total."},
        {{Record{{"marketValueCents", 5}}}, "Total inventory value (market value): $0.05 from 1 item", nullptr},
        {{Record{}, Record{{"marketValueCents", "12"}}}, "Total inventory value (market value): $0.00",
         "2 items have no market value entered and are not in this total."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        const ReportSections sections{{&models::firearmKind(), c.records, std::nullopt}};
        EXPECT_EQ(inventoryValueLine(sections), QString::fromUtf8(c.line));
        EXPECT_EQ(inventoryValueMissingLine(sections),
                  c.missing ? std::optional<QString>(QString::fromUtf8(c.missing)) : std::nullopt);
    }
}
