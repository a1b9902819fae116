/*
 * Connects the live query base to the cleaning entries of the cleanable kinds. The constructor
 * gives the base the worker, the tables to follow and a function that makes the query of each run;
 * value() then serves the latest answer, and welcome() asks for a run when none is going.
 */
#include "app/services/cleaning_watch.h"

#include "app/models/item_kind.h"
#include "app/services/cleaning_service.h"

namespace services {

namespace {

QSet<QString> cleanableTables(data::AppDatabase& database)
{
    QSet<QString> tables;
    for (const models::TableItemKind* kind : CleaningService::cleanableKinds())
        tables.insert(kind->table(database).sqlName());
    return tables;
}

// Each run reads at the clock's time of the moment it is asked for, with the reader that keeps
// the entries between runs.
data::LiveQuery<CleaningEntries>::QueryOfRun readingAtEachRun(data::AppDatabase& database, int defaultIntervalDays,
                                                              Clock clock)
{
    // Only the address of each table is passed on, so the tables must stay alive while the reader
    // may still run.
    CleaningEntriesReader::Kinds kinds;
    for (const models::TableItemKind* kind : CleaningService::cleanableKinds())
        kinds.emplace_back(kind, &kind->table(database));
    // Shared because the returned function and each query it makes hold the reader, which lives as
    // long as the last of them.
    auto reader =
        std::make_shared<CleaningEntriesReader>(kinds, defaultIntervalDays, data::MadeOn::worker(database.worker()));
    return [reader, clock = std::move(clock)] {
        return data::LiveQuery<CleaningEntries>::MarkedQuery(
            [reader, now = clock()](data::Connection& connection, const data::TableMarks& marks) {
                return reader->read(connection, marks, now);
            });
    };
}

} // namespace

CleaningWatch::CleaningWatch(data::AppDatabase& database, int defaultIntervalDays, Clock clock, QObject* parent)
    : data::LiveQuery<CleaningEntries>(database.worker(), cleanableTables(database),
                                       readingAtEachRun(database, defaultIntervalDays, std::move(clock)), parent),
      defaultIntervalDays_(defaultIntervalDays)
{
}

const CleaningEntries& CleaningWatch::value() const
{
    // Static because a reference is returned, which must stay valid after the call.
    static const CleaningEntries none;
    const std::optional<CleaningEntries>& latest = data::LiveQuery<CleaningEntries>::value();
    return latest ? *latest : none;
}

void CleaningWatch::welcome()
{
    if (!running())
        refresh();
}

} // namespace services
