/*
 * Measures how fast a grid of counting tiles fills and follows a write, beside plain reads of the
 * same columns. The child fills an encrypted database, stores a layout in its settings, then runs
 * four measurements in turn over that one database. Database work goes to the worker while the
 * calling thread keeps its event loop running, because the grid gets its counts through live
 * queries. The layout must be stored before the first grid is made, and a wait that times out
 * makes the child return 1 without printing figures.
 */
#include "bench/child_figures.h"
#include "bench/event_wait.h"
#include "bench/home_grid_bench.h"

#include "app/data/app_database.h"
#include "app/data/db_open.h"
#include "app/data/settings_repository.h"
#include "app/data/table_writes.h"
#include "app/data/transaction.h"
#include "app/models/tile_rows.h"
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
#include <cstdlib>
#include <cstdio>
#include <functional>
#include <memory>
#include <vector>

namespace {

const QStringList types{"Pistol", "Rifle", "Shotgun", "Revolver"};
const QStringList calibers{"9mm", ".223 Rem", "12 ga", ".357 Mag", ".22 LR"};

// Runs work on the database worker and returns once it has finished, processing events meanwhile
// instead of blocking. A shown grid can therefore receive query results while a save is still
// being waited for.
template <class F>
void runOn(data::AppDatabase& db, F work)
{
    bool finished = false;
    QFuture<void> future = db.run([work](data::Connection& connection) { work(connection); });
    auto* watcher = new QFutureWatcher<void>;
    // Connected before setFuture, so that the finish of a future that is already done is not
    // missed. The watcher has no parent and deletes itself here.
    QObject::connect(watcher, &QFutureWatcherBase::finished, [&finished, watcher] {
        finished = true;
        watcher->deleteLater();
    });
    watcher->setFuture(future);
    bench::runEventsUntil([&] { return finished; }, 60'000);
}

// Type and calibre repeat with periods of 4 and 5, so a pair comes back every 20 items. Item 5 is
// a Rifle in 9mm, and so are items 25 and 45.
data::Record firearm(int i)
{
    return {{"make", QStringLiteral("Make %1").arg(i % 40)}, {"model", QStringLiteral("Model %1").arg(i)},
            {"firearmType", types[i % types.size()]}, {"caliber", calibers[i % calibers.size()]}};
}

// The items: nine in ten firearms, one in ten ammunition lots, written in one transaction.
void fillGrid(data::AppDatabase& db, int items)
{
    data::AppDatabase* database = &db;
    runOn(db, [database, items](data::Connection& connection) {
        data::Transaction transaction(connection);
        const data::SyncRepository firearms = models::firearmKind().repo(*database);
        const data::SyncRepository lots = models::ammoKind().repo(*database);
        for (int i = 0; i < items; ++i) {
            // Items 9, 19, 29 and so on become ammunition. Their index is always 4 modulo 5, so
            // each lot is .22 LR, with quantities running 9, 19 up to 499 and then starting over.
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
        // addTile returns a new layout, so the result is assigned back before the next id is asked
        // for; each id then comes from a layout that already holds the earlier tiles.
        section.id = layout.newId();
        section.kindId = QStringLiteral("firearm");
        section.width = 2;
        // The six tiles take the type and calibre of items 0 to 5, from Pistol in 9mm to Rifle in
        // 9mm. None of these pairs falls on an ammunition index, so each matches one firearm in
        // every 20 items.
        section.type = types[i % types.size()];
        section.caliber = calibers[i % calibers.size()];
        layout = layout.addTile(section);
    }
    return layout;
}

// A count of zero passes, since only a missing count means a tile has not answered. A grid without
// sections gives false, so a wait does not end before the layout has arrived.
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
    // Tiles that have no count yet add zero. One firearm can match several tiles and so raise the
    // sum by more than one.
    for (const models::HomeSection& section : grid.layout().sections)
        sum += grid.countOf(section.id).value_or(0);
    return sum;
}

// The number of runs handed to the alternating measurement for each of the four ways.
constexpr int kGridRuns = 7;

// Saves one more firearm on the worker and waits until it is written.
void saveFirearm(data::AppDatabase& db, int i)
{
    data::AppDatabase* database = &db;
    runOn(db, [database, i](data::Connection& connection) { models::firearmKind().repo(*database).saveOn(connection, firearm(i)); });
}

// Steps through the active rows of the table reading the columns under keys.
void bareTileRead(data::Connection& connection, const data::TableDeclaration& table, const QStringList& keys)
{
    // Only the columns the tiles need are selected, so the figure is the cost of reading the same
    // data without the grid. A row whose archived value is null counts as active through coalesce.
    const data::SelectedColumns columns(table, keys);
    data::Statement select = connection.prepare(
        QStringLiteral("SELECT %1 FROM %2 WHERE \"deleted\" = 0 AND coalesce(\"archived\", 0) = 0")
            .arg(columns.sqlList(), data::quoteIdentifier(table.sqlName())));
    qint64 seen = 0;
    while (select.step())
        for (int i = 0; i < columns.size(); ++i)
            seen += select.text(i).size();
    // Sizes cannot add up to less than zero, so this prints nothing; it makes the sum a value the
    // program uses, so the column reads feed a visible result.
    if (seen < 0)
        std::puts("(nothing read)");
}

} // namespace

int homeGridChild(int argc, char** argv)
{
    const int items = argc > 2 ? std::atoi(argv[2]) : 10'000;
    // Qt picks its platform plugin when the application object is built, so the variable has to be
    // set before that. Offscreen lets the widgets show and paint without a display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    // Declared before the database, so the folder is removed only after this function's hold on
    // the database is released.
    QTemporaryDir folder;
    const data::SharedDatabase shared = std::make_shared<data::AppDatabase>(data::openEncryptedExecutor(
        folder.filePath(QStringLiteral("collection.db")), security::DatabaseKeyManager::generateHexKey()));
    data::AppDatabase& db = *shared;
    fillGrid(db, items);
    data::AppDatabase* database = &db;
    const models::HomeLayout layout = benchLayout();
    bool saved = false;
    // The lambda is a coroutine and its closure object is gone after this statement, so it
    // captures nothing. What it needs after co_await comes in as parameters, which live in the
    // coroutine's frame.
    auto writing = [](data::AppDatabase* d, QString text, bool* done) -> QCoro::Task<> {
        co_await data::SettingsRepository(*d).write(models::kHomeLayoutKey, text);
        *done = true;
    }(database, layout.encode(), &saved);
    bench::runEventsUntil([&] { return saved; }, 60'000);

    bool failed = false;
    // Shared by both save measurements, so the collection grows with every run and the later runs
    // read slightly more rows.
    int saves = 0;
    int queriesPerWrite = 0;
    // The bare live lists of the same rows, one per kind the layout shows, until each has answered.
    // The database's own read of the columns the tiles count, for every kind, each row stepped
    // through, on the database worker.
    auto bareFirst = [&] {
        return bench::millisecondsOf([&] {
            runOn(db, [database](data::Connection& connection) {
                for (const models::TableItemKind* kind : models::allKinds())
                    bareTileRead(connection, kind->table(*database), models::tileRowKeys(*kind));
            });
        });
    };
    // A new grid until every tile shows its count, painted.
    auto gridFirst = [&] {
        // Building, loading, counting and painting all fall inside the time, and so does
        // destroying the grid at the end of the inner block.
        return bench::millisecondsOf([&] {
            ui::HomeGrid grid(shared);
            grid.resize(1000, 2000);
            grid.show();
            failed |= !bench::runEventsUntil([&] { return allCounted(grid); }, 60'000);
            (void)grid.grab();
        });
    };
    // One firearm save, then the database's own read of the firearm tiles' columns.
    auto bareSave = [&] {
        return bench::millisecondsOf([&] {
            saveFirearm(db, ++saves);
            runOn(db, [database](data::Connection& connection) {
                bareTileRead(connection, database->firearms(), models::tileRowKeys(models::firearmKind()));
            });
        });
    };
    // One firearm save until every tile of a shown grid shows its new count, painted; the live
    // queries that answered on the way are counted.
    auto gridSave = [&] {
        // The grid is built and fully counted before the clock starts, so only the reaction to the
        // write is timed.
        ui::HomeGrid grid(shared);
        grid.resize(1000, 2000);
        grid.show();
        failed |= !bench::runEventsUntil([&] { return allCounted(grid); }, 60'000);
        int queries = 0;
        // Connected after the first counts are in, so the answers that filled the grid are not
        // counted, only those that arrive from here on.
        for (auto* query : grid.findChildren<data::LiveQueryBase*>())
            QObject::connect(query, &data::LiveQueryBase::updated, [&queries] { ++queries; });
        // Taken before the save because saveFirearm processes events itself, and the new counts
        // may already arrive while it waits. The wait below ends once the sum is higher than this.
        const qint64 before = countSum(grid);
        const double taken = bench::millisecondsOf([&] {
            saveFirearm(db, ++saves);
            failed |= !bench::runEventsUntil([&] { return countSum(grid) > before; }, 60'000);
            (void)grid.grab();
        });
        // Each run overwrites the number, so the one printed comes from the last run.
        queriesPerWrite = queries;
        return taken;
    };
    // The figures come back in the order of this list: 0 and 1 are the first paint and its bare
    // read, 2 and 3 the save and its bare counterpart.
    const std::vector<bench::Spread> figures = bench::alternating(kGridRuns, {gridFirst, bareFirst, gridSave, bareSave});
    if (failed)
        return 1;
    std::printf("Home grid of %d tiles over %d items (goals <= 150 ms each at 50,000)\n", int(layout.sections.size()),
                items);
    std::printf("  first paint with every count %s (the database's read of the tiles' columns %s)\n",
                qPrintable(bench::describe(figures[0])), qPrintable(bench::describe(figures[1])));
    std::printf("  one item save until every tile shows its count %s (the save and the database's read of the firearm "
                "tiles' columns %s); %d queries run for that write\n",
                qPrintable(bench::describe(figures[2])), qPrintable(bench::describe(figures[3])), queriesPerWrite);
    return 0;
}

void homeGridBench(const char* program, const std::vector<int>& itemCounts)
{
    bench::printChildPerCount(program, homeGridChildArgument, itemCounts, "Home grid");
}
