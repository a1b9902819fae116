#include "bench/live_count.h"

#include "app/data/app_database.h"
#include "app/data/db_open.h"
#include "app/data/repository.h"
#include "app/data/transaction.h"
#include "app/models/item_kind.h"
#include "app/security/database_key_manager.h"
#include "bench/repeated.h"

#include <QTemporaryDir>

#include <cstdio>
#include <vector>

namespace {

constexpr int runs = 9;

// Reading every record against counting, in alternating runs, each timed on the database thread.
std::vector<bench::Spread> measure(int items)
{
    QTemporaryDir dir;
    data::AppDatabase database(data::openEncryptedExecutor(dir.filePath(QStringLiteral("collection.db")),
                                                           security::DatabaseKeyManager::generateHexKey()));
    const data::SyncRepository firearms = models::firearmKind().repo(database);
    QFuture<std::vector<bench::Spread>> measuring = database.run([firearms, items](data::Connection& connection) {
        data::inTransaction(connection, [&] {
            for (int i = 0; i < items; ++i)
                firearms.saveOn(connection, data::Record{{"make", QStringLiteral("Maker %1").arg(i % 40)},
                                                         {"model", QStringLiteral("Model %1").arg(i % 300)},
                                                         {"serialNumber", QStringLiteral("SN%1").arg(i, 8, 10, QChar(u'0'))},
                                                         {"notes", QStringLiteral("Bought at the autumn show.")},
                                                         {"archived", i % 10 == 0}});
        });
        qsizetype listed = 0;
        int counted = 0;
        const auto times = bench::alternating(runs, {[&] {
            return bench::millisecondsOf([&] { listed = firearms.getAllOn(connection).size(); });
        }, [&] {
            return bench::millisecondsOf([&] { counted = firearms.activeCountOn(connection); });
        }});
        if (listed < counted)
            std::puts("(the count exceeds the list)");
        return times;
    });
    measuring.waitForFinished();
    return measuring.result();
}

} // namespace

void liveCountTimes()
{
    std::printf("Live item count, one re-run on the database thread\n");
    for (const int items : {2'000, 10'000}) {
        const auto times = measure(items);
        std::printf("  %6d firearms: every record read %s, count(*) %s\n", items,
                    qPrintable(bench::describe(times[0], "ms", 2)), qPrintable(bench::describe(times[1], "ms", 2)));
    }
}
