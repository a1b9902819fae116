#include "bench/home_grid_bench.h"

#include "app/data/app_database.h"
#include "app/data/db_open.h"
#include "app/data/settings_repository.h"
#include "app/data/transaction.h"
#include "app/models/home_layout.h"
#include "app/models/item_kind.h"
#include "app/security/database_key_manager.h"
#include "app/ui/screens/home/home_grid.h"
#include "bench/repeated.h"

#include <QApplication>
#include <QCoroFuture>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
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

constexpr int kRuns = 7;

// Saves one more firearm on the worker and waits until it is written.
void saveFirearm(data::AppDatabase& db, int i)
{
    data::AppDatabase* database = &db;
    runOn(db, [database, i](data::Connection& connection) { models::firearmKind().repo(*database).saveOn(connection, firearm(i)); });
}

bool allListed(const std::vector<std::unique_ptr<data::LiveQuery<data::RecordList>>>& lists)
{
    return std::all_of(lists.begin(), lists.end(), [](const auto& list) { return list->value().has_value(); });
}

} // namespace

int homeGridChild(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    QTemporaryDir folder;
    const data::SharedDatabase shared = std::make_shared<data::AppDatabase>(data::openEncryptedExecutor(
        folder.filePath(QStringLiteral("collection.db")), security::DatabaseKeyManager::generateHexKey()));
    data::AppDatabase& db = *shared;
    fill(db);
    data::AppDatabase* database = &db;
    const models::HomeLayout layout = benchLayout();
    bool saved = false;
    auto writing = [](data::AppDatabase* d, QString text, bool* done) -> QCoro::Task<> {
        co_await data::SettingsRepository(*d).write(models::kHomeLayoutKey, text);
        *done = true;
    }(database, layout.encode(), &saved);
    runUntil([&] { return saved; });

    bool failed = false;
    int saves = 0;
    int queriesPerWrite = 0;
    // The bare live lists of the same rows, one per kind the layout shows, until each has answered.
    auto bareFirst = [&] {
        std::vector<std::unique_ptr<data::LiveQuery<data::RecordList>>> lists;
        return bench::millisecondsOf([&] {
            for (const models::TableItemKind* kind : models::allKinds())
                lists.push_back(kind->repo(db).watchAll());
            failed |= !runUntil([&] { return allListed(lists); });
        });
    };
    // A new grid until every tile shows its count, painted.
    auto gridFirst = [&] {
        return bench::millisecondsOf([&] {
            ui::HomeGrid grid(shared);
            grid.resize(1000, 2000);
            grid.show();
            failed |= !runUntil([&] { return allCounted(grid); });
            (void)grid.grab();
        });
    };
    // One firearm save until the bare firearm list has answered again.
    auto bareSave = [&] {
        std::unique_ptr<data::LiveQuery<data::RecordList>> list = models::firearmKind().repo(db).watchAll();
        failed |= !runUntil([&] { return list->value().has_value(); });
        int answers = 0;
        QObject::connect(list.get(), &data::LiveQueryBase::updated, [&answers] { ++answers; });
        return bench::millisecondsOf([&] {
            saveFirearm(db, ++saves);
            failed |= !runUntil([&] { return answers >= 1; });
        });
    };
    // One firearm save until every tile of a shown grid shows its new count, painted; the live
    // queries that answered on the way are counted.
    auto gridSave = [&] {
        ui::HomeGrid grid(shared);
        grid.resize(1000, 2000);
        grid.show();
        failed |= !runUntil([&] { return allCounted(grid); });
        int queries = 0;
        for (auto* query : grid.findChildren<data::LiveQueryBase*>())
            QObject::connect(query, &data::LiveQueryBase::updated, [&queries] { ++queries; });
        const qint64 before = countSum(grid);
        const double taken = bench::millisecondsOf([&] {
            saveFirearm(db, ++saves);
            failed |= !runUntil([&] { return countSum(grid) > before; });
            (void)grid.grab();
        });
        queriesPerWrite = queries;
        return taken;
    };
    const std::vector<bench::Spread> figures = bench::alternating(kRuns, {gridFirst, bareFirst, gridSave, bareSave});
    if (failed)
        return 1;
    std::printf("Home grid of %d tiles over %d items (goals <= 150 ms each)\n", int(layout.sections.size()), kItems);
    std::printf("  first paint with every count %s (bare live lists of the same rows %s)\n",
                qPrintable(bench::describe(figures[0])), qPrintable(bench::describe(figures[1])));
    std::printf("  one item save until every tile shows its count %s (bare list %s); %d queries run for that write\n",
                qPrintable(bench::describe(figures[2])), qPrintable(bench::describe(figures[3])), queriesPerWrite);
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
    std::printf("%s", child.readAllStandardOutput().constData());
}
