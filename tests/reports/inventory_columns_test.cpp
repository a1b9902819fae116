#include "app/reports/inventory_columns.h"

#include "app/util/errors.h"

#include <QDateTime>

#include <gtest/gtest.h>

using namespace reports;
using data::Record;

namespace {

qint64 noon(int year, int month, int day)
{
    // Local noon, half a day from either midnight, keeps the expected date clear of day
    // boundaries.
    return QDateTime(QDate(year, month, day), QTime(12, 0)).toMSecsSinceEpoch();
}

// The cell of the column with that title for the record; "<none>" for an empty cell.
QString cell(const char* set, const char* title, const Record& record)
{
    for (const InventoryColumn& column : inventoryColumns(QString::fromLatin1(set))) {
        if (column.title == QString::fromUtf8(title))
            return column.value(record).value_or(QStringLiteral("<none>"));
    }
    // A title that no column has fails the test here, so a renamed column cannot pass for an empty
    // cell.
    ADD_FAILURE() << "no column " << title << " in " << set;
    return {};
}

} // namespace

TEST(InventoryColumns, cellRulesTurnRecordValuesIntoCellText)
{
    // Blank text counts as missing and the rest is trimmed: make " " with model "1911 " gives
    // "1911", with no stray separator. Amounts are whole cents, so 123456 prints as "$1,234.56".
    // Text where a number belongs, such as "12.50" or "1150", gives an empty cell here and no
    // error.
    const struct {
        const char* set;
        const char* title;
        // Where two fields compete, one has precedence: disposedDate over archivedAt, and
        // disposedToName over disposedToFflName. "Linked to" needs reportLinkedTitle; linkedItemId
        // alone leaves the cell empty.
        Record record;
        // Missing is not the same everywhere: an accessory without a quantity prints "1", ammo
        // without one prints "0". The low-stock limit is inclusive, so 50 left with a threshold of
        // 50 is "LOW" and 51 is not. Without a threshold the status stays empty, even at 0.
        const char* expected;
    } cases[] = {
        {"firearm", "Make / model", {{"make", "Colt"}}, "Colt"},
        {"firearm", "Make / model", {{"make", " "}, {"model", "1911 "}}, "1911"},
        {"firearm", "Make / model", {}, "<none>"},
        {"firearm", "Year", {{"manufactureYear", 1911}}, "1911"},
        {"firearm", "Purchased (date / place)", {{"purchasePlace", "Gun show"}}, "Gun show"},
        {"firearm", "Purchased (date / place)", {{"purchaseDate", noon(2026, 3, 5)}, {"purchasePlace", "Shop"}}, "Mar 5, 2026\nShop"},
        {"suppressor", "ATF Control #", {{"taxStampSerial", "X1"}}, "Stamp X1"},
        {"suppressor", "ATF Control #", {{"taxStampNumber", "123"}, {"taxStampSerial", "X1"}}, "123\nStamp X1"},
        {"firearm", "Price", {{"purchasePriceCents", 123456}}, "$1,234.56"},
        {"firearm", "Price", {{"purchasePriceCents", "12.50"}}, "<none>"},
        {"archive", "Market value", {{"marketValueCents", "100"}}, "<none>"},
        {"firearm", "Rounds", {{"roundCount", 12000}}, "12,000"},
        {"firearm", "Last cleaned", {{"lastCleanedDate", "2026-03-05"}}, "<none>"},
        {"accessory", "Qty", {}, "1"},
        {"accessory", "Qty", {{"quantity", 3}}, "3"},
        {"ammo", "Quantity (rds)", {}, "0"},
        {"ammo", "Velocity", {{"muzzleVelocity", 1150}}, "1,150 fps"},
        {"ammo", "Velocity", {{"muzzleVelocity", 350}, {"muzzleVelocityUnit", "m/s"}}, "350 m/s"},
        {"ammo", "Velocity", {{"muzzleVelocity", "1150"}}, "<none>"},
        {"shotgunLots", "Load type", {{"shotLoadType", "Slug"}, {"slugType", "Sabot"}}, "Slug / Sabot"},
        {"shotgunLots", "Load type", {{"load", "Buckshot 00"}}, "Buckshot 00"},
        {"ammo", "Status", {{"quantity", 50}, {"lowStockThreshold", 50}}, "LOW"},
        {"ammo", "Status", {{"quantity", 51}, {"lowStockThreshold", 50}}, "<none>"},
        {"ammo", "Status", {{"quantity", 0}}, "<none>"},
        {"arrowLots", "Nock / fletching", {{"fletching", "Vanes"}}, "Vanes"},
        {"accessory", "Linked to", {{"reportLinkedTitle", "Rifle"}}, "Rifle"},
        {"accessory", "Linked to",
         {{"reportLinkedTitle", "Rifle"}, {"linkedItemId", "r1"}, {"linkStatus", "Stored separately"}, {"linkLocation", "Safe"}},
         "Rifle\n(stored at Safe)"},
        {"accessory", "Linked to", {{"reportLinkedTitle", "Rifle"}, {"linkedItemId", "r1"}, {"linkStatus", "Stored separately"}},
         "Rifle\n(stored separately)"},
        {"accessory", "Linked to", {{"linkedItemId", "r1"}}, "<none>"},
        {"archive", "Date", {{"archivedAt", noon(2025, 12, 24)}}, "Dec 24, 2025"},
        {"archive", "Date", {{"archivedAt", noon(2025, 12, 24)}, {"disposedDate", noon(2026, 1, 2)}}, "Jan 2, 2026"},
        {"archive", "To", {{"disposedToFflName", "Dealer LLC"}}, "Dealer LLC"},
        {"archive", "To", {{"disposedToName", "Pat"}, {"disposedToFflName", "Dealer LLC"}}, "Pat"},
        {"firearm", "Condition", {{"condition", "Excellent"}, {"finishPercent", 95}, {"originalBox", true}}, "Excellent, 95% finish, orig. box"},
    };
    for (const auto& c : cases) {
        // Set, title and expected text together name the case, since many cases share a column.
        SCOPED_TRACE(std::string(c.set) + " / " + c.title + " -> " + c.expected);
        EXPECT_EQ(cell(c.set, c.title, c.record), QString::fromUtf8(c.expected));
    }
}

TEST(InventoryColumns, everySetHasItsColumnsInOrderAndUnknownKeysFail)
{
    const struct {
        const char* set;
        // A column added to or removed from a set has to be matched here, and in the titles below
        // if it is the first or last.
        std::size_t count;
        const char* first;
        const char* last;
    } sets[] = {
        {"firearm", 12, "Make / model", "Location"},     {"suppressor", 11, "Make / model", "Location"},
        {"bow", 12, "Make / model", "Location"},         {"ammo", 12, "Caliber", "Location"},
        {"shotgunLots", 11, "Gauge", "Location"},        {"arrowLots", 12, "Lot type", "Location"},
        {"accessory", 10, "Name", "Location"},           {"archive", 18, "Item", "Value source"},
    };
    for (const auto& s : sets) {
        SCOPED_TRACE(s.set);
        const InventoryColumnSet& columns = inventoryColumns(QString::fromLatin1(s.set));
        // An assertion that stops the test, because front() and back() on an empty set would be
        // undefined behaviour.
        ASSERT_EQ(columns.size(), s.count);
        EXPECT_EQ(columns.front().title, QString::fromLatin1(s.first));
        EXPECT_EQ(columns.back().title, QString::fromLatin1(s.last));
    }
    // An unknown key throws; it does not give an empty set, which would print a table without
    // columns.
    EXPECT_THROW(inventoryColumns(QStringLiteral("optic")), ArgumentError);
}
