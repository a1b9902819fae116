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

CleaningEntriesReader::Kinds cleanableKinds(data::AppDatabase& database)
{
    CleaningEntriesReader::Kinds kinds;
    for (const models::TableItemKind* kind : CleaningService::cleanableKinds())
        kinds.emplace_back(kind, &kind->table(database));
    return kinds;
}

} // namespace

CleaningWatch::CleaningWatch(data::AppDatabase& database, int defaultIntervalDays, Clock clock, QObject* parent)
    : data::LiveQueryBase(database.worker(), cleanableTables(database), parent),
      defaultIntervalDays_(defaultIntervalDays), clock_(std::move(clock)),
      reader_(std::make_shared<CleaningEntriesReader>(cleanableKinds(database), defaultIntervalDays))
{
    connect(&watcher_, &QFutureWatcherBase::finished, this, &CleaningWatch::deliver);
    refresh();
}

CleaningWatch::~CleaningWatch() = default;

void CleaningWatch::welcome()
{
    if (!reading_)
        refresh();
}

void CleaningWatch::startRun()
{
    if (!worker_)
        return;
    reading_ = true;
    watcher_.setFuture(worker_->run([reader = reader_, marks = takeMarks(), now = clock_()](data::Connection& connection) {
        return reader->read(connection, marks, now);
    }));
}

void CleaningWatch::deliver()
{
    reading_ = false;
    try {
        entries_ = watcher_.future().result();
        runFinished();
        emit updated();
    } catch (const std::exception& error) {
        // Not recorded: the cause goes to the listeners, whose pages record it with their read failure.
        runFailed();
        emit failed(QString::fromUtf8(error.what()));
    }
}

} // namespace services

#include "moc_cleaning_watch.cpp"
