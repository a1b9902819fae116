/*
 * Merges one ammunition lot into another, takes such a merge back, and adds a count to a stored
 * lot. mergeOn moves the source's history, quantity, documents and barcodes to the target and
 * marks the source deleted, noting in a LotMergeUndo what undoOn needs to return them. Each of the
 * three operations is one database job inside one transaction, so a failure part-way leaves the
 * lots as they were.
 */
#include "app/services/lot_merge.h"

#include "app/data/ammo_history.h"
#include "app/data/insert_record.h"
#include "app/data/record_keys.h"
#include "app/data/table_writes.h"
#include "app/data/tables/documents.h"
#include "app/data/transaction.h"
#include "app/models/item_kind.h"
#include "app/services/barcode_memory.h"
#include "app/util/errors.h"

#include <QCoroFuture>

#include <algorithm>

namespace services {

namespace keys = data::keys;

namespace {

using data::Connection;
using data::DateTimeValue;
using data::Record;
using data::Value;

// The reason a merged-away row carries on the receiving lot.
QString movedReason(const QString& sourceTitle, const data::AmmoChange& row)
{
    // A row's own reason is kept; a blank one is filled from the sign of the change, so a row of
    // -20 from a lot titled A becomes "Moved from A: Used". A change of 0 leaves nothing after the
    // colon.
    QString earlier = row.reason().value_or(QString());
    if (earlier.isEmpty()) {
        if (row.delta() > 0)
            earlier = QStringLiteral("Restocked");
        else if (row.delta() < 0)
            earlier = QStringLiteral("Used");
    }
    return QStringLiteral("Moved from ") + sourceTitle + QStringLiteral(": ") + earlier;
}

// Serves both ways: the merge passes the target's id and a rewritten reason, the undo the row's
// former lot and reason.
void updateChange(Connection& connection, const QString& id, const QString& lotId, const Value& reason,
                  const DateTimeValue& now)
{
    data::InsertRecord change(data::ammoChangesTable());
    change.set(QStringLiteral("lotId"), lotId).set(QStringLiteral("reason"), reason).set(QStringLiteral("updatedAt"), now);
    data::updateById(connection, change, id);
}

void moveDocument(Connection& connection, const QString& id, const QString& itemId, const DateTimeValue& now)
{
    data::InsertRecord document(data::documentsTable());
    document.set(QStringLiteral("itemId"), itemId).set(QStringLiteral("updatedAt"), now);
    data::updateById(connection, document, id);
}

LotMergeUndo mergeOn(Connection& connection, const data::SyncRepository& lots, const QString& sourceId,
                     const QString& targetId, const DateTimeValue& now)
{
    return data::inTransaction(connection, [&] {
        const std::optional<Record> source = lots.getOneOn(connection, sourceId);
        const std::optional<Record> target = lots.getOneOn(connection, targetId);
        if (!source || !target || data::isDeletedRow(*source) || data::isDeletedRow(*target))
            throw StateError("Lot no longer exists");
        const QString sourceTitle = models::ammoKind().titleOf(*source);

        LotMergeUndo undo{.source = *source, .target = *target};
        // Read before the rows are rewritten: undoOn takes the former lot id and reason from these
        // copies.
        undo.history = data::ammoHistoryOn(connection, sourceId);
        for (const data::AmmoChange& row : undo.history)
            updateChange(connection, row.id(), targetId, movedReason(sourceTitle, row), now);

        const QString mergeReason = data::ammoMergeReason(sourceTitle);
        // Saves the sum, 150 and 50 giving 200, and has the id of the history row for this change
        // stored in the undo, so that undoOn can delete just that row.
        lots.saveOn(connection, Record{{keys::id, targetId}, {keys::quantity, data::quantityOf(*target) + data::quantityOf(*source)}},
                    data::SaveOptions{.historyReason = mergeReason, .historyRowId = &undo.mergeChangeId});

        const std::vector<data::Row> documents = data::selectRows(
            connection, data::documentsTable(),
            QStringLiteral("WHERE \"item_type\" = ? AND \"item_id\" = ? AND \"deleted\" = 0"),
            {models::ammoKind().id(), sourceId});
        for (const data::Row& row : documents) {
            const QString id = data::ItemDocument(row).id();
            moveDocument(connection, id, targetId, now);
            undo.movedDocumentIds.push_back(id);
        }

        // The barcodes repointed here are kept, so the undo can name exactly these and not every
        // barcode of the target.
        undo.repointedBarcodes = repointBarcodesOn(connection, sourceId, targetId, std::nullopt, now);
        // A soft delete keeps the source row, which undoOn restores.
        lots.softDeleteOn(connection, sourceId);
        return undo;
    });
}

void undoOn(Connection& connection, const data::SyncRepository& lots, const LotMergeUndo& undo,
            const DateTimeValue& now)
{
    data::inTransaction(connection, [&] {
        const QString sourceId = undo.sourceId();
        const QString targetId = undo.targetId();
        lots.restoreDeletedOn(connection, sourceId);
        if (const std::optional<Record> target = lots.getOneOn(connection, targetId)) {
            // Takes what the merge added off the present quantity, so use since then still counts:
            // 200 less 30 used is 170, and less 50 gives 120. Had 180 been used, 20 - 50 would be
            // raised to 0.
            const qint64 quantity = std::max<qint64>(0, data::quantityOf(*target) - undo.added());
            // Saved without a history row: the merge's own row is removed below, so neither step
            // stays in the target's history.
            lots.saveOn(connection, Record{{keys::id, targetId}, {keys::quantity, quantity}},
                        data::SaveOptions{.recordHistory = false});
        }
        if (undo.mergeChangeId) {
            data::Statement remove = connection.prepare(QStringLiteral("DELETE FROM \"ammo_changes\" WHERE \"id\" = ?"));
            remove.bind(1, *undo.mergeChangeId);
            remove.run();
        }
        // Only the source's former rows go back; changes recorded on the target after the merge
        // stay with it.
        for (const data::AmmoChange& row : undo.history)
            updateChange(connection, row.id(), row.lotId(), Value(row.reason()), now);
        for (const QString& id : undo.movedDocumentIds)
            moveDocument(connection, id, sourceId, now);
        repointBarcodesOn(connection, targetId, sourceId, undo.repointedBarcodes, now);
    });
}

} // namespace

QString LotMergeUndo::sourceId() const
{
    return source.value(keys::id).toString();
}

QString LotMergeUndo::targetId() const
{
    return target.value(keys::id).toString();
}

qint64 LotMergeUndo::added() const
{
    return data::quantityOf(source);
}

QString LotMergeUndo::message() const
{
    return QStringLiteral("Merged ") + models::ammoKind().titleOf(source) + QStringLiteral(" into ")
        + models::ammoKind().titleOf(target);
}

QCoro::Task<LotMergeUndo> mergeLotInto(data::SharedDatabase database, QString sourceId, QString targetId, Clock clock)
{
    // Two ids naming one lot would double its quantity and then delete it.
    if (sourceId == targetId)
        throw ArgumentError("A lot cannot be merged into itself");
    const data::SyncRepository lots = models::ammoKind().repo(*database, clock);
    const DateTimeValue now = DateTimeValue::utcAt(clock());
    QFuture<LotMergeUndo> merging = database->run([lots, sourceId, targetId, now](Connection& connection) {
        return mergeOn(connection, lots, sourceId, targetId, now);
    });
    co_return co_await merging;
}

QCoro::Task<> undoLotMerge(data::SharedDatabase database, LotMergeUndo undo, Clock clock)
{
    const data::SyncRepository lots = models::ammoKind().repo(*database, clock);
    const DateTimeValue now = DateTimeValue::utcAt(clock());
    QFuture<void> undoing =
        database->run([lots, undo, now](Connection& connection) { undoOn(connection, lots, undo, now); });
    co_await undoing;
}

QCoro::Task<BoxMerge> addToExistingLot(data::SharedDatabase database, Record lot, qint64 count, Clock clock)
{
    const data::SyncRepository lots = models::ammoKind().repo(*database, clock);
    QFuture<BoxMerge> adding = database->run([lots, lot, count](Connection& connection) {
        return data::inTransaction(connection, [&] {
            // Reads the lot again within the job, so the count is added to the quantity stored now
            // and not to the caller's older copy: 50 on a stored 120 gives 170. The passed record
            // serves only when no row is found.
            const Record stored = lots.getOneOn(connection, lot.value(keys::id).toString()).value_or(lot);
            lots.saveOn(connection, Record{{keys::id, stored.value(keys::id)}, {keys::quantity, count + data::quantityOf(stored)}});
            return BoxMerge{stored, count};
        });
    });
    co_return co_await adding;
}

} // namespace services
