#pragma once

#include "app/data/table_marks.h"

#include <QString>

#include <vector>

namespace data {

class Connection;

// Counts the rows of one table that meet a condition, keeping their rowids: after writes only the
// rows they marked are looked at again, so a save costs what it changed, not the table. The table
// is read whole on the first count, when it is marked whole, when more rows were marked than a
// patch takes (see patchLimit), or after a count that failed. Used on the database worker only,
// one count at a time.
class ActiveRowCount {
public:
    // condition: an SQL expression over the table's columns, true for a row counted.
    ActiveRowCount(QString table, QString condition);

    const QString& table() const { return table_; }
    // The rows counted after the writes marked since the count before.
    int count(Connection& connection, const TableMarks& marks);

private:
    void readAll(Connection& connection);
    void readMarked(Connection& connection, const std::vector<qint64>& rowids);

    QString table_;
    QString everyRowSql_;
    QString oneRowSql_;
    bool counted_ = false;
    // The rowids of the rows counted, ascending.
    std::vector<qint64> rowids_;
};

} // namespace data
