#include "app/ui/screens/home/attention_rows.h"

#include "app/models/item_kind.h"
#include "app/models/record_helpers.h"
#include "app/ui/format.h"

#include <algorithm>
#include <unordered_map>

namespace ui {

namespace {

const QString separator = QStringLiteral(" • ");

using Entry = const services::CleaningEntry*;
using Titles = std::unordered_map<Entry, QString>;

// Titles by character codes.
auto byTitle(const Titles& titles)
{
    return [&titles](Entry a, Entry b) { return titles.at(a) < titles.at(b); };
}

// No due date first, then earlier due dates, then titles by character codes.
auto byDue(const Titles& titles)
{
    return [&titles](Entry a, Entry b) {
        if (a->dueDate.has_value() != b->dueDate.has_value())
            return !a->dueDate.has_value();
        if (a->dueDate && *a->dueDate != *b->dueDate)
            return *a->dueDate < *b->dueDate;
        return titles.at(a) < titles.at(b);
    };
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
    Titles titles;
    for (const services::CleaningEntry& entry : entries) {
        const bool dirty = services::showsDirtyBadge(entry);
        const bool never = entry.status == services::CleaningStatus::neverCleaned;
        if (dirty)
            groups.due.push_back(&entry);
        else if (entry.status == services::CleaningStatus::dueSoon)
            groups.soon.push_back(&entry);
        if (never)
            groups.never.push_back(&entry);
        if (dirty || never || entry.status == services::CleaningStatus::dueSoon)
            titles.emplace(&entry, entry.title());
    }
    std::stable_sort(groups.due.begin(), groups.due.end(), byDue(titles));
    std::stable_sort(groups.soon.begin(), groups.soon.end(), byDue(titles));
    std::stable_sort(groups.never.begin(), groups.never.end(), byTitle(titles));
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
