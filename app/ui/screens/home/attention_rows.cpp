/*
 * Builds what the Notifications tab shows: it sorts cleaning entries into due, due soon and never
 * cleaned groups, and words the lines for entries and for ammunition lots low in stock. Grouping
 * walks the list once, pairs an entry it keeps with its title, and sorts the groups by due date or
 * title. The results are pointers into the caller's list, so that list must stay alive and
 * unchanged while the groups are in use. The text functions keep no state, and the current time
 * comes in as an argument.
 */
#include "app/ui/screens/home/attention_rows.h"

#include "app/models/item_kind.h"
#include "app/models/record_helpers.h"
#include "app/ui/format.h"

#include <algorithm>

namespace ui {

namespace {

const QString separator = QStringLiteral(" • ");

using Entry = const services::CleaningEntry*;

// An entry with its title, made once for all the comparisons of a sort.
struct Titled {
    QString title;
    Entry entry;
};

// Titles by character codes.
bool byTitle(const Titled& a, const Titled& b) { return a.title < b.title; }

// No due date first, then earlier due dates, then titles by character codes.
bool byDue(const Titled& a, const Titled& b)
{
    const std::optional<QDateTime>& first = a.entry->dueDate;
    const std::optional<QDateTime>& second = b.entry->dueDate;
    // Past this test both dates are set or both are missing, so the next test need only look at
    // the first.
    if (first.has_value() != second.has_value())
        return !first.has_value();
    if (first && *first != *second)
        return *first < *second;
    return a.title < b.title;
}

std::vector<Entry> sorted(std::vector<Titled> titled, bool (*order)(const Titled&, const Titled&))
{
    // A stable sort leaves entries that compare equal in the order of the source list.
    std::stable_sort(titled.begin(), titled.end(), order);
    std::vector<Entry> entries;
    entries.reserve(titled.size());
    for (const Titled& each : titled)
        entries.push_back(each.entry);
    return entries;
}

QString days(qint64 count)
{
    return formatCount(count, QStringLiteral("day"), QStringLiteral("days"));
}

qint64 wholeNumber(const data::Record& record, const QString& key)
{
    return record.value(key).wholeNumber().value_or(0);
}

} // namespace

AttentionGroups groupAttention(const services::CleaningEntryList& entries)
{
    std::vector<Titled> due;
    std::vector<Titled> soon;
    std::vector<Titled> never;
    for (const services::CleaningEntry& entry : entries) {
        const bool dirty = services::showsDirtyBadge(entry);
        // The badge wins over the due soon status, so an entry with both goes under due and not
        // under soon.
        const bool isSoon = !dirty && entry.status == services::CleaningStatus::dueSoon;
        const bool isNever = entry.status == services::CleaningStatus::neverCleaned;
        if (!dirty && !isSoon && !isNever)
            continue;
        const Titled titled{entry.title(), &entry};
        if (dirty)
            due.push_back(titled);
        else if (isSoon)
            soon.push_back(titled);
        // Tested apart from the chain above, since a dirty entry can also be never cleaned and
        // then belongs in two groups.
        if (isNever)
            never.push_back(titled);
    }
    return AttentionGroups{.due = sorted(std::move(due), byDue),
                           .soon = sorted(std::move(soon), byDue),
                           .never = sorted(std::move(never), byTitle)};
}

QString daysAgo(qint64 count)
{
    // Zero and negative counts, such as a cleaning date later than today, read as "today".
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
    // A negative count means the due date lies ahead: -3 becomes 3 days under "Due in". Without a
    // value this part is left out.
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
    // A lot with 5 left and a threshold of 20 reads as 5, its unit, then "left (alert at 20)". A
    // field without a whole number counts as 0.
    return formatInt(wholeNumber(lot, QStringLiteral("quantity"))) + QLatin1Char(' ') + models::ammoUnit(lot)
           + QStringLiteral(" left (alert at ") + formatInt(wholeNumber(lot, QStringLiteral("lowStockThreshold")))
           + QLatin1Char(')');
}

} // namespace ui
