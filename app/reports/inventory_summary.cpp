#include "app/reports/inventory_summary.h"

#include "app/data/row_errors.h"
#include "app/models/record_helpers.h"
#include "app/reports/pdf_text.h"

#include <QStringList>

#include <algorithm>

namespace reports {

namespace {

const QString noType = QStringLiteral("No type");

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

QString plural(qint64 count, const char* one, const char* many)
{
    return QString::fromLatin1(count == 1 ? one : many);
}

} // namespace

std::vector<AccessoryGroup> groupAccessoriesByType(const data::RecordList& accessories)
{
    std::vector<AccessoryGroup> groups;
    for (const data::Record& record : accessories) {
        QString category = record.value(QStringLiteral("category")).toString().trimmed();
        if (category.isEmpty())
            category = noType;
        auto group = std::find_if(groups.begin(), groups.end(), [&](const AccessoryGroup& g) { return g.first == category; });
        if (group == groups.end())
            groups.emplace_back(category, data::RecordList{record});
        else
            group->second.push_back(record);
    }
    std::stable_sort(groups.begin(), groups.end(), [](const AccessoryGroup& a, const AccessoryGroup& b) {
        const int rankA = rankOf(a.first);
        const int rankB = rankOf(b.first);
        if (rankA != rankB)
            return rankA < rankB;
        return a.first.toLower() < b.first.toLower();
    });
    return groups;
}

qint64 purchaseTotal(const data::RecordList& records)
{
    qint64 total = 0;
    for (const data::Record& record : records)
        total += wholeOrZero(record, QStringLiteral("purchasePriceCents"));
    return total;
}

QString ammoTotals(const data::RecordList& lots)
{
    std::vector<std::pair<QString, qint64>> totals;
    for (const data::Record& lot : lots) {
        const QString unit = models::ammoUnit(lot);
        const qint64 quantity = wholeOrZero(lot, QStringLiteral("quantity"));
        auto total = std::find_if(totals.begin(), totals.end(), [&](const auto& t) { return t.first == unit; });
        if (total == totals.end())
            totals.emplace_back(unit, quantity);
        else
            total->second += quantity;
    }
    if (totals.empty())
        return QStringLiteral("0 rounds");
    QStringList parts;
    for (const auto& [unit, total] : totals)
        parts.append(pdfInt(total) + u' ' + unit);
    return parts.join(QStringLiteral(", "));
}

InventoryValue inventoryValue(const ReportSections& sections)
{
    InventoryValue value;
    for (const ReportSection& section : sections) {
        for (const data::Record& record : section.rows) {
            if (const std::optional<qint64> cents = record.value(QStringLiteral("marketValueCents")).integer()) {
                value.totalCents += *cents;
                ++value.valued;
            } else {
                ++value.missing;
            }
        }
    }
    return value;
}

QString inventoryValueLine(const ReportSections& sections)
{
    const InventoryValue value = inventoryValue(sections);
    QString line = QStringLiteral("Total inventory value (market value): ") + pdfMoney(value.totalCents);
    if (value.valued != 0)
        line += QStringLiteral(" from ") + pdfInt(value.valued) + u' ' + plural(value.valued, "item", "items");
    return line;
}

std::optional<QString> inventoryValueMissingLine(const ReportSections& sections)
{
    const qint64 missing = inventoryValue(sections).missing;
    if (missing == 0)
        return std::nullopt;
    return pdfInt(missing) + u' ' + plural(missing, "item has", "items have") + QStringLiteral(" no market value entered and ")
         + plural(missing, "is", "are") + QStringLiteral(" not in this total.");
}

} // namespace reports
