/*
 * Checks how RowWriter stores rows: what each conflict rule does when the key is already stored,
 * whether a writer can go on after a refused row, and whether it copes with rows that fill
 * different columns. Each test writes inside run, which passes a function taking the Connection to
 * the database and waits for its result, then reads the table back in a separate run and compares.
 * GoogleTest builds the fixture anew for each test.
 */
#include "app/data/database_error.h"
#include "app/data/row_writer.h"
#include "app/data/table_writes.h"
#include "app/data/tables/firearms.h"
#include "app/data/tables/round_logs.h"
#include "app/util/errors.h"
#include "support/test_app_database.h"

#include <gtest/gtest.h>

using namespace data;

namespace {

struct RowWriting : ::testing::Test {
    TestAppDatabase file;
    // Members are built in declaration order and destroyed in reverse, so file has to stay above
    // db: db is opened from it and is gone before it.
    std::unique_ptr<AppDatabase> db = file.open();

    template <class F>
    auto run(F f)
    {
        return await(db->run(std::move(f)));
    }

    std::vector<Row> firearms()
    {
        return run([](Connection& c) { return selectRows(c, firearmsTable(), QStringLiteral("ORDER BY id")); });
    }
};

Firearm firearm(const QString& id, const QString& model, const std::optional<QString>& notes)
{
    return Firearm::fromJson({{"id", id},           {"createdAt", 1709287200000LL}, {"updatedAt", 1709287200000LL},
                              {"deleted", false},   {"archived", false},          {"curioRelic", false},
                              {"antique", false},   {"originalBox", false},       {"originalPapers", false},
                              {"refinished", false}, {"nonOriginalParts", false}, {"make", "Colt"},
                              {"model", model},     {"notes", notes}});
}

TEST_F(RowWriting, eachConflictRuleMeetsAStoredKeyItsOwnWay)
{
    const auto written = run([](Connection& c) {
        RowWriter writer(c);
        std::vector<bool> written;
        // The key f1 is new, so fail stores it. The skip that follows meets the stored f1, returns
        // false and leaves the row as it was, while f2 is new and gets written: true, false, true,
        // and two rows.
        written.push_back(writer.write(firearm("f1", "Python", "first"), OnConflict::fail));
        written.push_back(writer.write(firearm("f1", "Anaconda", "second"), OnConflict::skip));
        written.push_back(writer.write(firearm("f2", "Cobra", "new"), OnConflict::skip));
        return written;
    });
    EXPECT_EQ(written, (std::vector<bool>{true, false, true}));
    std::vector<Row> rows = firearms();
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].text("model"), QStringLiteral("Python"));
    EXPECT_EQ(rows[0].optionalText("notes"), QStringLiteral("first"));

    // An update replaces every column, an empty field too.
    run([](Connection& c) { RowWriter(c).write(firearm("f1", "Anaconda", std::nullopt), OnConflict::update); });
    rows = firearms();
    EXPECT_EQ(rows[0].text("model"), QStringLiteral("Anaconda"));
    EXPECT_EQ(rows[0].optionalText("notes"), std::nullopt);
}

TEST_F(RowWriting, aFailedWriteLeavesTheWriterReadyForTheNextRow)
{
    const bool refused = run([](Connection& c) {
        RowWriter writer(c);
        writer.write(firearm("f1", "Python", "first"), OnConflict::fail);
        bool failed = false;
        try {
            // The exception is caught inside the function, not around run, so the same writer
            // lives on and has to take f2 next.
            writer.write(firearm("f1", "Python", "again"), OnConflict::fail);
        } catch (const DatabaseError&) {
            failed = true;
        }
        writer.write(firearm("f2", "Cobra", "after"), OnConflict::fail);
        return failed;
    });
    EXPECT_TRUE(refused);
    const std::vector<Row> rows = firearms();
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].optionalText("notes"), QStringLiteral("first"));
    EXPECT_EQ(rows[1].optionalText("notes"), QStringLiteral("after"));
}

TEST_F(RowWriting, columnMapsOfDifferentShapesWriteTheirOwnColumns)
{
    run([](Connection& c) {
        RowWriter writer(c);
        for (const char* id : {"r1", "r2"}) {
            InsertRecord log = RoundLogsCompanion::insert(id, DateTimeValue::utc(0), DateTimeValue::utc(0), "firearm",
                                                          "f1", DateTimeValue::utc(0), 10);
            // One writer meets two column sets in turn: r1 has no notes entry, r2 has one. Reusing
            // the first row's insert for the second would lose the notes.
            if (QByteArray(id) == "r2")
                log.set("notes", "second shape");
            writer.write(log, OnConflict::fail);
        }
    });
    const auto rows = run([](Connection& c) { return selectRows(c, roundLogsTable(), QStringLiteral("ORDER BY id")); });
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(RoundLog(rows[0]).notes(), std::nullopt);
    EXPECT_EQ(RoundLog(rows[1]).notes(), QStringLiteral("second shape"));
    EXPECT_EQ(RoundLog(rows[1]).rounds(), 10);
}

TEST_F(RowWriting, aColumnTheTableLacks_isRefusedBeforeAnythingIsWritten)
{
    EXPECT_THROW(run([](Connection& c) {
                     RowWriter(c).write(roundLogsTable(), Record{{"id", "r1"}, {"no_such_column", 1}}, OnConflict::fail);
                 }),
                 ArgumentError);
    // The id column exists, so the refusal comes from no_such_column, and the empty table shows
    // that no partial row stayed behind.
    EXPECT_TRUE(run([](Connection& c) { return selectRows(c, roundLogsTable()); }).empty());
}

} // namespace
