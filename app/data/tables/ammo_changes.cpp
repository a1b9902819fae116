/*
 * Declares the stock changes of "ammo_changes" and builds insert records for them. The declaration
 * uses column names such as lot_id, while the record is filled by keys such as lotId.
 */
#include "app/data/tables/ammo_changes.h"

namespace data {

const TableDeclaration& ammoChangesTable()
{
    static const TableDeclaration table(
        {QStringLiteral("ammo_changes"), QStringLiteral("AmmoChange"), QStringLiteral("AmmoChangesCompanion"), QStringLiteral("id")},
        {ColumnGroup::Sync},
        {
            requiredText(QStringLiteral("lot_id")),
            requiredDateTime(QStringLiteral("changed_at")),
            requiredInteger(QStringLiteral("delta")),
            requiredInteger(QStringLiteral("quantity_after")),
            optionalText(QStringLiteral("reason")),
        });
    return table;
}

InsertRecord AmmoChangesCompanion::insert(const QString& id, DateTimeValue createdAt, DateTimeValue updatedAt, const QString& lotId, DateTimeValue changedAt, qint64 delta, qint64 quantityAfter)
{
    // The set() calls fill this one record in place. delta and quantityAfter are stored as given,
    // neither computed from the other, so the caller has to supply a matching pair.
    InsertRecord record(ammoChangesTable());
    record.set(QStringLiteral("id"), id)
        .set(QStringLiteral("createdAt"), createdAt)
        .set(QStringLiteral("updatedAt"), updatedAt)
        .set(QStringLiteral("lotId"), lotId)
        .set(QStringLiteral("changedAt"), changedAt)
        .set(QStringLiteral("delta"), delta)
        .set(QStringLiteral("quantityAfter"), quantityAfter);
    return record;
}

} // namespace data
