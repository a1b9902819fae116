#include "app/services/cleaning_entries_reader.h"

#include "app/data/connection.h"
#include "app/data/statement.h"
#include "app/models/tell_apart_fields.h"

#include <QThreadPool>
#include <QTimeZone>

#include <algorithm>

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

// Thousands of entries, each with its record: whoever lets go of them last, on whichever thread,
// they are freed on a worker, so that the window never waits for it.
std::shared_ptr<std::vector<CleaningEntry>> entriesFreedOnWorker()
{
    return {new std::vector<CleaningEntry>, [](const std::vector<CleaningEntry>* entries) {
                QThreadPool::globalInstance()->start([entries] { delete entries; });
            }};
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

CleaningEntriesReader::CleaningEntriesReader(const Kinds& kinds, int defaultIntervalDays)
    : defaultIntervalDays_(defaultIntervalDays)
{
    for (const auto& [kind, table] : kinds) {
        data::SelectedColumns columns(*table, entryKeys());
        const QString select = entrySelect(*table, columns);
        kinds_.push_back(Kind{kind, table->sqlName(), std::move(columns),
                              select + QStringLiteral(" ORDER BY julianday(\"updated_at\") DESC, rowid DESC"),
                              select + QStringLiteral(" AND rowid = ?")});
    }
}

bool CleaningEntriesReader::comesBefore(const Place& a, const Place& b)
{
    // As the SQL orders them: a later time first, no time after every time, then the later rowid.
    if (a.updated != b.updated)
        return a.updated && (!b.updated || *a.updated > *b.updated);
    return a.rowid > b.rowid;
}

CleaningEntriesReader::Place CleaningEntriesReader::placeOf(const Kind& kind, const data::Statement& statement) const
{
    const int updated = kind.columns.size();
    Place place;
    if (!statement.isNull(updated))
        place.updated = statement.real(updated);
    place.rowid = statement.int64(updated + 1);
    return place;
}

CleaningEntries CleaningEntriesReader::read(data::Connection& connection, const data::TableMarks& marks, const QDateTime& now)
{
    const QDate day = now.toLocalTime().date();
    const QByteArray timeZone = QTimeZone::systemTimeZoneId();
    const bool sameDay = day == day_ && timeZone == timeZone_;

    // Made aside and kept only once every kind is read, so that a read that fails leaves the last
    // one as it was.
    std::shared_ptr<std::vector<CleaningEntry>> entries = entriesFreedOnWorker();
    std::vector<Place> places;
    std::vector<std::size_t> ends;
    if (entries_) {
        entries->reserve(entries_->size() + 16);
        places.reserve(entries_->size() + 16);
    }
    for (std::size_t k = 0; k < kinds_.size(); ++k) {
        const Kind& kind = kinds_[k];
        const Made made{*entries, places};
        const std::size_t begin = k == 0 || !entries_ ? 0 : ends_[k - 1];
        const std::size_t end = entries_ ? ends_[k] : 0;
        const bool everyRow = !entries_ || marks.isWhole(kind.table) ||
                              marks.rowCount(kind.table) > qsizetype((end - begin) / 8 + 16);
        if (everyRow)
            readEvery(connection, kind, now, made);
        else
            readMarked(connection, kind, marks.rows(kind.table), begin, end, sameDay, now, made);
        ends.push_back(entries->size());
    }

    entries_ = entries;
    places_ = std::move(places);
    ends_ = std::move(ends);
    day_ = day;
    timeZone_ = timeZone;
    return entries;
}

void CleaningEntriesReader::readEvery(data::Connection& connection, const Kind& kind, const QDateTime& now, Made made) const
{
    data::Statement statement = connection.prepare(kind.everyRowSql);
    while (statement.step()) {
        made.places.push_back(placeOf(kind, statement));
        made.entries.push_back(evaluateCleaning(*kind.kind, kind.columns.record(statement), defaultIntervalDays_, now));
    }
}

void CleaningEntriesReader::readMarked(data::Connection& connection, const Kind& kind, const std::vector<qint64>& marked,
                                       std::size_t begin, std::size_t end, bool sameDay, const QDateTime& now,
                                       Made made) const
{
    // The marked rows still active, in the kind's order.
    std::vector<std::pair<Place, CleaningEntry>> came;
    if (!marked.empty()) {
        data::Statement statement = connection.prepare(kind.oneRowSql);
        for (const qint64 rowid : marked) {
            statement.bind(1, rowid);
            if (statement.step())
                came.emplace_back(placeOf(kind, statement),
                                  evaluateCleaning(*kind.kind, kind.columns.record(statement), defaultIntervalDays_, now));
            statement.reset();
        }
        std::sort(came.begin(), came.end(), [](const auto& a, const auto& b) { return comesBefore(a.first, b.first); });
    }

    // The entries kept, less the marked rows, with those that came merged in.
    auto next = came.begin();
    const auto take = [&made](std::pair<Place, CleaningEntry>& entry) {
        made.places.push_back(entry.first);
        made.entries.push_back(std::move(entry.second));
    };
    for (std::size_t i = begin; i < end; ++i) {
        const Place& place = places_[i];
        if (std::binary_search(marked.begin(), marked.end(), place.rowid))
            continue;
        while (next != came.end() && comesBefore(next->first, place))
            take(*next++);
        made.places.push_back(place);
        const CleaningEntry& kept = (*entries_)[i];
        made.entries.push_back(sameDay ? kept : evaluateCleaning(*kind.kind, kept.row, defaultIntervalDays_, now));
    }
    while (next != came.end())
        take(*next++);
}

} // namespace services
