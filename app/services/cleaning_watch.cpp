#include "app/services/cleaning_watch.h"

#include "app/data/table_writes.h"
#include "app/models/item_kind.h"
#include "app/services/cleaning_service.h"

#include <QThreadPool>

namespace services {

namespace {

// What an entry reads: the id, the title (make and model for the kinds that track cleaning),
// the interval and the last cleaning, and the last use that the "Dirty" badge compares with.
const QStringList& entryKeys()
{
    static const QStringList keys{QStringLiteral("id"),
                                  QStringLiteral("make"),
                                  QStringLiteral("model"),
                                  QStringLiteral("cleaningIntervalDays"),
                                  QStringLiteral("lastCleanedDate"),
                                  QStringLiteral("lastUsedDate")};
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

QSet<QString> cleanableTables(data::AppDatabase& database)
{
    QSet<QString> tables;
    for (const models::TableItemKind* kind : CleaningService::cleanableKinds())
        tables.insert(kind->table(database).sqlName());
    return tables;
}

} // namespace

CleaningWatch::CleaningWatch(data::AppDatabase& database, int defaultIntervalDays, Clock clock, QObject* parent)
    : data::LiveQueryBase(database.worker(), cleanableTables(database), parent),
      defaultIntervalDays_(defaultIntervalDays), clock_(std::move(clock))
{
    for (const models::TableItemKind* kind : CleaningService::cleanableKinds())
        kinds_.emplace_back(kind, &kind->table(database));
    connect(&watcher_, &QFutureWatcherBase::finished, this, &CleaningWatch::deliver);
    refresh();
}

CleaningWatch::~CleaningWatch() = default;

void CleaningWatch::startRun()
{
    if (!worker_)
        return;
    watcher_.setFuture(worker_->run([kinds = kinds_, defaultDays = defaultIntervalDays_,
                                     now = clock_()](data::Connection& connection) -> CleaningEntries {
        std::shared_ptr<std::vector<CleaningEntry>> entries = entriesFreedOnWorker();
        for (const auto& [kind, table] : kinds) {
            const std::vector<data::Record> rows =
                data::selectRecords(connection, *table, entryKeys(),
                                    QStringLiteral("WHERE \"deleted\" = 0 AND coalesce(\"archived\", 0) = 0 "
                                                   "ORDER BY julianday(\"updated_at\") DESC"));
            for (const data::Record& row : rows)
                entries->push_back(evaluateCleaning(*kind, row, defaultDays, now));
        }
        return entries;
    }));
}

void CleaningWatch::deliver()
{
    try {
        entries_ = watcher_.future().result();
        runFinished();
        emit updated();
    } catch (const std::exception& error) {
        // Not recorded: the cause goes to the listeners, whose pages record it with their read failure.
        runFinished();
        emit failed(QString::fromUtf8(error.what()));
    }
}

} // namespace services

#include "moc_cleaning_watch.cpp"
