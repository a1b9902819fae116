#pragma once

#include "app/data/app_database.h"
#include "app/data/record.h"
#include "app/data/tables/ammo_changes.h"
#include "app/services/box_merge.h"
#include "app/util/clock.h"

#include <QCoroTask>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

// Merging one ammunition lot into another with its history, documents and remembered barcodes,
// undoing such a merge, and adding a count to an existing lot. A merge and its undo each run in
// one transaction.
namespace services {

// What undoes one merge: copies of the two lots and of the merged-away lot's history as read at
// the start of the merge, and what the merge wrote or moved.
struct LotMergeUndo {
    data::Record source{};
    data::Record target{};
    // Ascending change time.
    std::vector<data::AmmoChange> history{};
    // The history row the merge wrote on the target; none when the source held 0.
    std::optional<QString> mergeChangeId{};
    std::vector<QString> movedDocumentIds{};
    QStringList repointedBarcodes{};

    QString sourceId() const;
    QString targetId() const;
    // The source's quantity, 0 when absent.
    qint64 added() const;
    // "Merged ", the source's title, " into ", the target's title.
    QString message() const;
};

// Merges the lot sourceId into the lot targetId: the source's history rows move to the target
// (their reasons prefixed "Moved from " and the source's title), the target's quantity grows by
// the source's with a "Merged from " history row, the source's documents and barcodes move to
// the target, and the source is soft-deleted. Throws ArgumentError "A lot cannot be merged into
// itself" before any database work, StateError "Lot no longer exists" when either lot is
// missing or deleted; a failure changes nothing.
QCoro::Task<LotMergeUndo> mergeLotInto(data::SharedDatabase database, QString sourceId, QString targetId,
                                       Clock clock = systemClock());
// Reverses the merge: restores the source, takes the added count off the target (never below 0,
// no history row), removes the merge's history row and gives the moved rows, documents and
// barcodes back.
QCoro::Task<> undoLotMerge(data::SharedDatabase database, LotMergeUndo undo, Clock clock = systemClock());
// Adds count to the stored quantity of the lot (a history row without a reason) and gives the
// lot as it was stored before, with the count.
QCoro::Task<BoxMerge> addToExistingLot(data::SharedDatabase database, data::Record lot, qint64 count,
                                       Clock clock = systemClock());

} // namespace services
