#include "app/data/column_positions.h"

#include "app/data/app_database.h"
#include "support/full_row.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace data;

namespace {

// The values of the record by column, each key looked up by name: what a reading by keys gives.
std::vector<Value> byKeys(const TableDeclaration& table, const Record& record)
{
    std::vector<Value> fields;
    for (const Column& column : table.columns())
        fields.push_back(record.value(column.key));
    return fields;
}

// The record's entries in another order, without the table's index of its keys.
Record reordered(const Record& record, bool reverse, qsizetype keep, const QString& extraKey = {})
{
    std::vector<Record::Entry> entries(record.begin(), record.end());
    if (reverse)
        std::reverse(entries.begin(), entries.end());
    entries.resize(size_t(std::min(keep, qsizetype(entries.size()))));
    if (!extraKey.isEmpty())
        entries.insert(entries.begin() + qsizetype(entries.size() / 2), {extraKey, Value("not a column")});
    return Record(std::move(entries), nullptr);
}

} // namespace

// Over every table and one filler kept across records whose keys come in changing orders (as a
// job's records do), each record's values land where a reading by keys puts them.
TEST(ColumnPositionsTest, fillsEveryTableAsAReadingByKeysDoes)
{
    for (const TableDeclaration* table : AppDatabase::allTables()) {
        SCOPED_TRACE(table->sqlName().toStdString());
        const Record read = fullRow(*table, QStringLiteral("row-1")).toJson();
        ASSERT_EQ(read.keyIndex(), table->keyPositions().get());
        const qsizetype all = read.size();
        const struct {
            const char* what;
            Record record;
        } cases[] = {
            {"as read from the table", read},
            {"every key, last first, and one that is no column", reordered(read, true, all, "notAColumn")},
            {"the same order again", reordered(read, true, all, "notAColumn")},
            {"the first half of the keys", reordered(read, false, all / 2)},
            {"the last half, last first, and another key that is no column", reordered(read, true, all / 2, "other")},
            {"a record with the read one's index and a key more", [&] {
                 Record more = read;
                 more.set(QStringLiteral("notAColumn"), 7);
                 return more;
             }()},
            {"every key in column order without the index", reordered(read, false, all)},
        };
        ColumnPositions positions(*table);
        for (const auto& c : cases) {
            SCOPED_TRACE(c.what);
            std::vector<Value> fields(size_t(table->columnCount()));
            positions.fill(fields, c.record);
            EXPECT_EQ(fields, byKeys(*table, c.record));
        }
    }
}
