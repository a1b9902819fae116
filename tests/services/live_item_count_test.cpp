/*
 * Holds the count from watchActiveCount against a fresh count from activeCountOn after a series of
 * writes. The writes go through the repository, through ItemActions and through plain SQL, one at
 * a time, overlapping and in bulk. The steps form one sequence on the same table: later ones use
 * the ids, snapshots and deleted rows that earlier ones left, so their order matters.
 */
#include "app/data/repository.h"
#include "app/models/item_kind.h"
#include "app/services/item_actions.h"
#include "support/collection_fixture.h"
#include "support/many_records.h"

#include <gtest/gtest.h>

#include <QTest>

#include <functional>

// The live count of a kind's active items follows every kind of write: after each it is what the
// database counts.
namespace {

using data::Record;

// The make repeats every 13 items and the type alternates, while the model differs for each
// number.
Record firearm(int i, const QString& prefix)
{
    return Record{{"make", prefix + QStringLiteral(" %1").arg(i % 13)},
                  {"model", QStringLiteral("M%1").arg(i)},
                  {"firearmType", i % 2 == 0 ? "Rifle" : "Pistol"}};
}

} // namespace

TEST(LiveItemCountTest, theCountAfterEveryKindOfWriteIsWhatTheDatabaseCounts)
{
    CollectionFixture fixture;
    const models::TableItemKind& kind = models::firearmKind();
    const QString table = kind.table(fixture.db).sqlName();
    const data::SyncRepository repo = kind.repo(fixture.db);
    // No photo or document repository is needed, since no step finalizes a delete or purges
    // attachments.
    services::ItemActions actions(fixture.db, nullptr, nullptr);
    QStringList ids = saveEach(fixture.db, kind, 400, [](int i) { return firearm(i, QStringLiteral("First")); });
    const auto live = repo.watchActiveCount();
    // Waits for the first full count, so the first step starts from a settled value.
    waitUntil(*live, [](int count) { return count == 400; });

    // Runs SQL past the repository, with %1 replaced by the table's name. With `markWhole` the
    // table is also reported as updated as a whole, on the same connection and after the
    // statement.
    const auto exec = [&](const QString& sql, bool markWhole = false) {
        runOn(fixture.db, [sql = sql.arg(table), markWhole, table](data::Connection& connection) {
            connection.exec(sql);
            if (markWhole)
                connection.markUpdated(table);
        });
    };
    // Both snapshots are declared outside the steps because one step fills them and the next
    // undoes with them.
    services::UndoSnapshot archived;
    services::UndoSnapshot deleted;
    const struct {
        const char* name;
        std::function<void()> write;
    } steps[] = {
        {"new items", [&] { ids << await(repo.save(firearm(1000, "New"))) << await(repo.save(firearm(1001, "New"))); }},
        {"a type changed", [&] { await(actions.setType(kind, ids.mid(0, 3), QStringLiteral("Shotgun"))); }},
        {"archived", [&] { archived = await(actions.archive(kind, ids.mid(3, 4), QStringLiteral("Sold"))); }},
        {"the archive undone", [&] { await(actions.undo(archived)); }},
        {"archived, then taken out of the archive",
         [&] {
             await(actions.archive(kind, ids.mid(7, 2), std::nullopt));
             await(actions.restore(kind, ids.mid(7, 1)));
         }},
        {"deleted", [&] { deleted = await(actions.softDeleteMany(kind, ids.mid(10, 5))); }},
        {"the delete undone", [&] { await(actions.undoDelete(deleted)); }},
        {"one deleted", [&] { await(repo.softDelete(ids[20])); }},
        {"a row removed for good", [&] { exec(QStringLiteral("DELETE FROM %1 WHERE rowid = 30")); }},
        {"a deleted row removed for good", [&] { exec(QStringLiteral("DELETE FROM %1 WHERE rowid = 21")); }},
        {"a burst of writes, none awaited before the last",
         [&] {
             // The tasks are collected first and awaited afterwards, so the saves and the delete
             // can overlap. All of them are awaited before the step ends; otherwise the expected
             // count could be taken too early.
             std::vector<QCoro::Task<QString>> saving;
             for (int i = 0; i < 4; ++i)
                 saving.push_back(repo.save(firearm(2000 + i, "Burst")));
             QCoro::Task<> deleting = repo.softDelete(ids[40]);
             for (QCoro::Task<QString>& task : saving)
                 ids << await(std::move(task));
             await(std::move(deleting));
         }},
        {"many rows written in one transaction, as an import writes them",
         [&] { ids << saveEach(fixture.db, kind, 150, [](int i) { return firearm(i, QStringLiteral("Imported")); }); }},
        {"many rows rewritten, deleted and archived, as a merge writes them",
         [&] {
             // Marks every fifth row deleted, then every seventh archived; row 35 gets both and
             // must be left out of the count just once. The last step clears the flag on every
             // tenth row, so row 20 comes back while row 15 stays deleted.
             exec(QStringLiteral("UPDATE %1 SET \"deleted\" = 1 WHERE rowid % 5 = 0"));
             exec(QStringLiteral("UPDATE %1 SET \"archived\" = 1 WHERE rowid % 7 = 0"));
         }},
        {"a table rewritten and marked whole, as a restore marks it",
         [&] { exec(QStringLiteral("UPDATE %1 SET \"deleted\" = 0 WHERE rowid % 10 = 0"), true); }},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.name);
        step.write();
        const int expected = runOn(fixture.db, [repo](data::Connection& connection) { return repo.activeCountOn(connection); });
        // The live count catches up on its own time, so it gets up to five seconds to match. It
        // must also have stopped running, so that a match in passing does not count. A miss is
        // reported without ending the loop, and the remaining steps still run.
        if (!QTest::qWaitFor([&] { return !live->running() && *live->value() == expected; }, 5000))
            ADD_FAILURE() << "the live count stayed " << *live->value() << ", the database counts " << expected;
    }
}
