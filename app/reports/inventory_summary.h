#pragma once

#include "app/reports/report_section.h"

#include <QString>
#include <QStringList>

#include <optional>
#include <utility>
#include <vector>

// The sums and groups of an inventory report's summary, each taken a slice of records at a time
// as well as over a whole list.
namespace reports {

// An accessory's group: its trimmed category, "No type" when blank.
QString accessoryGroupOf(const data::Record& accessory);
// The groups in the order the report lists them: the known categories in their fixed order, then
// the others by name ignoring case, then "No type"; groups of the same rank keep their order.
void sortAccessoryGroups(QStringList& groups);

// Accessories grouped by accessoryGroupOf in the order of sortAccessoryGroups; records keep their
// order within a group.
using AccessoryGroup = std::pair<QString, data::RecordList>;
std::vector<AccessoryGroup> groupAccessoriesByType(const data::RecordList& accessories);

// The sum of "purchasePriceCents" (absent counts 0). Throws data::TypeError for a value that is
// not a whole number.
qint64 purchaseTotal(const data::RecordList& records);

// Each lot's quantity (absent counts 0) summed per unit, units in the order they first occur.
class AmmoTotals {
public:
    // Throws data::TypeError for a quantity that is not a whole number.
    void add(const data::RecordList& lots);
    // "1,250 rounds, 36 arrows"; "0 rounds" for no lots.
    QString text() const;

private:
    std::vector<std::pair<QString, qint64>> totals_;
};
// AmmoTotals of the lots.
QString ammoTotals(const data::RecordList& lots);

// The market values: the total of the whole numbers and how many records have one or not.
struct InventoryValue {
    qint64 totalCents = 0;
    qint64 valued = 0;
    qint64 missing = 0;

    void add(const data::RecordList& records);
};
InventoryValue inventoryValue(const ReportSections& sections);
// "Total inventory value (market value): $1,000.50 from 2 items".
QString inventoryValueLine(const InventoryValue& value);
QString inventoryValueLine(const ReportSections& sections);
// "1 item has no market value entered and is not in this total."; none when every record has one.
std::optional<QString> inventoryValueMissingLine(const InventoryValue& value);
std::optional<QString> inventoryValueMissingLine(const ReportSections& sections);

} // namespace reports
