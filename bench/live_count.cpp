/*
 * Compares the cost of counting, reading tile rows and saving between two collections filled with
 * the same firearms, of which one has an additional partial index. Each collection owns its
 * folder, its encrypted database and its repository, and sends its work through run(), which
 * blocks until the database has finished it. The clock runs inside the submitted work, so the
 * handover between threads is left out of the figures. The six measures take turns within a round,
 * and the saves make both collections grow by the same amount from round to round.
 */
#include "bench/live_count.h"

#include "app/data/app_database.h"
#include "app/data/db_open.h"
#include "app/data/repository.h"
#include "app/data/transaction.h"
#include "app/models/item_kind.h"
#include "app/models/tile_rows.h"
#include "app/security/database_key_manager.h"
#include "bench/repeated.h"

#include <QTemporaryDir>

#include <cstdio>
#include <memory>
#include <vector>

namespace {

constexpr int kCountRuns = 9;
// One run times this many saves together and reports their mean.
constexpr int savesPerRun = 100;

// The content depends on i alone, so both collections get identical rows. Firearm 42 has serial
// number SN00000042; one in ten is archived, so 10,000 firearms leave 9,000 active.
data::Record firearm(int i)
{
    return data::Record{{"make", QStringLiteral("Maker %1").arg(i % 40)},
                        {"model", QStringLiteral("Model %1").arg(i % 300)},
                        {"caliber", QStringLiteral("Caliber %1").arg(i % 7)},
                        {"firearmType", QStringLiteral("Rifle")},
                        {"serialNumber", QStringLiteral("SN%1").arg(i, 8, 10, QChar(u'0'))},
                        {"notes", QStringLiteral("Bought at the autumn show.")},
                        {"archived", i % 10 == 0}};
}

// One collection of firearms as the program makes it, or with the partial index of the active
// firearms that earlier builds added, for comparison.
struct CountedCollection {
    // The order of these members matters: the database file lies in dir and the repository is made
    // from the database, so they are built in this order and destroyed in reverse.
    QTemporaryDir dir;
    data::AppDatabase database;
    data::SyncRepository firearms;

    // Blocks the caller until the work is done, which is why the callers' lambdas may capture
    // locals by reference. The work must return a value, since the future's result is handed back.
    template <class F>
    auto run(F work)
    {
        auto future = database.run(std::move(work));
        future.waitForFinished();
        return future.result();
    }

    CountedCollection(int items, bool earlierIndex)
        : database(data::openEncryptedExecutor(dir.filePath(QStringLiteral("collection.db")),
                                               security::DatabaseKeyManager::generateHexKey())),
          firearms(models::firearmKind().repo(database))
    {
        run([this, items, earlierIndex](data::Connection& connection) {
            // Made before the rows are written, so the index is maintained during the fill as it
            // is during the timed saves. A null "archived" counts as 0 and so belongs to the
            // index.
            if (earlierIndex)
                connection.exec(QStringLiteral("CREATE INDEX firearms_active ON firearms (firearm_type, caliber, deleted, "
                                               "archived) WHERE \"deleted\" = 0 AND coalesce(\"archived\", 0) = 0"));
            // One transaction around the whole fill spares a commit per firearm.
            data::inTransaction(connection, [&] {
                for (int i = 0; i < items; ++i)
                    firearms.saveOn(connection, firearm(i));
            });
            // Only there because run() needs a result to return.
            return 0;
        });
    }

    double countMs()
    {
        return run([this](data::Connection& connection) {
            return bench::millisecondsOf([&] { firearms.activeCountOn(connection); });
        });
    }

    double tileRowsMs()
    {
        // Worked out before the work is submitted, so the time covers the query alone.
        const QStringList keys = models::tileRowKeys(models::firearmKind());
        return run([this, keys](data::Connection& connection) {
            return bench::millisecondsOf([&] { models::tileRowsOn(connection, firearms.table(), keys); });
        });
    }

    // Milliseconds per save of one more firearm, each committed on its own as the program saves.
    double saveMs(int& next)
    {
        // The caller's counter moves on so that no number is saved twice: starting from 10,000,
        // the first run saves 10,000 to 10,099 and the next begins at 10,100.
        const int first = next;
        next += savesPerRun;
        return run([this, first](data::Connection& connection) {
            // The total is divided by the number of saves: 50 ms for 100 saves gives 0.5 ms.
            return bench::millisecondsOf([&] {
                for (int i = first; i < first + savesPerRun; ++i)
                    firearms.saveOn(connection, firearm(i));
            }) / savesPerRun;
        });
    }
};

} // namespace

void liveCountTimes(const std::vector<int>& itemCounts)
{
    std::printf("Live item counts and tile rows of the firearms, one re-run on the database thread, as the "
                "collection is now and with the active-item index of earlier builds\n");
    for (const int items : itemCounts) {
        CountedCollection now(items, false);
        CountedCollection earlier(items, true);
        // Separate counters give both collections the same sequence of new firearms.
        int nextNow = items;
        int nextEarlier = items;
        // The order here fixes the indices used below: even ones are the collection as it is now,
        // odd ones the one with the index. The saves come last in a round, so the first round
        // reads exactly the given number of firearms and the ninth reads 800 more.
        const auto times = bench::alternating(kCountRuns, {[&] { return now.countMs(); }, [&] { return earlier.countMs(); },
                                                     [&] { return now.tileRowsMs(); }, [&] { return earlier.tileRowsMs(); },
                                                     [&] { return now.saveMs(nextNow); },
                                                     [&] { return earlier.saveMs(nextEarlier); }});
        // The ratio is now over earlier, so a figure below 1 means the collection without the
        // index is faster.
        std::printf("  %6d firearms: count %s now, %s with the earlier index (%s)\n", items,
                    qPrintable(bench::describe(times[0], "ms", 2)), qPrintable(bench::describe(times[1], "ms", 2)),
                    qPrintable(bench::describeRatio(times[0], times[1])));
        std::printf("                   tile rows %s now, %s with the earlier index (%s)\n",
                    qPrintable(bench::describe(times[2], "ms", 2)), qPrintable(bench::describe(times[3], "ms", 2)),
                    qPrintable(bench::describeRatio(times[2], times[3])));
        std::printf("                   one save %s now, %s with the earlier index (%s)\n",
                    qPrintable(bench::describe(times[4], "ms", 3)), qPrintable(bench::describe(times[5], "ms", 3)),
                    qPrintable(bench::describeRatio(times[4], times[5])));
    }
}
