/*
 * Marks items cleaned, takes those marks back, and hands out live views of cleaning state and
 * history. Single and bulk calls share two helpers, markCleanedOn and undoOn, which expect to run
 * inside a transaction that is already open, so that the item's date and its log entry change
 * together. The result of a mark carries the former date and the log's id, which is what an undo
 * works from. Repositories are made before the work is queued and copied into the lambdas, which
 * therefore do not refer back to the service.
 */
#include "app/services/cleaning_service.h"

#include "app/data/record_keys.h"
#include "app/data/repository.h"
#include "app/data/steps_in_jobs.h"
#include "app/data/table_writes.h"
#include "app/data/transaction.h"
#include "app/models/item_kind.h"
#include "app/util/errors.h"
#include "app/util/local_noon.h"

#include <QCoroFuture>

#include <algorithm>
#include <cstddef>
#include <iterator>
#include <memory>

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

// One mark-cleaned inside the caller's transaction.
MarkCleanedResult markCleanedOn(Connection& connection, const data::SyncRepository& items, const data::SyncRepository& logs,
                                const models::TableItemKind* kind, const QString& itemId, qint64 cleanedAt)
{
    // The row is loaded before any write: a missing or deleted item stops here, and the date it
    // holds now is what undo will put back.
    const std::optional<Record> item = items.getOneOn(connection, itemId);
    if (!item || data::isDeletedRow(*item))
        throw StateError("Item not found");
    const Value previous = item->value(kLastCleanedDate);
    items.saveOn(connection, Record{{keys::id, itemId}, {kLastCleanedDate, cleanedAt}});
    // No id is passed, unlike in the item's save; the one saveOn returns goes into the result so
    // that undo can find this entry.
    const QString logId = logs.saveOn(connection, Record{{QStringLiteral("itemType"), kind->id()},
                                                         {QStringLiteral("itemId"), itemId},
                                                         {QStringLiteral("cleanedAt"), cleanedAt}});
    return MarkCleanedResult{kind, itemId, previous, logId};
}

// One undo of a mark-cleaned inside the caller's transaction.
void undoOn(Connection& connection, const data::SyncRepository& items, const data::SyncRepository& logs,
            const MarkCleanedResult& result)
{
    const std::optional<Record> item = items.getOneOn(connection, result.itemId);
    // A save would bring a deleted item back; its date is left alone.
    if (item && !data::isDeletedRow(*item))
        items.saveOn(connection, Record{{keys::id, result.itemId}, {kLastCleanedDate, result.previousLastCleaned}});
    // Stands outside the condition, so the log entry is taken back even when the item itself is
    // missing or deleted.
    logs.softDeleteOn(connection, result.logId);
}

// Both mark methods call this before they make a repository or queue work. As they are coroutines,
// the exception reaches the caller when the task is awaited.
void checkTracksCleaning(const models::TableItemKind& kind)
{
    if (!kind.tracksCleaning())
        throw ArgumentError((kind.id() + QStringLiteral(" has no cleaning date")).toStdString());
}

} // namespace

CleaningService::CleaningService(data::AppDatabase& database, Clock clock)
    : database_(&database), clock_(std::move(clock))
{
}

const models::KindList& CleaningService::cleanableKinds()
{
    // Built on the first call; later calls return the same list without walking the kinds again.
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
    // The map holds weak pointers, so a watch let go by its last holder leaves an expired entry
    // behind. Clearing these on each call keeps old intervals from piling up.
    std::erase_if(watches_, [](const auto& held) { return held.second.expired(); });
    // For an interval not in the map, the lookup adds an empty weak pointer whose lock gives null,
    // and the code below then fills that entry.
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
    checkTracksCleaning(kind);
    // The day is fixed before the job is queued: a call at 23:59 keeps its day even if the worker
    // reaches it after midnight.
    const qint64 cleanedAt = localNoonMilliseconds(clock_());
    const data::SyncRepository items = kind.repo(*database_, clock_);
    const data::SyncRepository logs = logsOf(*database_, clock_);
    // The pointer is copied into the job and then into the result, so the kind must outlive both.
    const models::TableItemKind* kindPointer = &kind;
    QFuture<MarkCleanedResult> marking =
        database_->run([items, logs, kindPointer, itemId, cleanedAt](Connection& connection) {
            return data::inTransaction(connection,
                                       [&] { return markCleanedOn(connection, items, logs, kindPointer, itemId, cleanedAt); });
        });
    co_return co_await marking;
}

QCoro::Task<data::StepsDone<MarkCleanedResult>>
CleaningService::markCleanedEach(const models::TableItemKind& kind, QStringList ids, ProgressRelay progress,
                                 CancelToken cancel, data::StepJobs jobs) const
{
    checkTracksCleaning(kind);
    const data::SyncRepository items = kind.repo(*database_, clock_);
    const data::SyncRepository logs = logsOf(*database_, clock_);
    const models::TableItemKind* kindPointer = &kind;
    // The ids are copied and not moved into the step, because their size is still read below. The
    // step also holds the clock rather than a time, so the day is read as each item is marked.
    data::TransactionStep<MarkCleanedResult> step = [items, logs, kindPointer, ids,
                                                     clock = clock_](Connection& connection, int index) {
        return markCleanedOn(connection, items, logs, kindPointer, ids.at(index), localNoonMilliseconds(clock()));
    };
    // A QPointer becomes null if the worker is destroyed, so the run is not left holding a
    // dangling pointer to it.
    QCoro::Task<data::StepsDone<MarkCleanedResult>> marking = data::eachInOwnTransaction(
        QPointer<data::DatabaseWorker>(&database_->worker()), int(ids.size()), std::move(step), std::move(progress),
        std::move(cancel), jobs);
    co_return co_await std::move(marking);
}

QCoro::Task<> CleaningService::undo(MarkCleanedResult result) const
{
    // The kind is dereferenced unchecked, so a default-made result, whose kind is null, must not
    // be passed in.
    const data::SyncRepository items = result.kind->repo(*database_, clock_);
    const data::SyncRepository logs = logsOf(*database_, clock_);
    QFuture<void> undoing = database_->run([items, logs, result](Connection& connection) {
        data::inTransaction(connection, [&] { undoOn(connection, items, logs, result); });
    });
    co_await undoing;
}

QCoro::Task<MarksLeft> CleaningService::undoEach(std::vector<MarkCleanedResult> results, ProgressRelay progress,
                                                 CancelToken cancel, data::StepJobs jobs) const
{
    // The repositories of each kind the results name, made once.
    std::vector<std::pair<data::SyncRepository, const models::TableItemKind*>> kinds;
    // Kinds are told apart by address: results of kinds A, B, A give two repositories. Making them
    // here leaves each step with just a lookup.
    for (const MarkCleanedResult& result : results) {
        if (std::none_of(kinds.begin(), kinds.end(), [&](const auto& known) { return known.second == result.kind; }))
            kinds.emplace_back(result.kind->repo(*database_, clock_), result.kind);
    }
    const data::SyncRepository logs = logsOf(*database_, clock_);
    // Must be read before the move below, which empties results.
    const int count = int(results.size());
    // Shared with the steps, not copied into them: what they leave is handed back from it.
    const auto shared = std::make_shared<std::vector<MarkCleanedResult>>(std::move(results));
    data::TransactionStep<bool> step = [kinds, logs, shared](Connection& connection, int index) {
        const MarkCleanedResult& result = shared->at(size_t(index));
        // The search needs no check for a miss, since the loop above entered the kind of every
        // result.
        const auto items = std::find_if(kinds.begin(), kinds.end(), [&](const auto& known) { return known.second == result.kind; });
        undoOn(connection, items->first, logs, result);
        // Only the number of finished steps is used afterwards, not this value.
        return true;
    };
    QCoro::Task<data::StepsDone<bool>> undoing = data::eachInOwnTransaction(
        QPointer<data::DatabaseWorker>(&database_->worker()), count, std::move(step), std::move(progress),
        std::move(cancel), jobs);
    const data::StepsDone<bool> undone = co_await std::move(undoing);
    // No step runs any more: the rest may be taken out.
    MarksLeft left{{}, undone.failure};
    // Steps run in order, so the finished ones are the first of the list: with 5 results and 3
    // done, those at index 3 and 4 are handed back; with all 5 done the range is empty.
    left.marks.assign(std::make_move_iterator(shared->begin() + std::ptrdiff_t(undone.done.size())),
                      std::make_move_iterator(shared->end()));
    co_return left;
}

std::unique_ptr<data::LiveQuery<std::vector<data::CleaningLog>>>
CleaningService::watchHistory(QString kindId, QString itemId, QObject* parent) const
{
    return std::make_unique<data::LiveQuery<std::vector<data::CleaningLog>>>(
        database_->worker(), QSet<QString>{data::cleaningLogsTable().sqlName()},
        [kindId, itemId](Connection& connection) {
            // Sorting by julianday orders the entries by moment and not by how the time is
            // written. A time SQLite cannot parse gives null, which comes last in descending
            // order.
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
