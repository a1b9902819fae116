#include "app/services/backup/backup_merge_plan.h"

#include "app/services/backup/backup_exception.h"
#include "support/backup_collection.h"

#include <gtest/gtest.h>

using namespace services;

namespace {

// The collection compared with a backup a slice of its rows at a time: the plan must be the one
// the whole tables give, however the slices fall.
class BackupMergeSlicesTest : public ::testing::Test {
protected:
    BackupCollection collection;

    // Full firearm rows under the ids, stored in this order.
    void addFirearms(const QStringList& ids)
    {
        std::vector<data::Row> rows;
        for (const QString& id : ids)
            rows.push_back(fullRow(collection.db.firearms(), id));
        runOn(collection.db, [rows](data::Connection& connection) {
            for (const data::Row& row : rows)
                data::insertRow(connection, row);
        });
    }

    BackupMergePlan sliced(const TableMap& backup, int sliceRows)
    {
        return runOn(collection.db, [backup, sliceRows](data::Connection& connection) {
            return planBackupMergeOn(connection, backup, sliceRows);
        });
    }

    static QStringList keysOf(const std::vector<BackupSideRecord>& records, const QString& table)
    {
        QStringList keys;
        for (const BackupSideRecord& record : records) {
            if (record.label.startsWith(backupTableLabel(table)))
                keys.append(mergeText(record.row.value(mergeKeyColumn(table))));
        }
        return keys;
    }

    static void setColumn(TableRows& rows, const QString& id, const QString& column, SqlValue value)
    {
        const std::size_t key = std::size_t(rows.columns.indexOf(QStringLiteral("id")));
        for (std::vector<SqlValue>& row : rows.rows) {
            if (std::get<QString>(row[key]) == id)
                row[std::size_t(rows.columns.indexOf(column))] = value;
        }
    }
};

} // namespace

TEST_F(BackupMergeSlicesTest, givesThePlanOfTheWholeTablesWhereverTheSlicesFall)
{
    // Stored out of key order, so that every list gathers keys from several slices.
    addFirearms({"f-07", "f-08", "f-06", "f-02", "f-09", "f-05", "f-01", "f-03", "f-04"});
    TableMap backup = collection.tables();
    TableRows& firearms = backup["firearms"];
    const std::size_t key = std::size_t(firearms.columns.indexOf(QStringLiteral("id")));
    // f-08 and f-01 only here; f-00 and f-10 only in the backup; f-06 differs.
    std::erase_if(firearms.rows, [key](const std::vector<SqlValue>& row) {
        return std::get<QString>(row[key]) == QLatin1String("f-08") || std::get<QString>(row[key]) == QLatin1String("f-01");
    });
    for (const QString& id : {QStringLiteral("f-10"), QStringLiteral("f-00")}) {
        firearms.rows.push_back(firearms.rows.front());
        firearms.rows.back()[key] = id;
    }
    setColumn(firearms, "f-06", "make", QStringLiteral("Changed in the backup"));
    // Every full row is stored deleted: f-03 is brought back in the backup.
    setColumn(firearms, "f-03", "deleted", qint64(0));

    const BackupMergePlan whole = planBackupMerge(backup, collection.tables());
    EXPECT_EQ(keysOf(whole.onlyHere, "firearms"), QStringList({"f-01", "f-08"}));
    EXPECT_EQ(keysOf(whole.onlyInBackup, "firearms"), QStringList({"f-00", "f-10"}));
    ASSERT_EQ(whole.conflicts.size(), 2u);
    EXPECT_EQ(whole.conflicts[0].id, "f-03");
    EXPECT_EQ(whole.conflicts[0].difference, MergeDifference::deletedHere);
    EXPECT_EQ(whole.conflicts[1].id, "f-06");
    EXPECT_EQ(whole.conflicts[1].difference, MergeDifference::details);
    for (const int sliceRows : {1, 2, 3, 4, 1000}) {
        const BackupMergePlan plan = sliced(backup, sliceRows);
        EXPECT_TRUE(plan == whole) << "slices of " << sliceRows;
        EXPECT_EQ(plan.sameCount, whole.sameCount) << "slices of " << sliceRows;
    }
}

TEST_F(BackupMergeSlicesTest, refusesKeysRepeatedInDifferentSlicesAndChecksTheCollectionFirst)
{
    addFirearms({"a-1", "b-1", "c-1", " a-1"});
    // The backup holds the key once: the refusal can only come from the collection's side.
    TableMap backup = collection.tables();
    TableRows& once = backup["firearms"];
    const std::size_t key = std::size_t(once.columns.indexOf(QStringLiteral("id")));
    std::erase_if(once.rows, [key](const std::vector<SqlValue>& row) { return std::get<QString>(row[key]) == " a-1"; });
    // A backup refused on its own (a plain number as an id) waits for the collection's refusal.
    TableMap badBackup = backup;
    TableRows& firearms = badBackup["firearms"];
    firearms.rows.push_back(firearms.rows.front());
    firearms.rows.back()[std::size_t(firearms.columns.indexOf(QStringLiteral("id")))] = QStringLiteral("42");
    const QString repeated = "The backup has two firearms records with the same id, so it was not merged.";
    const TableMap* const backups[] = {&backup, &badBackup};
    for (const int sliceRows : {1, 2, 1000}) {
        for (const TableMap* tables : backups) {
            try {
                sliced(*tables, sliceRows);
                ADD_FAILURE() << "planned with slices of " << sliceRows;
            } catch (const BackupException& error) {
                EXPECT_EQ(error.sentence(), repeated) << "slices of " << sliceRows;
            }
        }
    }
}
