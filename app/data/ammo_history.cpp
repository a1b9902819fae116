/*
 * Records changes of a lot's count as history rows, reads them back and adds them up. The
 * overloads of recordAmmoChange lead to the one that takes a RowWriter, which decides whether a
 * row is due and fills it; the others supply a writer or a job on the database worker. Reading
 * works the same way: ammoHistory runs ammoHistoryOn on the worker. historyTotals works on rows
 * already read and touches no database.
 */
#include "app/data/ammo_history.h"

#include "app/data/repository.h"
#include "app/data/table_writes.h"

#include <QCoroFuture>

namespace data {

std::optional<QString> recordAmmoChange(Connection& connection, const QString& lotId,
                                        std::optional<qint64> oldQuantity, qint64 newQuantity,
                                        const std::optional<QString>& reason, const Clock& clock)
{
    // This writer serves a single row; a caller with several writes can pass its own to the other
    // overload.
    RowWriter writer(connection);
    return recordAmmoChange(writer, lotId, oldQuantity, newQuantity, reason, clock);
}

std::optional<QString> recordAmmoChange(RowWriter& writer, const QString& lotId, std::optional<qint64> oldQuantity,
                                        qint64 newQuantity, const std::optional<QString>& reason, const Clock& clock)
{
    // An unchanged count leaves no row and returns none. A lot without an old quantity gets its
    // row even when the new quantity is 0.
    if (oldQuantity && *oldQuantity == newQuantity)
        return std::nullopt;
    // One reading of the clock serves the created, updated and changed times. Going from 200 to
    // 150 stores a delta of -50 and a count after of 150; a first count of 500 stores a delta of
    // 500.
    const DateTimeValue now = DateTimeValue::utcAt(clock());
    const QString id = newId();
    // Every column in declaration order, bound as they stand: id, created, updated, deleted, lot,
    // changed, delta, count after, reason.
    const AmmoChange change({id, now, now, false, lotId, now, newQuantity - oldQuantity.value_or(0), newQuantity,
                             oldQuantity ? Value(reason) : Value(kStartingCountReason)});
    writer.write(change, OnConflict::fail);
    return id;
}

QCoro::Task<> recordAmmoChange(SharedDatabase database, QString lotId, std::optional<qint64> oldQuantity,
                               qint64 newQuantity, std::optional<QString> reason, Clock clock)
{
    // The job captures copies, since it runs on another thread and must not depend on this
    // coroutine's own variables.
    QFuture<void> future = database->run([=](Connection& connection) {
        recordAmmoChange(connection, lotId, oldQuantity, newQuantity, reason, clock);
    });
    co_await future;
}

std::vector<AmmoChange> ammoHistoryOn(Connection& connection, const std::optional<QString>& lotId,
                                      const std::optional<QDateTime>& since)
{
    // Change times are compared as instants: a stored time may be written in UTC or as local
    // time with its offset, and the text of the two forms does not sort by instant.
    QStringList conditions{QStringLiteral("\"deleted\" = 0")};
    // Values are bound by position, so each one must be appended in the same order as its
    // condition.
    QList<Value> values;
    if (lotId) {
        conditions.append(QStringLiteral("\"lot_id\" = ?"));
        values.append(*lotId);
    }
    if (since) {
        conditions.append(QStringLiteral("julianday(\"changed_at\") >= julianday(?)"));
        values.append(DateTimeValue::fromQDateTime(*since).toUtc().toSql());
    }
    const QString clause = QStringLiteral("WHERE ") + conditions.join(QStringLiteral(" AND "))
        + QStringLiteral(" ORDER BY julianday(\"changed_at\") ASC");
    std::vector<AmmoChange> changes;
    // The sort is by instant: 10:00 at +02:00 comes before 09:00 UTC, because it is 08:00 UTC,
    // though its text would sort after it.
    for (Row& row : selectRows(connection, ammoChangesTable(), clause, values))
        changes.emplace_back(std::move(row));
    return changes;
}

QCoro::Task<std::vector<AmmoChange>> ammoHistory(SharedDatabase database, std::optional<QString> lotId,
                                                 std::optional<QDateTime> since)
{
    QFuture<std::vector<AmmoChange>> future =
        database->run([=](Connection& connection) { return ammoHistoryOn(connection, lotId, since); });
    co_return co_await future;
}

HistoryTotals historyTotals(const std::vector<AmmoChange>& rows)
{
    HistoryTotals totals;
    for (const AmmoChange& row : rows) {
        if (row.reason() == kStartingCountReason || isMovedAmmoChange(row))
            continue;
        // Used is kept as a positive number: deltas of 100, -30 and -20 give 100 added and 50
        // used. A delta of 0 falls to the second branch and adds nothing.
        if (row.delta() > 0)
            totals.added += row.delta();
        else
            totals.used += -row.delta();
    }
    return totals;
}

QString ammoMergeReason(const QString& title)
{
    return QStringLiteral("Merged from ") + title;
}

bool isMovedAmmoChange(const AmmoChange& row)
{
    return row.reason().value_or(QString()).startsWith(QStringLiteral("Moved from "));
}

} // namespace data
