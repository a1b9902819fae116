#pragma once

#include "app/data/app_database.h"
#include "app/data/live_query.h"
#include "app/data/record.h"
#include "app/data/step_jobs.h"
#include "app/data/tables/cleaning_logs.h"
#include "app/models/item_kind.h"
#include "app/services/cleaning_watch.h"
#include "app/util/cancel_token.h"
#include "app/util/clock.h"
#include "app/util/progress_relay.h"

#include <QCoroTask>
#include <QObject>
#include <QString>

#include <exception>
#include <map>
#include <memory>
#include <vector>

namespace services {

// What taking back one "Cleaned today" needs.
struct MarkCleanedResult {
    const models::TableItemKind* kind = nullptr;
    QString itemId;
    // The item's lastCleanedDate as it was stored before, kept exactly (empty when never cleaned).
    data::Value previousLastCleaned;
    // The cleaning log entry written.
    QString logId;
};

// The marks cleaned that a bulk undo did not take back, in order, and the failure that stopped it,
// if one did (else a cancel did, or none are left).
struct MarksLeft {
    std::vector<MarkCleanedResult> marks;
    std::exception_ptr failure;
};

// The cleaning status of the items that track cleaning, marking an item cleaned with its undo,
// and an item's cleaning history. Holds the database, the clock and the live watches it has
// handed out that someone still holds.
class CleaningService {
public:
    explicit CleaningService(data::AppDatabase& database, Clock clock = systemClock());

    // The kinds whose catalogue has lastCleanedDate, in the order of all kinds.
    static const models::KindList& cleanableKinds();

    // The live cleaning state of every active item of the cleanable kinds. Everyone who asks for
    // the same default interval while the watch is held gets the same watch, so that a write is
    // read once for all of them; the caller hears its next list (see CleaningWatch::welcome). The
    // watch ends when its last holder lets it go.
    std::shared_ptr<CleaningWatch> watchAll(int defaultIntervalDays);
    // Records a cleaning today (12:00 local): the item's last-cleaned date and a cleaning log
    // entry, in one transaction. Throws ArgumentError (the kind's id and " has no cleaning date")
    // for a kind that does not track cleaning, StateError "Item not found" for a missing or
    // deleted item.
    QCoro::Task<MarkCleanedResult> markCleaned(const models::TableItemKind& kind, QString itemId) const;
    // Marks each item cleaned as markCleaned does, in the order given, one after another, each in
    // a transaction of its own with the day read when it is marked (a run across midnight gives
    // the later items the new day), as jobs of the database worker cut as `jobs` says: the lists
    // on screen read the tables again once per job, not once per item. Reports the items done of
    // all after each; once cancel is requested no further item starts. Gives the results of the
    // items marked, all of them or those before the cancel or the failure, and the failure (a
    // StateError "Item not found" for a missing or deleted item, a database error): the items
    // marked before it stay marked. Throws ArgumentError before anything is written.
    QCoro::Task<data::StepsDone<MarkCleanedResult>> markCleanedEach(const models::TableItemKind& kind, QStringList ids,
                                                                    ProgressRelay progress, CancelToken cancel,
                                                                    data::StepJobs jobs = {}) const;
    // Takes a markCleaned back: the item's last-cleaned date as it was (when the item is still
    // stored and not deleted) and the log entry soft-deleted, in one transaction.
    QCoro::Task<> undo(MarkCleanedResult result) const;
    // Takes each markCleaned back as undo does, in the order given, each in a transaction of its
    // own, in jobs as markCleanedEach. Gives the results it did not take back, those from the
    // cancel or the failure on (they stay marked), and the failure.
    QCoro::Task<MarksLeft> undoEach(std::vector<MarkCleanedResult> results, ProgressRelay progress, CancelToken cancel,
                                    data::StepJobs jobs = {}) const;
    // The item's cleaning log entries that are not deleted, newest cleaning first.
    std::unique_ptr<data::LiveQuery<std::vector<data::CleaningLog>>> watchHistory(QString kindId, QString itemId,
                                                                                  QObject* parent = nullptr) const;

private:
    data::AppDatabase* database_;
    Clock clock_;
    // The watches handed out, by default interval.
    std::map<int, std::weak_ptr<CleaningWatch>> watches_;
};

} // namespace services
