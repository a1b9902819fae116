#include "app/services/cleaning_service.h"

#include "app/data/record_keys.h"
#include "app/data/repository.h"
#include "app/data/table_writes.h"
#include "app/data/transaction.h"
#include "app/models/item_kind.h"
#include "app/util/errors.h"
#include "app/util/local_noon.h"

#include <QCoroFuture>

namespace services {

namespace keys = data::keys;

namespace {

using data::Connection;
using data::Record;
using data::Value;

const QString kLastCleanedDate = QStringLiteral("lastCleanedDate");

data::SyncRepository logsOf(data::AppDatabase& database, const Clock& clock)
{
    return data::SyncRepository(database, database.cleaningLogs(), data::readerOf<data::CleaningLog>(), clock);
}

} // namespace

CleaningService::CleaningService(data::AppDatabase& database, Clock clock)
    : database_(&database), clock_(std::move(clock))
{
}

const models::KindList& CleaningService::cleanableKinds()
{
    static const models::KindList kinds = [] {
        models::KindList cleanable;
        for (const models::TableItemKind* kind : models::allKinds()) {
            if (kind->tracksCleaning())
                cleanable.push_back(kind);
        }
        return cleanable;
    }();
    return kinds;
}

std::shared_ptr<CleaningWatch> CleaningService::watchAll(int defaultIntervalDays)
{
    std::erase_if(watches_, [](const auto& held) { return held.second.expired(); });
    if (std::shared_ptr<CleaningWatch> held = watches_[defaultIntervalDays].lock()) {
        held->welcome();
        return held;
    }
    auto watch = std::make_shared<CleaningWatch>(*database_, defaultIntervalDays, clock_);
    watches_[defaultIntervalDays] = watch;
    return watch;
}

QCoro::Task<MarkCleanedResult> CleaningService::markCleaned(const models::TableItemKind& kind, QString itemId) const
{
    if (!kind.tracksCleaning())
        throw ArgumentError((kind.id() + QStringLiteral(" has no cleaning date")).toStdString());
    const qint64 cleanedAt = localNoonMilliseconds(clock_());
    const data::SyncRepository items = kind.repo(*database_, clock_);
    const data::SyncRepository logs = logsOf(*database_, clock_);
    const models::TableItemKind* kindPointer = &kind;
    QFuture<MarkCleanedResult> marking =
        database_->run([items, logs, kindPointer, itemId, cleanedAt](Connection& connection) {
            return data::inTransaction(connection, [&] {
                const std::optional<Record> item = items.getOneOn(connection, itemId);
                if (!item || data::isDeletedRow(*item))
                    throw StateError("Item not found");
                const Value previous = item->value(kLastCleanedDate);
                items.saveOn(connection, Record{{keys::id, itemId}, {kLastCleanedDate, cleanedAt}});
                const QString logId = logs.saveOn(connection, Record{{QStringLiteral("itemType"), kindPointer->id()},
                                                                     {QStringLiteral("itemId"), itemId},
                                                                     {QStringLiteral("cleanedAt"), cleanedAt}});
                return MarkCleanedResult{kindPointer, itemId, previous, logId};
            });
        });
    co_return co_await marking;
}

QCoro::Task<> CleaningService::undo(MarkCleanedResult result) const
{
    const data::SyncRepository items = result.kind->repo(*database_, clock_);
    const data::SyncRepository logs = logsOf(*database_, clock_);
    QFuture<void> undoing = database_->run([items, logs, result](Connection& connection) {
        data::inTransaction(connection, [&] {
            const std::optional<Record> item = items.getOneOn(connection, result.itemId);
            // A save would bring a deleted item back; its date is left alone.
            if (item && !data::isDeletedRow(*item))
                items.saveOn(connection, Record{{keys::id, result.itemId}, {kLastCleanedDate, result.previousLastCleaned}});
            logs.softDeleteOn(connection, result.logId);
        });
    });
    co_await undoing;
}

std::unique_ptr<data::LiveQuery<std::vector<data::CleaningLog>>>
CleaningService::watchHistory(QString kindId, QString itemId, QObject* parent) const
{
    return std::make_unique<data::LiveQuery<std::vector<data::CleaningLog>>>(
        database_->worker(), QSet<QString>{data::cleaningLogsTable().sqlName()},
        [kindId, itemId](Connection& connection) {
            std::vector<data::CleaningLog> logs;
            for (data::Row& row : data::selectRows(
                     connection, data::cleaningLogsTable(),
                     QStringLiteral("WHERE \"item_type\" = ? AND \"item_id\" = ? AND \"deleted\" = 0 "
                                    "ORDER BY julianday(\"cleaned_at\") DESC"),
                     {kindId, itemId}))
                logs.emplace_back(std::move(row));
            return logs;
        },
        parent);
}

} // namespace services
