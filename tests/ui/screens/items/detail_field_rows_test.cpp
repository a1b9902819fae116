/*
 * Checks which rows ui::detailFieldRows gives for a record, in which order and with which marks.
 * walk flattens the returned sections into short strings, and one table of cases compares those
 * lists with the expected ones for firearm, ammunition and accessory records. No widget is built
 * here.
 */
#include "app/ui/screens/items/detail_field_rows.h"

#include <gtest/gtest.h>

namespace {

using data::Record;

// The rows as "section:key" plus "~" for monospace and "@" for the link row.
QStringList walk(const models::ItemKind& kind, const Record& record)
{
    QStringList out;
    for (const ui::DetailFieldSection& section : ui::detailFieldRows(kind, record)) {
        // section('.', 1) here is QString's: it keeps what follows the first dot of the section's
        // name. A section without rows adds no string, so these lists cannot tell it from an
        // absent one.
        for (const ui::DetailFieldRow& row : section.rows)
            out << models::toString(section.section).section('.', 1) + ":" + row.key + (row.monospace ? "~" : "") +
                       (row.isLink ? "@" : "");
    }
    return out;
}

TEST(DetailFieldRows, walksSectionsInOrderAndShowsOnlyValues)
{
    struct Case {
        const char* name;
        const models::ItemKind* kind;
        Record record;
        QStringList rows;
    };
    // The serials case names dispositionReason first in its record yet expects main:make first:
    // the order wanted is not the one the record is written in.
    const Case cases[] = {
        {"blank fields and false flags give nothing", &models::firearmKind(),
         Record{{"make", "Colt"}, {"model", "  "}, {"antique", false}}, {"main:make"}},
        {"serials are monospace, sections in order", &models::firearmKind(),
         Record{{"dispositionReason", "Sold"}, {"serialNumber", "A1"}, {"make", "Colt"}},
         {"main:make", "main:serialNumber~", "disposition:dispositionReason"}},
        {"a value whose predicate no longer holds still shows", &models::firearmKind(),
         Record{{"dispositionReason", "Sold"}, {"policeReportNumber", "PR-9"}},
         {"disposition:dispositionReason", "disposition:policeReportNumber"}},
        {"a lot's count and favourite have rows of their own", &models::ammoKind(),
         Record{{"caliber", "9mm"}, {"quantity", 50}, {"favorite", true}}, {"main:caliber"}},
        {"an accessory link gives one link row", &models::accessoryKind(),
         Record{{"make", "Sling"}, {"linkedItemType", "firearm"}, {"linkedItemId", "g1"},
                {"linkStatus", "Stored separately"}, {"linkLocation", "Safe"}},
         {"main:make", "main:linkedItemId@"}},
        {"an empty link gives no row", &models::accessoryKind(),
         Record{{"make", "Sling"}, {"linkedItemId", ""}}, {"main:make"}},
    };
    for (const Case& c : cases) {
        QStringList rows = walk(*c.kind, c.record);
        // EXPECT lets the remaining cases run after a mismatch, and the name tells which one
        // failed.
        EXPECT_EQ(rows, c.rows) << c.name;
    }
}

} // namespace
