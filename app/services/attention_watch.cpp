#include "app/services/attention_watch.h"

#include "app/data/table_writes.h"
#include "app/models/item_kind.h"
#include "app/models/list_rows.h"
#include "app/models/record_helpers.h"
#include "app/models/tell_apart_fields.h"

#include <algorithm>

namespace services {

namespace {

// The active lots at or below their low-stock alert, newest update first, each of the values a
// list row keeps (its title, unit, count and alert among them) and what tells apart lots of one
// title.
std::unique_ptr<data::LiveQuery<data::RecordList>> watchLowLots(data::AppDatabase& database)
{
    const data::TableDeclaration* table = &models::ammoKind().table(database);
    return std::make_unique<data::LiveQuery<data::RecordList>>(
        database.worker(), QSet<QString>{table->sqlName()},
        [table, keys = models::listRowKeys(models::ammoKind()) + models::tellApartKeys()](data::Connection& connection) {
            data::RecordList lots = data::selectRecords(
                connection, *table, keys,
                QStringLiteral("WHERE \"deleted\" = 0 AND coalesce(\"archived\", 0) = 0 "
                               "ORDER BY julianday(\"updated_at\") DESC"));
            std::erase_if(lots, [](const data::Record& lot) { return !models::isLowStock(lot); });
            return lots;
        });
}

} // namespace

int countAttention(const AttentionPair& pair)
{
    const auto dirty = std::count_if(pair.entries->begin(), pair.entries->end(), showsDirtyBadge);
    return int(dirty + qsizetype(pair.lowLots.size()));
}

AttentionWatch::AttentionWatch(data::AppDatabase& database, std::shared_ptr<CleaningWatch> cleaning, QObject* parent)
    : QObject(parent), cleaning_(std::move(cleaning)), lowLots_(watchLowLots(database))
{
    connect(cleaning_.get(), &CleaningWatch::updated, this, &AttentionWatch::takeEntries);
    connect(cleaning_.get(), &CleaningWatch::failed, this, &AttentionWatch::fail);
    connect(lowLots_.get(), &data::LiveQueryBase::updated, this, &AttentionWatch::deliver);
    connect(lowLots_.get(), &data::LiveQueryBase::failed, this, &AttentionWatch::fail);
}

AttentionWatch::~AttentionWatch()
{
    // The cleaning side is let go first (others may hold it on), then the lots end.
    cleaning_.reset();
    lowLots_.reset();
}

void AttentionWatch::takeEntries()
{
    entries_ = cleaning_->value();
    deliver();
}

void AttentionWatch::deliver()
{
    if (!entries_ || !lowLots_->value())
        return;
    pair_ = AttentionPair{entries_, *lowLots_->value()};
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
