/*
 * Keeps the ascending rowids of the rows that meet a condition, so that a count is the length of
 * that list. Each count first brings the list up to date, by reading the table whole or by testing
 * only the marked rowids. The patched list is right only if the marks cover every write since the
 * count before.
 */
#include "app/data/active_row_count.h"

#include "app/data/connection.h"
#include "app/data/patched_reader.h"
#include "app/data/statement.h"
#include "app/data/table_declaration.h"

#include <algorithm>
#include <utility>

namespace data {

// The condition stands in parentheses where it follows AND; without them, a condition with OR
// could match rows other than the one asked for.
ActiveRowCount::ActiveRowCount(QString table, QString condition)
    : table_(std::move(table)),
      everyRowSql_(QStringLiteral("SELECT rowid FROM %1 WHERE %2 ORDER BY rowid").arg(quoteIdentifier(table_), condition)),
      oneRowSql_(QStringLiteral("SELECT 1 FROM %1 WHERE rowid = ? AND (%2)").arg(quoteIdentifier(table_), condition))
{
}

int ActiveRowCount::count(Connection& connection, const TableMarks& marks)
{
    const bool everyRow = !counted_ || marks.isWhole(table_) ||
                          std::size_t(marks.rowCount(table_)) > patchLimit(rowids_.size());
    // Until this count has ended, what is kept may be half patched: a count that fails leaves the
    // next to read every row.
    counted_ = false;
    if (everyRow)
        readAll(connection);
    else
        readMarked(connection, marks.rows(table_));
    counted_ = true;
    return int(rowids_.size());
}

void ActiveRowCount::readAll(Connection& connection)
{
    // The rowids are gathered aside, so a read that throws leaves the old list in place.
    std::vector<qint64> rowids;
    rowids.reserve(rowids_.size());
    Statement statement = connection.prepare(everyRowSql_);
    while (statement.step())
        rowids.push_back(statement.int64(0));
    rowids_ = std::move(rowids);
}

void ActiveRowCount::readMarked(Connection& connection, const std::vector<qint64>& rowids)
{
    if (rowids.empty())
        return;
    Statement statement = connection.prepare(oneRowSql_);
    for (const qint64 rowid : rowids) {
        statement.reset();
        statement.bind(1, rowid);
        const bool counts = statement.step();
        // The search gives both the membership and the place to insert: with 3, 7 and 9 kept, a
        // newly matching 8 goes in before 9 and the order holds.
        const auto at = std::lower_bound(rowids_.begin(), rowids_.end(), rowid);
        const bool counted = at != rowids_.end() && *at == rowid;
        if (counts && !counted)
            rowids_.insert(at, rowid);
        else if (!counts && counted)
            rowids_.erase(at);
    }
}

} // namespace data
