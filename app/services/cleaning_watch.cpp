#include "app/services/cleaning_watch.h"

#include "app/models/item_kind.h"
#include "app/services/cleaning_service.h"

namespace services {

CleaningWatch::CleaningWatch(data::AppDatabase& database, int defaultIntervalDays, Clock clock, QObject* parent)
    : QObject(parent), defaultIntervalDays_(defaultIntervalDays), clock_(std::move(clock))
{
    for (const models::TableItemKind* kind : CleaningService::cleanableKinds()) {
        queries_.push_back(kind->repo(database, clock_).watchAll());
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
