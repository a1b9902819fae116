#include "app/models/list_rows.h"

#include "app/data/table_writes.h"

namespace models {

QStringList listRowKeys(const TableItemKind& kind)
{
    if (&kind == &ammoKind())
        return {};
    // The union over the kinds; a key the kind's table lacks is not read.
    static const QStringList keys{
        // Which rows are active, and the row's key.
        QStringLiteral("id"), QStringLiteral("archived"),
        // Title and subtitle.
        QStringLiteral("name"), QStringLiteral("make"), QStringLiteral("model"), QStringLiteral("caliber"),
        QStringLiteral("serialNumber"), QStringLiteral("drawWeight"), QStringLiteral("quantity"),
        // The section's type, the tabs' groups.
        QStringLiteral("firearmType"), QStringLiteral("bowType"), QStringLiteral("category"),
        // The location and trust filters.
        QStringLiteral("storageLocation"), QStringLiteral("registeredTo"), QStringLiteral("trustId"),
        // The "Dirty" badge.
        QStringLiteral("cleaningIntervalDays"), QStringLiteral("lastCleanedDate"), QStringLiteral("lastUsedDate")};
    return keys;
}

data::RecordList listRowsOn(data::Connection& connection, const data::TableDeclaration& table, const QStringList& keys)
{
    // The clause and the archived test of watchAll, so that the rows come in its order.
    data::RecordList rows = data::selectRecords(connection, table, keys, data::liveRowsClause());
    std::erase_if(rows, [](const data::Record& row) { return data::isArchivedRow(row); });
    return rows;
}

QFuture<data::RecordList> readListRows(data::AppDatabase& database, const TableItemKind& kind)
{
    const data::TableDeclaration* table = &kind.table(database);
    return database.run([table, keys = listRowKeys(kind)](data::Connection& connection) {
        return listRowsOn(connection, *table, keys);
    });
}

} // namespace models
