#pragma once

#include <QHash>
#include <QSet>
#include <QString>

#include <vector>

namespace data {

// What writes changed, table by table: the rows, by rowid, that were inserted, updated or deleted,
// or the whole table where its rows were not seen one by one (a restored file, a dropped table, a
// table marked so by the code that wrote it) or too many were to keep count of. A live query
// reads again only the rows marked, unless its table is marked whole.
class TableMarks {
public:
    // Past this many rows of one table, the whole table counts as changed.
    static constexpr qsizetype maxRowsKept = 20'000;

    // Every row of each table counts as changed.
    static TableMarks whole(const QSet<QString>& tables);

    void markRow(const QString& table, qint64 rowid);
    void markTable(const QString& table);
    // Names the table without marking any row: a statement that could have written it wrote none.
    void touch(const QString& table);
    // Takes in the other marks too.
    void add(const TableMarks& other);

    bool isEmpty() const { return tables_.isEmpty(); }
    QSet<QString> tables() const;
    bool touches(const QSet<QString>& tables) const;
    // These marks, of the tables given only.
    TableMarks of(const QSet<QString>& tables) const;

    // Whether every row of the table counts as changed.
    bool isWhole(const QString& table) const;
    // The rowids marked in the table, ascending; none when it is whole or not marked.
    std::vector<qint64> rows(const QString& table) const;
    qsizetype rowCount(const QString& table) const;

private:
    struct Marked {
        bool whole = false;
        QSet<qint64> rows;
    };
    QHash<QString, Marked> tables_;
};

} // namespace data
