#include "app/services/attention_watch.h"

#include "app/models/item_kind.h"
#include "app/models/record_helpers.h"
#include "app/services/cleaning_service.h"
#include "app/services/cleaning_watch.h"

#include <algorithm>

namespace services {

int attentionCount(const AttentionPair& pair)
{
    return int(std::count_if(pair.entries.begin(), pair.entries.end(), showsDirtyBadge)) + int(pair.lowLots.size());
}

AttentionWatch::AttentionWatch(data::AppDatabase& database, int defaultIntervalDays, Clock clock, QObject* parent)
    : QObject(parent), defaultIntervalDays_(defaultIntervalDays),
      cleaning_(CleaningService(database, clock).watchAll(defaultIntervalDays)),
      lots_(models::ammoKind().repo(database, clock).watchAll())
{
    connect(cleaning_.get(), &CleaningWatch::updated, this, &AttentionWatch::deliver);
    connect(cleaning_.get(), &CleaningWatch::failed, this, &AttentionWatch::fail);
    connect(lots_.get(), &data::LiveQueryBase::updated, this, &AttentionWatch::deliver);
    connect(lots_.get(), &data::LiveQueryBase::failed, this, &AttentionWatch::fail);
}

AttentionWatch::~AttentionWatch()
{
    // The cleaning side ends first, then the lots.
    cleaning_.reset();
    lots_.reset();
}

void AttentionWatch::deliver()
{
    if (!cleaning_->value() || !lots_->value())
        return;
    AttentionPair pair{*cleaning_->value(), {}};
    for (const data::Record& lot : *lots_->value())
        if (models::isLowStock(lot))
            pair.lowLots.push_back(lot);
    pair_ = std::move(pair);
    emit updated();
}

void AttentionWatch::fail(const QString& message)
{
    pair_.reset();
    emit updated();
    emit failed(message);
}

} // namespace services

#include "moc_attention_watch.cpp"
