#pragma once

#include "app/data/connection.h"
#include "app/data/statement.h"
#include "app/data/table_marks.h"
#include "app/util/chunked_list.h"

#include <QHash>
#include <QSet>
#include <QString>

#include <algorithm>
#include <optional>
#include <utility>
#include <vector>

namespace data {

// The most changes a patch of rows kept takes: past it a read reads every row again, and what is
// made from the rows is made anew.
constexpr std::size_t patchLimit(std::size_t rows)
{
    return rows / 8 + 16;
}

// One read of a PatchedReader.
template <class Row>
struct PatchedRead {
    // Every row read, in the reader's order.
    ChunkedList<Row> rows;
    // No read came before: every row is new.
    bool first = true;
    // Whether gone and came tell what changed since the read before: not after a first read, nor
    // when more changed than a patch takes.
    bool patched = false;
    // The rows of the read before that are not among rows (gone, or changed), and the rows that
    // were not among those of the read before (new, or changed), each in the reader's order.
    std::vector<Row> gone;
    std::vector<Row> came;
};

// Reads the rows of one table in an order of its own, keeping those of its last read. A read after
// writes reads again only the rows the writes marked, each by its rowid: a row still there is made
// again, one no longer there leaves, and so does an older row of a key that comes again; every
// other row is the row before, in a chunk shared with the read before. A read reads every row when
// it is the first, when the table is marked whole, when more rows were marked than a patch takes,
// or when asked to; the rows it finds unchanged stay the rows before. Used on the database worker
// only, one read at a time; a read that fails leaves the rows of the read before as they were.
//
// Traits says what the rows are:
//   Row, Order                      a row as read (cheap to copy), and what is kept of a row to find
//                                   its place again
//   QString table() const           the table read
//   QString everyRowSql() const     the SELECT of the rows; oneRowSql(): the same of the row whose
//                                   rowid is bound at 1
//   QString keyAt(const Statement&) const, qint64 rowidAt(const Statement&) const
//                                   the key (an id) and the rowid of the row at the statement
//   Row make(const Statement&) const
//                                   the row at the statement
//   Order orderOf(const Row&) const, bool before(const Order&, const Order&) const
//                                   the order of the rows, no two of them alike
//   std::optional<Row> unchanged(const Order& kept, const Statement&) const
//                                   the row kept, when the statement's row is that row unchanged
template <class Traits>
class PatchedReader {
public:
    using Row = typename Traits::Row;
    using Order = typename Traits::Order;
    using Read = PatchedRead<Row>;

    explicit PatchedReader(Traits traits) : traits_(std::move(traits)) {}

    Traits& traits() { return traits_; }
    const Traits& traits() const { return traits_; }
    bool readOnce() const { return readOnce_; }
    // The rows of the last read.
    const ChunkedList<Row>& rows() const { return rows_; }

    // The rows after the writes marked since the last read; every row again when everyRow.
    Read read(Connection& connection, const TableMarks& marks, bool everyRow = false)
    {
        const QString table = traits_.table();
        everyRow = everyRow || !readOnce_ || marks.isWhole(table) ||
                   std::size_t(marks.rowCount(table)) > patchLimit(rows_.size());
        Read read = everyRow ? readAll(connection) : readMarked(connection, marks.rows(table));
        read.first = !readOnce_;
        readOnce_ = true;
        return read;
    }

private:
    // What is kept of each row by its rowid.
    struct Kept {
        QString key;
        Order order;
    };
    // A row made by this read, with its key and rowid.
    struct Made {
        Row row;
        QString key;
        qint64 rowid = 0;
    };

    bool rowBefore(const Row& a, const Row& b) const { return traits_.before(traits_.orderOf(a), traits_.orderOf(b)); }

    Read readAll(Connection& connection)
    {
        Statement statement = connection.prepare(traits_.everyRowSql());
        std::vector<Row> all;
        all.reserve(rows_.size());
        std::vector<Made> made;
        QHash<qint64, Kept> kept;
        kept.reserve(qsizetype(rows_.size()));
        QHash<QString, qint64> rowidOf;
        rowidOf.reserve(qsizetype(rows_.size()));
        QSet<qint64> stayed;
        // The rows made are kept aside only while they may still be few enough for a patch.
        bool mayPatch = readOnce_;
        const std::size_t limit = patchLimit(rows_.size());
        while (statement.step()) {
            QString key = traits_.keyAt(statement);
            const qint64 rowid = traits_.rowidAt(statement);
            std::optional<Row> row;
            if (const auto before = kept_.constFind(rowid); before != kept_.cend() && before->key == key)
                row = traits_.unchanged(before->order, statement);
            if (row) {
                stayed.insert(rowid);
            } else {
                row = traits_.make(statement);
                mayPatch = mayPatch && made.size() < limit;
                if (mayPatch)
                    made.push_back({*row, key, rowid});
            }
            kept.insert(rowid, Kept{key, traits_.orderOf(*row)});
            rowidOf.insert(std::move(key), rowid);
            all.push_back(std::move(*row));
        }
        std::vector<qint64> leaving;
        for (auto before = kept_.cbegin(); before != kept_.cend(); ++before)
            if (!stayed.contains(before.key()))
                leaving.push_back(before.key());

        Read read;
        if (mayPatch && leaving.size() + made.size() <= limit) {
            read = patchedWith(leaving, std::move(made));
        } else {
            const auto order = [this](const Row& a, const Row& b) { return rowBefore(a, b); };
            if (!std::is_sorted(all.begin(), all.end(), order))
                std::stable_sort(all.begin(), all.end(), order);
            read.rows = ChunkedList<Row>(std::move(all));
        }
        rows_ = read.rows;
        kept_ = std::move(kept);
        rowidOf_ = std::move(rowidOf);
        return read;
    }

    Read readMarked(Connection& connection, const std::vector<qint64>& rowids)
    {
        std::vector<Made> made;
        if (!rowids.empty()) {
            Statement statement = connection.prepare(traits_.oneRowSql());
            for (const qint64 rowid : rowids) {
                statement.reset();
                statement.bind(1, rowid);
                if (statement.step())
                    made.push_back({traits_.make(statement), traits_.keyAt(statement), traits_.rowidAt(statement)});
            }
        }
        // What was at each rowid marked leaves, and so does an older row of a key that comes again.
        std::vector<qint64> leaving;
        for (const qint64 rowid : rowids)
            if (kept_.contains(rowid))
                leaving.push_back(rowid);
        for (const Made& row : made)
            if (const auto older = rowidOf_.constFind(row.key); older != rowidOf_.cend() && *older != row.rowid)
                leaving.push_back(*older);
        std::sort(leaving.begin(), leaving.end());
        leaving.erase(std::unique(leaving.begin(), leaving.end()), leaving.end());

        Read read = patchedWith(leaving, made);
        for (const qint64 rowid : leaving) {
            const Kept gone = kept_.take(rowid);
            if (const auto at = rowidOf_.constFind(gone.key); at != rowidOf_.cend() && *at == rowid)
                rowidOf_.erase(at);
        }
        for (const Made& row : made) {
            kept_.insert(row.rowid, Kept{row.key, traits_.orderOf(row.row)});
            rowidOf_.insert(row.key, row.rowid);
        }
        rows_ = read.rows;
        return read;
    }

    // The rows of the last read less those at the rowids leaving, with the rows made merged in.
    Read patchedWith(const std::vector<qint64>& leaving, std::vector<Made> made) const
    {
        const auto rowBeforeOrder = [this](const Row& row, const Order& order) {
            return traits_.before(traits_.orderOf(row), order);
        };
        Read read;
        read.patched = true;
        std::vector<std::size_t> removed;
        removed.reserve(leaving.size());
        for (const qint64 rowid : leaving)
            removed.push_back(rows_.lowerBound(kept_.value(rowid).order, rowBeforeOrder));
        std::sort(removed.begin(), removed.end());
        for (const std::size_t place : removed)
            read.gone.push_back(rows_[place]);

        std::sort(made.begin(), made.end(), [this](const Made& a, const Made& b) { return rowBefore(a.row, b.row); });
        std::vector<typename ChunkedList<Row>::Insert> inserted;
        inserted.reserve(made.size());
        for (Made& row : made) {
            read.came.push_back(row.row);
            inserted.push_back({rows_.lowerBound(traits_.orderOf(row.row), rowBeforeOrder), std::move(row.row)});
        }
        read.rows = rows_.patched(removed, std::move(inserted));
        return read;
    }

    Traits traits_;
    bool readOnce_ = false;
    ChunkedList<Row> rows_;
    QHash<qint64, Kept> kept_;
    // The rowid of each key.
    QHash<QString, qint64> rowidOf_;
};

} // namespace data
