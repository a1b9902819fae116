#include "app/ui/screens/home/attention_rows.h"

#include "app/models/item_kind.h"
#include "app/models/record_helpers.h"
#include "app/ui/format.h"

#include <algorithm>

namespace ui {

namespace {

const QString separator = QStringLiteral(" • ");

// No due date first, then earlier due dates, then titles by character codes.
bool byDue(const services::CleaningEntry& a, const services::CleaningEntry& b)
{
    if (a.dueDate.has_value() != b.dueDate.has_value())
        return !a.dueDate.has_value();
    if (a.dueDate && *a.dueDate != *b.dueDate)
        return *a.dueDate < *b.dueDate;
    return a.title() < b.title();
}

QString days(qint64 count)
{
    return QString::number(count) + (count == 1 ? QStringLiteral(" day") : QStringLiteral(" days"));
}

qint64 wholeNumber(const data::Record& record, const QString& key)
{
    return record.value(key).wholeNumber().value_or(0);
}

} // namespace

AttentionGroups groupAttention(const std::vector<services::CleaningEntry>& entries)
{
    AttentionGroups groups;
    for (const services::CleaningEntry& entry : entries) {
        const bool dirty = services::showsDirtyBadge(entry);
        if (dirty)
            groups.due.push_back(entry);
        else if (entry.status == services::CleaningStatus::dueSoon)
            groups.soon.push_back(entry);
        if (entry.status == services::CleaningStatus::neverCleaned)
            groups.never.push_back(entry);
    }
    std::stable_sort(groups.due.begin(), groups.due.end(), byDue);
    std::stable_sort(groups.soon.begin(), groups.soon.end(), byDue);
    std::stable_sort(groups.never.begin(), groups.never.end(),
                     [](const auto& a, const auto& b) { return a.title() < b.title(); });
    return groups;
}

QString daysAgo(qint64 count)
{
    if (count < 1)
        return QStringLiteral("today");
    if (count == 1)
        return QStringLiteral("yesterday");
    return QString::number(count) + QStringLiteral(" days ago");
}

QString cleaningSubtitle(const services::CleaningEntry& entry, const QDateTime& today)
{
    QStringList parts;
    if (!entry.lastCleaned)
        parts << QStringLiteral("No cleaning date recorded");
    else
        parts << QStringLiteral("Last cleaned ") + formatDate(*entry.lastCleaned) + QStringLiteral(" (")
                     + daysAgo(entry.daysSince.value_or(0)) + QLatin1Char(')');
    if (const std::optional<qint64> overdue = entry.daysOverdue(today)) {
        if (*overdue >= 1)
            parts << QStringLiteral("Overdue by ") + days(*overdue);
        else if (*overdue == 0)
            parts << QStringLiteral("Due today");
        else
            parts << QStringLiteral("Due in ") + days(-*overdue);
    }
    parts << QStringLiteral("Every ") + QString::number(entry.intervalDays) + QStringLiteral(" days");
    const QString kind = entry.kind ? entry.kind->singular() : QString();
    return kind + separator + parts.join(separator);
}

QString lowLotTitle(const data::Record& lot)
{
    return models::ammoKind().titleOf(lot);
}

QString lowLotSubtitle(const data::Record& lot)
{
    return formatInt(wholeNumber(lot, QStringLiteral("quantity"))) + QLatin1Char(' ') + models::ammoUnit(lot)
           + QStringLiteral(" left (alert at ") + formatInt(wholeNumber(lot, QStringLiteral("lowStockThreshold")))
           + QLatin1Char(')');
}

} // namespace ui
