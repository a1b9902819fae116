/*
 * Declares "round_logs", the rounds used with an item on a date, and builds insert records with
 * the required fields filled in. Such a record can then be written with insertRecord or
 * upsertRecord.
 */
#include "app/data/tables/round_logs.h"

namespace data {

const TableDeclaration& roundLogsTable()
{
    // lot_id is optional and separate from from_stock, so the declaration does not require a lot
    // when the flag is set.
    static const TableDeclaration table(
        {QStringLiteral("round_logs"), QStringLiteral("RoundLog"), QStringLiteral("RoundLogsCompanion"), QStringLiteral("id")},
        {ColumnGroup::Sync},
        {
            requiredText(QStringLiteral("item_type")),
            requiredText(QStringLiteral("item_id")),
            requiredDateTime(QStringLiteral("used_on")),
            requiredInteger(QStringLiteral("rounds")),
            optionalText(QStringLiteral("lot_id")),
            textWithDefault(QStringLiteral("source_label"), QString()),
            boolean(QStringLiteral("from_stock")),
            optionalText(QStringLiteral("notes")),
        });
    return table;
}

InsertRecord RoundLogsCompanion::insert(const QString& id, DateTimeValue createdAt, DateTimeValue updatedAt, const QString& itemType, const QString& itemId, DateTimeValue usedOn, qint64 rounds)
{
    // source_label and from_stock are not set here, since their columns have defaults; lot_id and
    // notes may stay empty.
    InsertRecord record(roundLogsTable());
    record.set(QStringLiteral("id"), id)
        .set(QStringLiteral("createdAt"), createdAt)
        .set(QStringLiteral("updatedAt"), updatedAt)
        .set(QStringLiteral("itemType"), itemType)
        .set(QStringLiteral("itemId"), itemId)
        .set(QStringLiteral("usedOn"), usedOn)
        .set(QStringLiteral("rounds"), rounds);
    return record;
}

} // namespace data
