/*
 * Gathers which rows of which tables were changed, and answers questions about them. Each table
 * has one entry, in one of three states: named with no rows, a set of rowids, or whole. Marks only
 * widen: once whole, an entry takes no more rowids, and merging keeps the wider state.
 */
#include "app/data/table_marks.h"

#include <algorithm>

namespace data {

TableMarks TableMarks::whole(const QSet<QString>& tables)
{
    TableMarks marks;
    for (const QString& table : tables)
        marks.markTable(table);
    return marks;
}

void TableMarks::markRow(const QString& table, qint64 rowid)
{
    // Creates the entry if there is none, so marking a row also names its table.
    Marked& marked = tables_[table];
    if (marked.whole)
        return;
    marked.rows.insert(rowid);
    // The set counts a rowid once however often it is marked; the 20,001st different one turns the
    // table whole.
    if (marked.rows.size() > maxRowsKept)
        markTable(table);
}

void TableMarks::markTable(const QString& table)
{
    Marked& marked = tables_[table];
    marked.whole = true;
    // A whole table keeps no rowids; a new set also lets go of the old one's memory.
    marked.rows = QSet<qint64>();
}

void TableMarks::touch(const QString& table)
{
    // Inserting without this check would replace the marks already there with an empty entry.
    if (!tables_.contains(table))
        tables_.insert(table, {});
}

void TableMarks::add(const TableMarks& other)
{
    for (auto it = other.tables_.cbegin(); it != other.tables_.cend(); ++it) {
        if (it->whole) {
            markTable(it.key());
            continue;
        }
        // Keeps a table that was named without rows, which the loop below would pass over. The
        // rows go through markRow so the limit holds for the sum: 15,000 and 10,000 different
        // rowids make the table whole.
        touch(it.key());
        for (const qint64 rowid : it->rows)
            markRow(it.key(), rowid);
    }
}

QSet<QString> TableMarks::tables() const
{
    QSet<QString> names;
    names.reserve(tables_.size());
    for (auto it = tables_.cbegin(); it != tables_.cend(); ++it)
        names.insert(it.key());
    return names;
}

bool TableMarks::touches(const QSet<QString>& tables) const
{
    // Being named is enough: a table that was touched without any marked row counts too.
    return std::any_of(tables.cbegin(), tables.cend(), [this](const QString& table) { return tables_.contains(table); });
}

TableMarks TableMarks::of(const QSet<QString>& tables) const
{
    TableMarks kept;
    for (const QString& table : tables)
        if (const auto found = tables_.constFind(table); found != tables_.cend())
            kept.tables_.insert(table, *found);
    return kept;
}

bool TableMarks::isWhole(const QString& table) const
{
    const auto found = tables_.constFind(table);
    return found != tables_.cend() && found->whole;
}

std::vector<qint64> TableMarks::rows(const QString& table) const
{
    // Empty has three meanings here: not named, named without rows, or whole. Ask isWhole first,
    // or a fully changed table looks unchanged; the same goes for rowCount.
    const auto found = tables_.constFind(table);
    if (found == tables_.cend())
        return {};
    std::vector<qint64> rowids(found->rows.cbegin(), found->rows.cend());
    std::sort(rowids.begin(), rowids.end());
    return rowids;
}

qsizetype TableMarks::rowCount(const QString& table) const
{
    const auto found = tables_.constFind(table);
    return found == tables_.cend() ? 0 : found->rows.size();
}

} // namespace data
