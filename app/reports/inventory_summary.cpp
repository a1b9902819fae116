/*
 * Works out the groups and totals that an inventory summary prints. Accessories are grouped by
 * their trimmed category and put in a fixed order of known types; purchase prices, ammunition
 * quantities and market values are added up over lists of records. AmmoTotals and InventoryValue
 * are running totals that can be fed slice by slice, and the functions taking whole lists or
 * sections feed them once and format the result. Purchase prices and quantities must be whole
 * numbers or absent, while a record without a market value is counted as missing.
 */
#include "app/reports/inventory_summary.h"

#include "app/data/row_errors.h"
#include "app/models/record_helpers.h"
#include "app/reports/pdf_text.h"

#include <QHash>
#include <QStringList>

#include <algorithm>

namespace reports {

namespace {

const QString noType = QStringLiteral("No type");

// Known types rank by their place in the list, 0 for "Optic" to 12 for "Other". Other texts share
// 1024, and the group without a type gets 1048576, so it comes last. The match is exact, so
// "optic" in lower case ranks 1024.
int rankOf(const QString& category)
{
    static const QStringList known{
        QStringLiteral("Optic"),         QStringLiteral("Magazine"),      QStringLiteral("Holster"),
        QStringLiteral("Light"),         QStringLiteral("Laser"),         QStringLiteral("Sling"),
        QStringLiteral("Case / Safe"),   QStringLiteral("Mount / Rings"), QStringLiteral("Stock / Grip"),
        QStringLiteral("Bipod"),         QStringLiteral("Cleaning"),      QStringLiteral("Ear / Eye protection"),
        QStringLiteral("Other")};
    if (category == noType)
        return 1048576;
    const qsizetype index = known.indexOf(category);
    return index < 0 ? 1024 : int(index);
}

// A whole number or absent (0); anything else fails the report.
qint64 wholeOrZero(const data::Record& record, const QString& key)
{
    const data::Value value = record.value(key);
    if (value.isNull())
        return 0;
    if (!value.isInt())
        throw data::TypeError("The value of " + key.toStdString() + " is not a whole number");
    return *value.integer();
}

// Only a count of exactly 1 takes the first form; 0 takes the second.
QString plural(qint64 count, const char* one, const char* many)
{
    return QString::fromLatin1(count == 1 ? one : many);
}

} // namespace

// Spaces around the category are dropped but its case is kept: " Optic " joins "Optic", while
// "optic" forms a group of its own. Absent and blank categories share one group.
QString accessoryGroupOf(const data::Record& accessory)
{
    const QString category = accessory.value(QStringLiteral("category")).toString().trimmed();
    return category.isEmpty() ? noType : category;
}

void sortAccessoryGroups(QStringList& groups)
{
    std::stable_sort(groups.begin(), groups.end(), [](const QString& a, const QString& b) {
        const int rankA = rankOf(a);
        const int rankB = rankOf(b);
        // Rank decides first, and names of equal rank are compared without regard to case. Names
        // that differ only in case tie, and the stable sort leaves them in the order met.
        if (rankA != rankB)
            return rankA < rankB;
        return a.toLower() < b.toLower();
    });
}

std::vector<AccessoryGroup> groupAccessoriesByType(const data::RecordList& accessories)
{
    // The hash has no dependable order, so the names are also listed as they are first met, which
    // gives the sort a fixed starting order. Records keep their input order within a group.
    QStringList order;
    QHash<QString, data::RecordList> members;
    for (const data::Record& record : accessories) {
        const QString group = accessoryGroupOf(record);
        auto found = members.find(group);
        if (found == members.end()) {
            order.append(group);
            found = members.insert(group, {});
        }
        found->push_back(record);
    }
    sortAccessoryGroups(order);
    std::vector<AccessoryGroup> groups;
    for (const QString& group : order)
        groups.emplace_back(group, members.value(group));
    return groups;
}

qint64 purchaseTotal(const data::RecordList& records)
{
    qint64 total = 0;
    for (const data::Record& record : records)
        total += wholeOrZero(record, QStringLiteral("purchasePriceCents"));
    return total;
}

// Keeps one total per unit text, in the order the units are first met, since quantities in
// different units cannot be added together. A lot without a quantity adds 0 but still makes its
// unit appear.
void AmmoTotals::add(const data::RecordList& lots)
{
    for (const data::Record& lot : lots) {
        const QString unit = models::ammoUnit(lot);
        const qint64 quantity = wholeOrZero(lot, QStringLiteral("quantity"));
        auto total = std::find_if(totals_.begin(), totals_.end(), [&](const auto& t) { return t.first == unit; });
        if (total == totals_.end())
            totals_.emplace_back(unit, quantity);
        else
            total->second += quantity;
    }
}

QString AmmoTotals::text() const
{
    // Reached when no lot was added; lots that all have a quantity of 0 print their own units
    // instead.
    if (totals_.empty())
        return QStringLiteral("0 rounds");
    QStringList parts;
    for (const auto& [unit, total] : totals_)
        parts.append(pdfInt(total) + u' ' + unit);
    return parts.join(QStringLiteral(", "));
}

QString ammoTotals(const data::RecordList& lots)
{
    AmmoTotals totals;
    totals.add(lots);
    return totals.text();
}

void InventoryValue::add(const data::RecordList& records)
{
    for (const data::Record& record : records) {
        // Tests whether there is a number, not whether it is above zero: a market value of 0
        // counts as valued and adds nothing to the total.
        if (const std::optional<qint64> cents = record.value(QStringLiteral("marketValueCents")).integer()) {
            totalCents += *cents;
            ++valued;
        } else {
            ++missing;
        }
    }
}

InventoryValue inventoryValue(const ReportSections& sections)
{
    InventoryValue value;
    for (const ReportSection& section : sections)
        value.add(section.rows);
    return value;
}

QString inventoryValueLine(const InventoryValue& value)
{
    QString line = QStringLiteral("Total inventory value (market value): ") + pdfMoney(value.totalCents);
    // With nothing valued the line ends after the amount; with one valued record it goes on "from
    // 1 item".
    if (value.valued != 0)
        line += QStringLiteral(" from ") + pdfInt(value.valued) + u' ' + plural(value.valued, "item", "items");
    return line;
}

QString inventoryValueLine(const ReportSections& sections)
{
    return inventoryValueLine(inventoryValue(sections));
}

// Gives no line when nothing is missing, so the caller can leave it out. For one record the words
// read "item has" and "is", for two "items have" and "are".
std::optional<QString> inventoryValueMissingLine(const InventoryValue& value)
{
    const qint64 missing = value.missing;
    if (missing == 0)
        return std::nullopt;
    return pdfInt(missing) + u' ' + plural(missing, "item has", "items have") + QStringLiteral(" no market value entered and ")
         + plural(missing, "is", "are") + QStringLiteral(" not in this total.");
}

std::optional<QString> inventoryValueMissingLine(const ReportSections& sections)
{
    return inventoryValueMissingLine(inventoryValue(sections));
}

} // namespace reports
