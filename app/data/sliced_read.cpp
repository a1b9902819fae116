/*
 * Walks a large table in two stages: one worker job collects the matching rowids, then one job per
 * slice loads those records and passes them to the callback. Only the id list lives for the whole
 * run. The coroutine awaits each job before it queues the next, so other work can get in between
 * slices, and rows may change or go in that time.
 */
#include "app/data/sliced_read.h"

#include "app/data/app_database.h"
#include "app/data/connection.h"
#include "app/data/statement.h"
#include "app/data/table_writes.h"

#include <QCoroFuture>
#include <QHash>

#include <memory>

namespace data {

namespace {

// The row ids of the rows the clause picks, in its order.
std::vector<qint64> rowIdsOf(Connection& connection, const TableDeclaration& table, const QString& clause)
{
    // The clause goes into the SQL as it stands and nothing is bound, so it must carry its values
    // itself.
    QString sql = QStringLiteral("SELECT rowid FROM ") + quoteIdentifier(table.sqlName());
    if (!clause.isEmpty())
        sql += u' ' + clause;
    Statement statement = connection.prepare(sql);
    std::vector<qint64> ids;
    while (statement.step())
        ids.push_back(statement.int64(0));
    return ids;
}

// The records of the rows of those ids that are still there, in the ids' order.
std::vector<Record> recordsOf(Connection& connection, const TableDeclaration& table, const std::vector<qint64>& ids)
{
    QStringList keys;
    for (const Column& column : table.columns())
        keys.append(column.key);
    const SelectedColumns columns(table, keys);
    QStringList marks;
    // One parameter per id, so a slice must stay within SQLite's limit on bound parameters.
    for (std::size_t i = 0; i < ids.size(); ++i)
        marks.append(QStringLiteral("?"));
    Statement statement = connection.prepare(QStringLiteral("SELECT rowid, ") + columns.sqlList() + QStringLiteral(" FROM ")
                                             + quoteIdentifier(table.sqlName()) + QStringLiteral(" WHERE rowid IN (")
                                             + marks.join(u',') + u')');
    for (std::size_t i = 0; i < ids.size(); ++i)
        statement.bind(int(i) + 1, ids[i]);
    // IN returns rows in no promised order, so the records are gathered by rowid and then laid out
    // in the order of the ids. Column 0 is the rowid; the record's own columns start at 1.
    QHash<qint64, Record> byId;
    while (statement.step())
        byId.insert(statement.int64(0), columns.record(statement, 1));
    std::vector<Record> records;
    records.reserve(std::size_t(byId.size()));
    for (const qint64 id : ids) {
        // An id with no record belongs to a row deleted since the ids were found.
        if (auto found = byId.find(id); found != byId.end())
            records.push_back(std::move(*found));
    }
    return records;
}

} // namespace

// Outlives the task: the table's declaration belongs to the database, which the task holds.
QCoro::Task<> readInSlices(SharedDatabase database, const TableDeclaration* table, QString clause,
                           std::function<void(const std::vector<Record>&)> each, ProgressCallback progress,
                           CancelToken cancel, int sliceSize)
{
    cancel.throwIfRequested();
    QFuture<std::vector<qint64>> finding =
        database->run([table, clause](Connection& connection) { return rowIdsOf(connection, *table, clause); });
    // Shared and constant, so that each job copies a pointer and not the whole list.
    const auto ids = std::make_shared<const std::vector<qint64>>(co_await finding);
    const qint64 total = qint64(ids->size());
    if (progress)
        progress(JobProgress{0, total, 0, 0});
    // With 1,200 rows and slices of 500 the ranges are 0 to 500, 500 to 1,000 and 1,000 to 1,200,
    // the end excluded. sliceSize must be positive, or from would not advance.
    for (qint64 from = 0; from < total; from += sliceSize) {
        cancel.throwIfRequested();
        const qint64 to = std::min(total, from + sliceSize);
        // Each job holds its own copy of the callback. Anything it gathers must be reached by
        // pointer or reference, since state held by value would not carry over to the next slice.
        QFuture<void> reading = database->run([table, ids, from, to, each](Connection& connection) {
            const std::vector<qint64> slice(ids->begin() + from, ids->begin() + to);
            each(recordsOf(connection, *table, slice));
        });
        co_await reading;
        if (progress)
            progress(JobProgress{to, total, 0, 0});
    }
}

} // namespace data
