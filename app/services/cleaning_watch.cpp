#include "app/services/cleaning_watch.h"

#include "app/data/table_writes.h"
#include "app/models/item_kind.h"
#include "app/models/list_rows.h"
#include "app/services/cleaning_service.h"

namespace services {

namespace {

// The kind's active records holding only what a cleaning entry reads (the values a list row
// keeps: the id, the title, the cleaning dates and interval), newest update first.
std::unique_ptr<data::LiveQuery<data::RecordList>> watchCleaningRows(data::AppDatabase& database,
                                                                     const models::TableItemKind& kind)
{
    const data::TableDeclaration* table = &kind.table(database);
    return std::make_unique<data::LiveQuery<data::RecordList>>(
        database.worker(), QSet<QString>{table->sqlName()},
        [table, keys = models::listRowKeys(kind)](data::Connection& connection) {
            return data::selectRecords(connection, *table, keys,
                                       QStringLiteral("WHERE \"deleted\" = 0 AND coalesce(\"archived\", 0) = 0 "
                                                      "ORDER BY julianday(\"updated_at\") DESC"));
        });
}

} // namespace

CleaningWatch::CleaningWatch(data::AppDatabase& database, int defaultIntervalDays, Clock clock, QObject* parent)
    : QObject(parent), defaultIntervalDays_(defaultIntervalDays), clock_(std::move(clock))
{
    for (const models::TableItemKind* kind : CleaningService::cleanableKinds()) {
        queries_.push_back(watchCleaningRows(database, *kind));
        data::LiveQuery<data::RecordList>* query = queries_.back().get();
        connect(query, &data::LiveQueryBase::updated, this, &CleaningWatch::deliver);
        connect(query, &data::LiveQueryBase::failed, this, &CleaningWatch::failed);
    }
}

CleaningWatch::~CleaningWatch()
{
    // The subscriptions end one after another.
    while (!queries_.empty())
        queries_.pop_back();
}

void CleaningWatch::deliver()
{
    const models::KindList& kinds = CleaningService::cleanableKinds();
    for (const auto& query : queries_) {
        if (!query->value())
            return;
    }
    const QDateTime now = clock_();
    std::vector<CleaningEntry> entries;
    for (std::size_t i = 0; i < kinds.size(); ++i) {
        for (const data::Record& row : *queries_[i]->value())
            entries.push_back(evaluateCleaning(*kinds[i], row, defaultIntervalDays_, now));
    }
    entries_ = std::move(entries);
    emit updated();
}

} // namespace services

#include "moc_cleaning_watch.cpp"
