#include "bench/home_grid_bench.h"

#include "app/data/app_database.h"
#include "app/data/db_open.h"
#include "app/data/settings_repository.h"
#include "app/data/transaction.h"
#include "app/models/home_layout.h"
#include "app/models/item_kind.h"
#include "app/security/database_key_manager.h"
#include "app/ui/screens/home/home_grid.h"

#include <QApplication>
#include <QCoroFuture>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>

#include <cstdio>
#include <functional>
#include <memory>
#include <vector>

namespace {

constexpr int kItems = 10'000;

const QStringList types{"Pistol", "Rifle", "Shotgun", "Revolver"};
const QStringList calibers{"9mm", ".223 Rem", "12 ga", ".357 Mag", ".22 LR"};

// Runs the event loop until done() holds; false after a minute.
bool runUntil(const std::function<bool()>& done)
{
    QElapsedTimer limit;
    limit.start();
    while (!done()) {
        if (limit.elapsed() > 60'000)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    return true;
}

template <class F>
void runOn(data::AppDatabase& db, F work)
{
    bool finished = false;
    QFuture<void> future = db.run([work](data::Connection& connection) { work(connection); });
    auto* watcher = new QFutureWatcher<void>;
    QObject::connect(watcher, &QFutureWatcherBase::finished, [&finished, watcher] {
        finished = true;
        watcher->deleteLater();
    });
    watcher->setFuture(future);
    runUntil([&] { return finished; });
}

data::Record firearm(int i)
{
    return {{"make", QStringLiteral("Make %1").arg(i % 40)}, {"model", QStringLiteral("Model %1").arg(i)},
            {"firearmType", types[i % types.size()]}, {"caliber", calibers[i % calibers.size()]}};
}

// 10,000 items: nine in ten firearms, one in ten ammunition lots, written in one transaction.
void fill(data::AppDatabase& db)
{
    data::AppDatabase* database = &db;
    runOn(db, [database](data::Connection& connection) {
        data::Transaction transaction(connection);
        const data::SyncRepository firearms = models::firearmKind().repo(*database);
        const data::SyncRepository lots = models::ammoKind().repo(*database);
        for (int i = 0; i < kItems; ++i) {
            if (i % 10 == 9)
                lots.saveOn(connection, {{"caliber", calibers[i % calibers.size()]}, {"brand", QStringLiteral("Acme")},
                                         {"quantity", qint64(i % 500)}});
            else
                firearms.saveOn(connection, firearm(i));
        }
        transaction.commit();
    });
}

// The standard layout and six half-row firearm tiles with types and calibres.
models::HomeLayout benchLayout()
{
    models::HomeLayout layout = models::HomeLayout::standard();
    for (int i = 0; i < 6; ++i) {
        models::HomeSection section;
        section.id = layout.newId();
        section.kindId = QStringLiteral("firearm");
        section.width = 2;
        section.type = types[i % types.size()];
        section.caliber = calibers[i % calibers.size()];
        layout = layout.addTile(section);
    }
    return layout;
}

double millis(const QElapsedTimer& timer)
{
    return double(timer.nsecsElapsed()) / 1e6;
}

bool allCounted(const ui::HomeGrid& grid)
{
    for (const models::HomeSection& section : grid.layout().sections)
        if (!grid.countOf(section.id))
            return false;
    return !grid.layout().sections.empty();
}

// Sum of the counts of every tile.
qint64 countSum(const ui::HomeGrid& grid)
{
    qint64 sum = 0;
    for (const models::HomeSection& section : grid.layout().sections)
        sum += grid.countOf(section.id).value_or(0);
    return sum;
}

} // namespace

int homeGridChild(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    QTemporaryDir folder;
    data::AppDatabase db(data::openEncryptedExecutor(folder.filePath(QStringLiteral("collection.db")),
                                                     security::DatabaseKeyManager::generateHexKey()));
    fill(db);
    data::AppDatabase* database = &db;
    const QString layoutText = benchLayout().encode();
    bool saved = false;
    auto writing = [](data::AppDatabase* d, QString text, bool* done) -> QCoro::Task<> {
        co_await data::SettingsRepository(*d).write(models::kHomeLayoutKey, text);
        *done = true;
    }(database, layoutText, &saved);
    runUntil([&] { return saved; });

    // The bare live lists of the same rows: one per kind the layout shows.
    QElapsedTimer bare;
    bare.start();
    std::vector<std::unique_ptr<data::LiveQuery<data::RecordList>>> lists;
    for (const models::TableItemKind* kind : models::allKinds())
        lists.push_back(kind->repo(db).watchAll());
    runUntil([&] {
        for (const auto& list : lists)
            if (!list->value())
                return false;
        return true;
    });
    const double bareFirst = millis(bare);
    // The bare lists of a firearm save: the one list of that kind runs again.
    int bareRuns = 0;
    for (const auto& list : lists)
        QObject::connect(list.get(), &data::LiveQueryBase::updated, [&bareRuns] { ++bareRuns; });
    QElapsedTimer bareUpdate;
    bareUpdate.start();
    runOn(db, [database](data::Connection& connection) { models::firearmKind().repo(*database).saveOn(connection, firearm(1)); });
    runUntil([&] { return bareRuns >= 1; });
    const double bareSave = millis(bareUpdate);
    lists.clear();

    QElapsedTimer first;
    first.start();
    ui::HomeGrid grid(&db);
    grid.resize(1000, 2000);
    grid.show();
    if (!runUntil([&] { return allCounted(grid); }))
        return 1;
    (void)grid.grab();
    const double firstPaint = millis(first);

    // One save until every tile shows the new count; the queries run on the way.
    int queries = 0;
    for (auto* query : grid.findChildren<data::LiveQueryBase*>())
        QObject::connect(query, &data::LiveQueryBase::updated, [&queries] { ++queries; });
    const qint64 before = countSum(grid);
    QElapsedTimer update;
    update.start();
    runOn(db, [database](data::Connection& connection) { models::firearmKind().repo(*database).saveOn(connection, firearm(0)); });
    if (!runUntil([&] { return countSum(grid) > before; }))
        return 1;
    (void)grid.grab();
    const double oneSave = millis(update);
    std::printf("%.1f %.1f %.1f %.1f %d %d\n", firstPaint, bareFirst, oneSave, bareSave, queries,
                int(grid.layout().sections.size()));
    return 0;
}

void homeGridBench(const char* program)
{
    QProcess child;
    child.start(QString::fromLocal8Bit(program), {QString::fromLatin1(homeGridChildArgument)});
    if (!child.waitForFinished(600000) || child.exitCode() != 0) {
        std::printf("Home grid: the measuring child failed: %s\n", child.readAllStandardError().constData());
        return;
    }
    const QStringList figures = QString::fromLatin1(child.readAllStandardOutput()).split(u' ', Qt::SkipEmptyParts);
    if (figures.size() < 6) {
        std::printf("Home grid: the measuring child printed no figures\n");
        return;
    }
    std::printf("Home grid of %d tiles over %d items (goals <= 150 ms each)\n", figures[5].toInt(), kItems);
    std::printf("  first paint with every count %.1f ms (bare live lists of the same rows %.1f ms)\n",
                figures[0].toDouble(), figures[1].toDouble());
    std::printf("  one item save until every tile shows its count %.1f ms (bare list %.1f ms); %d queries run for "
                "that write\n",
                figures[2].toDouble(), figures[3].toDouble(), figures[4].toInt());
}
