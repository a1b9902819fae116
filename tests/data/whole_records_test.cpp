#include "app/data/app_database.h"
#include "app/data/record_keys.h"
#include "app/data/repository.h"
#include "app/data/table_writes.h"
#include "app/data/transaction.h"
#include "support/full_row.h"
#include "support/test_app_database.h"

#include <gtest/gtest.h>

#include <functional>
#include <typeinfo>

using namespace data;

namespace {

using Records = std::vector<Record>;

// The reading the record maps were made by before: every row as a row object, then its map.
Records rowsThenMaps(Connection& connection, const TableDeclaration& table, const QString& clause = {},
                     const QList<Value>& values = {})
{
    Records records;
    for (const Row& row : selectRows(connection, table, clause, values))
        records.push_back(row.toJson());
    return records;
}

// The full row with every optional field empty.
Row requiredOnly(const TableDeclaration& table, const QString& id)
{
    std::vector<Value> fields = fullRow(table, id).fields();
    for (size_t i = 0; i < fields.size(); ++i)
        if (table.columns()[i].nullable)
            fields[i] = Value();
    return Row(table, std::move(fields));
}

// Stores the SQL literal in every column of the kind of the row, its primary key aside, as a file
// written by hand or by another program may hold it.
void setColumns(Connection& connection, const TableDeclaration& table, const QString& id, ColumnKind kind,
                const QString& literal)
{
    QStringList sets;
    for (const Column& column : table.columns())
        if (column.kind == kind && column.sqlName != table.primaryKey())
            sets << quoteIdentifier(column.sqlName) + QStringLiteral(" = ") + literal;
    if (sets.isEmpty())
        return;
    Statement update = connection.prepare(QStringLiteral("UPDATE %1 SET %2 WHERE %3 = ?")
                                              .arg(quoteIdentifier(table.sqlName()), sets.join(QStringLiteral(", ")),
                                                   quoteIdentifier(table.primaryKey())));
    bindValues(update, {id});
    update.run();
}

// Rows of the table as the program writes them, each then given odd stored values of one kind:
// numbers, reals, blobs and texts where another kind belongs, as SQLite keeps them.
const struct OddRow {
    const char* id;
    ColumnKind kind;
    const char* literal; // none: the row as written
    bool requiredOnly = false;
} oddRows[] = {
    {"full", ColumnKind::Text, nullptr},
    {"required-only", ColumnKind::Text, nullptr, true},
    {"booleans-false", ColumnKind::Boolean, "0"},
    {"texts-empty", ColumnKind::Text, "''"},
    {"texts-from-numbers", ColumnKind::Text, "42"},
    {"texts-from-reals", ColumnKind::Text, "2.5"},
    {"texts-as-blobs", ColumnKind::Text, "X'48C3BC0A27'"},
    {"numbers-with-fractions", ColumnKind::Integer, "2.75"},
    {"numbers-below-zero", ColumnKind::Integer, "-3.5"},
    {"numbers-as-padded-text", ColumnKind::Integer, "' 17 '"},
    {"numbers-as-blobs", ColumnKind::Integer, "CAST('23' AS BLOB)"},
    {"numbers-past-a-double", ColumnKind::Integer, "9007199254740993"},
    {"dates-without-time", ColumnKind::DateTime, "'2024-03-05'"},
    {"dates-without-zone", ColumnKind::DateTime, "'2024-03-05 14:07:09'"},
    {"dates-with-offset", ColumnKind::DateTime, "'2024-03-05T14:07:09.5+05:30'"},
    {"dates-in-utc", ColumnKind::DateTime, "'2024-10-27 01:30:00.123456Z'"},
    {"dates-as-blobs", ColumnKind::DateTime, "CAST('2024-03-05T14:07:09Z' AS BLOB)"},
    {"required-only-dates-without-zone", ColumnKind::DateTime, "'2023-12-31 23:59:59.999'", true},
};

// The failure a reading ends in, by its kind and sentence; "none" when it ends well.
std::string failureOf(const std::function<void()>& reading)
{
    try {
        reading();
    } catch (const std::exception& error) {
        return typeid(error).name() + std::string(": ") + error.what();
    }
    return "none";
}

// Both sides' records, and their failures.
struct Compared {
    std::string what;
    Records read;
    Records expected;
};

void expectSame(const Compared& compared)
{
    SCOPED_TRACE(compared.what);
    ASSERT_EQ(compared.read.size(), compared.expected.size());
    for (size_t i = 0; i < compared.read.size(); ++i) {
        const Record& read = compared.read[i];
        const Record& expected = compared.expected[i];
        SCOPED_TRACE(expected.value(QStringLiteral("id")).toString().toStdString());
        EXPECT_EQ(read.keys(), expected.keys());
        EXPECT_EQ(read.keyIndex(), expected.keyIndex());
        for (const auto& [key, value] : expected)
            EXPECT_EQ(read.value(key), value) << key.toStdString() << " is " << rowValueText(value).toStdString()
                                              << ", read " << rowValueText(read.value(key)).toStdString();
    }
}

class WholeRecordsTest : public ::testing::Test {
protected:
    template <class F>
    auto run(F f)
    {
        return await(db->run(std::move(f)));
    }

    TestAppDatabase file;
    std::unique_ptr<AppDatabase> db = file.open();
};

} // namespace

// Over every table and rows laid out as the program lays them (whole, with only the required
// fields, with odd stored values of each kind), reading straight into maps gives what reading rows
// and converting each gave: the same records in the same order, each with its keys in column
// order under the table's index of them and values of the same kinds; the repository's reads
// give them too, and a value that cannot be read fails both ways alike.
TEST_F(WholeRecordsTest, readEveryTableAsRowsConvertedToMapsDo)
{
    for (const TableDeclaration* table : AppDatabase::allTables()) {
        SCOPED_TRACE(table->sqlName().toStdString());
        const bool synced = table->columnByKey(keys::deleted) && table->columnByKey(QStringLiteral("updatedAt"));
        const std::vector<Compared> compared = run([this, table, synced](Connection& connection) {
            Transaction writing(connection);
            for (const OddRow& odd : oddRows) {
                const QString id = QString::fromLatin1(odd.id);
                insertRow(connection, odd.requiredOnly ? requiredOnly(*table, id) : fullRow(*table, id));
                if (odd.literal)
                    setColumns(connection, *table, id, odd.kind, QString::fromLatin1(odd.literal));
            }
            writing.commit();
            const QString byKey = QStringLiteral("WHERE %1 = ?").arg(quoteIdentifier(table->primaryKey()));
            std::vector<Compared> out{
                {"every row", selectWholeRecords(connection, *table), rowsThenMaps(connection, *table)},
                {"newest first",
                 selectWholeRecords(connection, *table, QStringLiteral("ORDER BY rowid DESC")),
                 rowsThenMaps(connection, *table, QStringLiteral("ORDER BY rowid DESC"))},
                {"one by its key", selectWholeRecords(connection, *table, byKey, {"dates-with-offset"}),
                 rowsThenMaps(connection, *table, byKey, {"dates-with-offset"})},
                {"a key none has", selectWholeRecords(connection, *table, byKey, {"none"}),
                 rowsThenMaps(connection, *table, byKey, {"none"})},
            };
            if (synced) {
                const SyncRepository repository(*db, *table,
                                                [table](const Record& json) { return Row::fromJson(*table, json); });
                const auto one = [&](const QString& id) {
                    const std::optional<Record> record = repository.getOneOn(connection, id);
                    return record ? Records{*record} : Records{};
                };
                out.push_back({"the repository's rows not deleted", repository.getAllOn(connection),
                               rowsThenMaps(connection, *table, QStringLiteral("WHERE \"deleted\" = 0"))});
                out.push_back({"the repository's every row", repository.getAllIncludingDeletedOn(connection),
                               rowsThenMaps(connection, *table)});
                out.push_back({"the repository's one row", one(QStringLiteral("numbers-with-fractions")),
                               rowsThenMaps(connection, *table, byKey, {"numbers-with-fractions"})});
                out.push_back({"the repository's live order", selectWholeRecords(connection, *table, liveRowsClause()),
                               rowsThenMaps(connection, *table, liveRowsClause())});
            }
            return out;
        });
        for (const Compared& each : compared)
            expectSame(each);
        if (synced) {
            // Both sides saw rows not deleted and deleted ones.
            EXPECT_FALSE(compared[4].expected.empty());
            EXPECT_LT(compared[4].expected.size(), compared[5].expected.size());
        }

        // A stored value that cannot be read fails the one way as the other.
        const std::pair<ColumnKind, const char*> unreadable[] = {{ColumnKind::DateTime, "'not a date'"},
                                                                 {ColumnKind::DateTime, "X'00FF'"},
                                                                 {ColumnKind::Integer, "'twelve'"},
                                                                 {ColumnKind::Integer, "CAST('twelve' AS BLOB)"}};
        for (const auto& stored : unreadable) {
            const ColumnKind kind = stored.first;
            const char* const literal = stored.second;
            const auto failures = run([table, kind, literal](Connection& connection) {
                const QString id = QStringLiteral("unreadable");
                insertRow(connection, fullRow(*table, id));
                setColumns(connection, *table, id, kind, QString::fromLatin1(literal));
                std::pair failed{failureOf([&] { selectWholeRecords(connection, *table); }),
                                 failureOf([&] { rowsThenMaps(connection, *table); })};
                Statement remove = connection.prepare(QStringLiteral("DELETE FROM %1 WHERE %2 = ?")
                                                          .arg(quoteIdentifier(table->sqlName()),
                                                               quoteIdentifier(table->primaryKey())));
                bindValues(remove, {id});
                remove.run();
                return failed;
            });
            EXPECT_EQ(failures.first, failures.second) << literal;
            const bool hasKind = std::any_of(table->columns().begin(), table->columns().end(),
                                             [kind](const Column& column) { return column.kind == kind; });
            EXPECT_EQ(failures.first == "none", !hasKind) << literal << " gives " << failures.first;
        }
    }
}
