#include "app/services/cleaning_entries_reader.h"

#include "app/data/connection.h"
#include "app/data/free_where_made.h"
#include "app/data/statement.h"
#include "app/models/tell_apart_fields.h"

#include <QTimeZone>

namespace services {

namespace {

// What an entry reads: the id, the title (make and model for the kinds that track cleaning),
// the interval and the last cleaning, the last use that the "Dirty" badge compares with, and what
// tells apart items of one title.
const QStringList& entryKeys()
{
    static const QStringList keys = QStringList{QStringLiteral("id"),
                                                QStringLiteral("make"),
                                                QStringLiteral("model"),
                                                QStringLiteral("cleaningIntervalDays"),
                                                QStringLiteral("lastCleanedDate"),
                                                QStringLiteral("lastUsedDate")} +
                                    models::tellApartKeys();
    return keys;
}

// The columns of an entry, then its update time as a Julian day and its rowid, of the active
// rows of the table.
QString entrySelect(const data::TableDeclaration& table, const data::SelectedColumns& columns)
{
    return QStringLiteral("SELECT %1, julianday(\"updated_at\"), rowid FROM %2 "
                          "WHERE \"deleted\" = 0 AND coalesce(\"archived\", 0) = 0")
        .arg(columns.sqlList(), data::quoteIdentifier(table.sqlName()));
}

} // namespace

CleaningEntryTraits::CleaningEntryTraits(const models::TableItemKind& kind, const data::TableDeclaration& table,
                                         int defaultIntervalDays)
    : kind_(&kind), table_(table.sqlName()), columns_(table, entryKeys()),
      everyRowSql_(entrySelect(table, columns_) + QStringLiteral(" ORDER BY julianday(\"updated_at\") DESC, rowid DESC")),
      oneRowSql_(entrySelect(table, columns_) + QStringLiteral(" AND rowid = ?")), defaultIntervalDays_(defaultIntervalDays)
{
}

QString CleaningEntryTraits::keyAt(const data::Statement& statement) const
{
    return statement.text(columns_.placeOf(QStringLiteral("id")));
}

qint64 CleaningEntryTraits::rowidAt(const data::Statement& statement) const
{
    return statement.int64(columns_.size() + 1);
}

CleaningEntry CleaningEntryTraits::make(const data::Statement& statement) const
{
    CleaningEntry entry = evaluateCleaning(*kind_, columns_.record(statement), defaultIntervalDays_, now);
    const int updated = columns_.size();
    if (!statement.isNull(updated))
        entry.updatedDay = statement.real(updated);
    entry.rowid = statement.int64(updated + 1);
    return entry;
}

bool CleaningEntryTraits::before(const Order& a, const Order& b)
{
    if (a.updated != b.updated)
        return a.updated && (!b.updated || *a.updated > *b.updated);
    return a.rowid > b.rowid;
}

CleaningEntriesReader::CleaningEntriesReader(const Kinds& kinds, int defaultIntervalDays, data::MadeOn madeOn)
    : madeOn_(std::move(madeOn))
{
    for (const auto& [kind, table] : kinds)
        kinds_.emplace_back(CleaningEntryTraits(*kind, *table, defaultIntervalDays));
}

CleaningEntries CleaningEntriesReader::read(data::Connection& connection, const data::TableMarks& marks, const QDateTime& now)
{
    const QDate day = now.toLocalTime().date();
    const QByteArray timeZone = QTimeZone::systemTimeZoneId();
    // The entries kept were evaluated on another day: every one is evaluated again.
    const bool anotherDay = day != day_ || timeZone != timeZone_;
    CleaningEntryList entries;
    for (data::PatchedReader<CleaningEntryTraits>& kind : kinds_) {
        kind.traits().now = now;
        entries = entries.joined(kind.read(connection, marks, anotherDay).rows);
    }
    day_ = day;
    timeZone_ = timeZone;
    // Thousands of entries, each with its record: whoever lets go of them last, on whichever
    // thread, they are freed where they were made, so that the window never waits for it.
    return {new CleaningEntryList(std::move(entries)), [madeOn = madeOn_](const CleaningEntryList* held) {
                data::freeWhereMade(std::unique_ptr<const CleaningEntryList>(held), madeOn, data::HeldSize::ordinary);
            }};
}

} // namespace services
