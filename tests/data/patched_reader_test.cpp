#include "app/data/patched_reader.h"

#include "support/encrypted_database.h"
#include "support/wait_for.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <stdexcept>

// A reader that keeps its last read and patches it by the rows a write marked gives, after every
// kind of write, the rows a read of everything gives; it makes again only the rows marked, and
// the rows no write touched stay the very rows of the read before, in chunks shared with it.
namespace {

using namespace data;

struct Thing {
    QString id;
    QString name;
};
using ThingPtr = std::shared_ptr<const Thing>;

// The things not put away, in the order of their names, then their ids. A thing named
// "unreadable" cannot be read.
struct ThingTraits {
    using Row = ThingPtr;
    using Order = ThingPtr;

    std::shared_ptr<int> made = std::make_shared<int>(0);

    QString table() const { return QStringLiteral("things"); }
    QString everyRowSql() const { return QStringLiteral("SELECT id, name, rowid FROM things WHERE away = 0"); }
    QString oneRowSql() const { return everyRowSql() + QStringLiteral(" AND rowid = ?"); }
    QString keyAt(const Statement& statement) const { return statement.text(0); }
    qint64 rowidAt(const Statement& statement) const { return statement.int64(2); }
    ThingPtr make(const Statement& statement) const
    {
        if (statement.text(1) == QStringLiteral("unreadable"))
            throw std::runtime_error("an unreadable thing");
        ++*made;
        return std::make_shared<const Thing>(Thing{statement.text(0), statement.text(1)});
    }
    const ThingPtr& orderOf(const ThingPtr& row) const { return row; }
    bool before(const ThingPtr& a, const ThingPtr& b) const
    {
        return a->name != b->name ? a->name < b->name : a->id < b->id;
    }
    std::optional<ThingPtr> unchanged(const ThingPtr& kept, const Statement& statement) const
    {
        if (kept->name == statement.text(1))
            return kept;
        return std::nullopt;
    }
};

using Reader = PatchedReader<ThingTraits>;
using Read = Reader::Read;

QStringList described(const ChunkedList<ThingPtr>& rows)
{
    QStringList lines;
    for (const ThingPtr& row : rows)
        lines << row->id + QLatin1Char('=') + row->name;
    return lines;
}

QStringList idsOf(const std::vector<ThingPtr>& rows)
{
    QStringList ids;
    for (const ThingPtr& row : rows)
        ids << row->id;
    return ids;
}

constexpr int kThings = 2000;

class PatchedReaderTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        await(db.worker->run([](Connection& c) {
            c.exec(QStringLiteral("CREATE TABLE things (id TEXT UNIQUE, name TEXT, away INTEGER DEFAULT 0)"));
            for (int i = 0; i < kThings; ++i)
                c.prepare(QStringLiteral("INSERT INTO things (id, name) VALUES (?, ?)"))
                    .bind(1, QStringLiteral("t%1").arg(i))
                    .bind(2, QStringLiteral("name %1").arg((i * 7919) % kThings, 4, 10, QLatin1Char('0')))
                    .run();
            c.takeMarks();
        }));
    }

    // Runs the SQL on the worker and gives the marks it left.
    TableMarks write(const QString& sql)
    {
        return await(db.worker->run([sql](Connection& c) {
            c.exec(sql);
            return c.takeMarks();
        }));
    }

    Read read(const TableMarks& marks)
    {
        return await(db.worker->run([this, marks](Connection& c) { return reader.read(c, marks); }));
    }

    // The rows of a read of everything, by a reader of its own.
    QStringList wholeRead()
    {
        return await(db.worker->run([](Connection& c) {
            Reader fresh{ThingTraits()};
            return described(fresh.read(c, TableMarks()).rows);
        }));
    }

    EncryptedDatabase db;
    Reader reader{ThingTraits()};
};

TEST_F(PatchedReaderTest, eachKindOfWriteIsPatchedInAsAWholeReadGivesIt)
{
    const Read first = read(TableMarks());
    EXPECT_TRUE(first.first);
    EXPECT_FALSE(first.patched);
    EXPECT_EQ(first.rows.size(), std::size_t(kThings));
    EXPECT_EQ(described(first.rows), wholeRead());
    ASSERT_EQ(*reader.traits().made, kThings);

    const QSet<QString> table{QStringLiteral("things")};
    const struct {
        const char* name;
        QString sql;
        bool wholeTable; // the write's marks count the whole table
        int made;        // the rows made again
        bool patched;    // what changed is told, and the rows are patched
        QStringList gone;
        QStringList came;
    } cases[] = {
        {"nothing marked", {}, false, 0, true, {}, {}},
        {"one row changed", "UPDATE things SET name = 'aaa' WHERE id = 't5'", false, 1, true, {"t5"}, {"t5"}},
        {"a row gone", "DELETE FROM things WHERE id = 't6'", false, 0, true, {"t6"}, {}},
        {"a row put away", "UPDATE things SET away = 1 WHERE id = 't7'", false, 0, true, {"t7"}, {}},
        {"a row put back", "UPDATE things SET away = 0 WHERE id = 't7'", false, 1, true, {}, {"t7"}},
        {"a row added", "INSERT INTO things (id, name) VALUES ('new', 'zzz')", false, 1, true, {}, {"new"}},
        {"an id written again at another rowid, the row it replaced not marked",
         "INSERT OR REPLACE INTO things (id, name) VALUES ('t8', 'moved')", false, 1, true, {"t8"}, {"t8"}},
        {"more rows marked than a patch takes: every row read, the unchanged ones kept",
         "UPDATE things SET name = name || ' x' WHERE rowid BETWEEN 1001 AND 1300", false, 300, false, {}, {}},
        {"the whole table marked, one row changed: every row read, the change patched in",
         "UPDATE things SET name = 'bbb' WHERE id = 't9'", true, 1, true, {"t9"}, {"t9"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const ChunkedList<ThingPtr> before = reader.rows();
        TableMarks marks = c.sql.isEmpty() ? TableMarks() : write(c.sql);
        if (c.wholeTable)
            marks = TableMarks::whole(table);
        *reader.traits().made = 0;
        const Read now = read(marks);
        EXPECT_FALSE(now.first);
        EXPECT_EQ(described(now.rows), wholeRead());
        EXPECT_EQ(*reader.traits().made, c.made);
        EXPECT_EQ(now.patched, c.patched);
        EXPECT_EQ(idsOf(now.gone), c.gone);
        EXPECT_EQ(idsOf(now.came), c.came);

        // The rows not made again are the rows before; where the read patched, in the very
        // chunks of the read before, but for the chunks the changes reach.
        std::map<QString, std::size_t> placeBefore;
        for (std::size_t place = 0; place < before.size(); ++place)
            placeBefore[before[place]->id] = place;
        std::size_t sameRow = 0;
        std::size_t sameChunk = 0;
        for (std::size_t place = 0; place < now.rows.size(); ++place) {
            const auto was = placeBefore.find(now.rows[place]->id);
            if (was == placeBefore.end())
                continue;
            sameRow += now.rows[place] == before[was->second] ? 1 : 0;
            sameChunk += &now.rows[place] == &before[was->second] ? 1 : 0;
        }
        EXPECT_EQ(sameRow + std::size_t(c.made), now.rows.size());
        if (c.patched) {
            EXPECT_GE(sameChunk + 4 * ChunkedList<ThingPtr>::chunkSize, now.rows.size());
        }
    }
}

// A read that fails leaves the rows of the read before as they were; the next read, given the
// marks again, reads what both writes changed.
TEST_F(PatchedReaderTest, aReadThatFailsLeavesTheRowsBeforeAndTheNextReadTakesItsMarks)
{
    read(TableMarks());
    const QStringList before = described(reader.rows());
    TableMarks marks = write(QStringLiteral("UPDATE things SET name = 'unreadable' WHERE id = 't3'"));
    marks.add(write(QStringLiteral("UPDATE things SET name = 'ccc' WHERE id = 't4'")));
    EXPECT_THROW(read(marks), std::runtime_error);
    EXPECT_EQ(described(reader.rows()), before);

    marks.add(write(QStringLiteral("UPDATE things SET name = 'readable' WHERE id = 't3'")));
    *reader.traits().made = 0;
    const Read now = read(marks);
    EXPECT_EQ(described(now.rows), wholeRead());
    EXPECT_EQ(*reader.traits().made, 2);
    EXPECT_EQ(idsOf(now.came), (QStringList{"t4", "t3"}));
}

} // namespace
