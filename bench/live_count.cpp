#include "bench/live_count.h"

#include "app/data/app_database.h"
#include "app/data/db_open.h"
#include "app/data/repository.h"
#include "app/data/transaction.h"
#include "app/models/item_kind.h"
#include "app/security/database_key_manager.h"

#include <QElapsedTimer>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>

namespace {

constexpr int runs = 5;

struct ReRunTimes {
    double list = 1e9;
    double count = 1e9;
};

// Best of several runs, each timed on the database thread itself.
ReRunTimes measure(int items)
{
    QTemporaryDir dir;
    data::AppDatabase database(data::openEncryptedExecutor(dir.filePath(QStringLiteral("collection.db")),
                                                           security::DatabaseKeyManager::generateHexKey()));
    const data::SyncRepository firearms = models::firearmKind().repo(database);
    QFuture<ReRunTimes> measuring = database.run([firearms, items](data::Connection& connection) {
        data::inTransaction(connection, [&] {
            for (int i = 0; i < items; ++i)
                firearms.saveOn(connection, data::Record{{"make", QStringLiteral("Maker %1").arg(i % 40)},
                                                         {"model", QStringLiteral("Model %1").arg(i % 300)},
                                                         {"serialNumber", QStringLiteral("SN%1").arg(i, 8, 10, QChar(u'0'))},
                                                         {"notes", QStringLiteral("Bought at the autumn show.")},
                                                         {"archived", i % 10 == 0}});
        });
        ReRunTimes best;
        QElapsedTimer timer;
        for (int run = 0; run < runs; ++run) {
            timer.start();
            const qsizetype listed = firearms.getAllOn(connection).size();
            best.list = std::min(best.list, double(timer.nsecsElapsed()) / 1e6);
            timer.start();
            const int counted = firearms.activeCountOn(connection);
            best.count = std::min(best.count, double(timer.nsecsElapsed()) / 1e6);
            if (listed < counted)
                std::puts("(the count exceeds the list)");
        }
        return best;
    });
    measuring.waitForFinished();
    return measuring.result();
}

} // namespace

void liveCountTimes()
{
    std::printf("Live item count, one re-run on the database thread (best of %d)\n", runs);
    for (const int items : {2'000, 10'000}) {
        const ReRunTimes times = measure(items);
        std::printf("  %6d firearms: every record read %8.2f ms, count(*) %6.2f ms\n", items, times.list, times.count);
    }
}
