/*
 * Measures the UI thread's longest gap while the CSV import page writes 5,000 rows and closes, at
 * three collection sizes. One state and one navigator serve all sizes: the collection is topped up
 * to each size, then import runs alternate with idle waits as long as the latest import. Imported
 * rows are taken out after each run, because a second import into a collection that still held
 * them would not be the same job. A further run per size presses Cancel partway. An exception
 * thrown by a step ends the whole measurement with a printed line.
 */
#include "bench/responsiveness_import.h"

#include "app/app_state.h"
#include "app/diagnostics.h"
#include "app/data/row_writer.h"
#include "app/data/transaction.h"
#include "app/models/item_kind.h"
#include "app/ui/screens/csv/csv_import_screen.h"
#include "app/ui/shell/navigator.h"
#include "bench/repeated.h"
#include "bench/task_result.h"
#include "tests/support/memory_key_value_store.h"
#include "tests/support/ui_gap_watch.h"

#include <QCoroFuture>
#include <QCoroTask>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QPointer>
#include <QPushButton>
#include <QTimer>

#include <cstdio>
#include <memory>
#include <optional>
#include <stdexcept>

namespace {

constexpr int kImportedRows = 5'000;
// Ties importedRows() to removeImported(), which finds its rows by this prefix. The serials from
// fillTo() begin with "SN-", so the clean-up leaves them alone.
const QString kImportedSerial = QStringLiteral("IMPORTED-");

// Runs the event loop until done says so.
template <class Done>
void runUntil(Done done)
{
    // The condition is tested between short nested loops of about 5 ms, so the wait does not spin
    // while events are still delivered. There is no time limit: a condition that never comes true
    // keeps this running.
    while (!done()) {
        QEventLoop loop;
        QTimer::singleShot(5, &loop, &QEventLoop::quit);
        loop.exec();
    }
}

using bench::finished;

QCoro::Task<int> initialised(AppState& state)
{
    co_await state.init();
    co_return 0;
}

// Adds firearms until the collection holds count of them.
void fillTo(data::AppDatabase& db, int count)
{
    const data::SyncRepository repository = models::firearmKind().repo(db);
    finished(db.run([repository, count](data::Connection& connection) {
        // Only the shortfall is written. Going from 1,000 to 10,000 items adds numbers 1,000 to
        // 9,999; a collection already at or above count gets nothing.
        const int have = repository.activeCountOn(connection);
        // One transaction around all rows means one commit, not one for each of up to 40,000 rows.
        data::Transaction whole(connection);
        data::RowWriter writer(connection);
        for (int i = have; i < count; ++i)
            repository.insertNewWith(writer,
                                     {{"make", QStringLiteral("Make %1").arg(i % 40)},
                                      {"model", QStringLiteral("Model %1").arg(i)},
                                      {"serialNumber", QStringLiteral("SN-%1").arg(i)},
                                      {"caliber", "9mm"}});
        whole.commit();
        return 0;
    }));
}

// Takes the imported rows out again, so that every run imports into the same collection.
void removeImported(data::AppDatabase& db)
{
    finished(db.run([](data::Connection& connection) {
        // The rows leave the table itself. Marking them deleted would not do, since
        // importAndClose() hands the page the deleted records too.
        connection.exec(QStringLiteral("DELETE FROM firearms WHERE serial_number LIKE '") + kImportedSerial
                        + QStringLiteral("%'"));
        connection.markUpdated(QStringLiteral("firearms"));
        return 0;
    }));
}

// The cells follow the order of the headings given to the page in importAndClose(): make, model,
// serial number, caliber. Each serial is different, from IMPORTED-0 to IMPORTED-4999.
services::csv::CsvRows importedRows()
{
    services::csv::CsvRows rows;
    for (int i = 0; i < kImportedRows; ++i)
        rows.append({QStringLiteral("Make %1").arg(i % 40), QStringLiteral("Imported %1").arg(i),
                     kImportedSerial + QString::number(i), QStringLiteral("9mm")});
    return rows;
}

// What one stretch saw: the longest gap, that gap less the waits for a processor, and the
// stretch's length, which sets how long the idle counterpart lasts.
struct ImportRun {
    double longestGapMs = 0;
    double longestOwnMs = 0;
    double seconds = 0;
};

// Opens the import page over the collection, waits for its plan, then presses Import and watches
// the UI thread until the page is gone. With cancelAfterMs, Cancel is pressed then and the run
// ends once the page is no longer busy; answeredMs is how long that took (-1: the page closed
// before).
ImportRun importAndClose(AppState& state, ui::Navigator& navigator, const services::csv::CsvRows& rows,
                   std::optional<int> cancelAfterMs = std::nullopt, double* answeredMs = nullptr)
{
    const models::TableItemKind& kind = models::firearmKind();
    data::RecordList existing = finished(kind.repo(*state.db()).getAllIncludingDeleted());
    // The pointer turns null when the page is destroyed, which is how the waits below learn that
    // it has gone. The existing records are read and the plan is made before the watch starts, so
    // neither is in the figures.
    QPointer<ui::CsvImportScreen> screen =
        new ui::CsvImportScreen(kind, QStringLiteral("bench.csv"), {"Make", "Model", "Serial Number", "Caliber"}, rows,
                                std::move(existing), state.clock());
    navigator.push(screen);
    runUntil([&] { return !screen->isPlanning(); });
    // A plan that leaves rows out would make a shorter job, whose times could not be compared with
    // the other runs.
    if (screen->plan().toWrite() != kImportedRows)
        throw std::runtime_error("the measured import would not write every row");

    QElapsedTimer clock;
    qint64 requestedAt = -1;
    UiGapWatch watch;
    clock.start();
    if (cancelAfterMs)
        QTimer::singleShot(*cancelAfterMs, screen, [&] {
            requestedAt = clock.nsecsElapsed();
            screen->findChild<QPushButton*>(QStringLiteral("import-cancel"))->click();
        });
    runDetached(screen->apply());
    // The null test comes first, so a destroyed page is not asked whether it is busy. Without a
    // cancel, requestedAt stays -1 and only the page's end stops the wait.
    runUntil([&] { return screen.isNull() || (requestedAt >= 0 && !screen->isBusy()); });
    const qint64 end = clock.nsecsElapsed();
    if (answeredMs)
        *answeredMs = screen.isNull() || requestedAt < 0 ? -1 : double(end - requestedAt) / 1e6;
    // The page is still there only after a cancel, and then has to be closed by hand. The time in
    // end was taken before this, while the watch goes on until the page is destroyed.
    if (screen)
        navigator.pop();
    runUntil([&] { return screen.isNull(); });
    return ImportRun{watch.longestMs(), watch.longestOwnMs(), double(end) / 1e9};
}

ImportRun idleFor(double seconds)
{
    QEventLoop loop;
    UiGapWatch watch;
    QTimer::singleShot(int(seconds * 1000), &loop, &QEventLoop::quit);
    loop.exec();
    return ImportRun{watch.longestMs(), watch.longestOwnMs(), seconds};
}

// The lines of the measurement; a failed step throws.
void measureImport(int runs)
{
    AppState::Options options;
    options.store = std::make_shared<MemoryKeyValueStore>();
    AppState state(options);
    finished(initialised(state));
    if (!state.db()) {
        std::printf("  import: the collection could not be opened\n");
        return;
    }
    ui::Navigator navigator(new QWidget);
    AppState::provide(&navigator, &state);
    navigator.resize(1280, 720);
    navigator.show();
    const services::csv::CsvRows rows = importedRows();
    // The sizes must rise, as fillTo() can add items but not take them away.
    for (const int items : {1'000, 10'000, 50'000}) {
        fillTo(*state.db(), items);
        std::vector<double> seconds;
        std::vector<double> own[2];
        // The idle run lasts as long as the latest import; one second serves until there has been
        // one.
        double last = 1;
        const std::vector<bench::Spread> gaps = bench::alternating(runs, {[&] {
            const ImportRun run = importAndClose(state, navigator, rows);
            // The run's watch has already ended here, so the removal does not count.
            removeImported(*state.db());
            seconds.push_back(run.seconds);
            own[0].push_back(run.longestOwnMs);
            last = run.seconds;
            return run.longestGapMs;
        }, [&] {
            const ImportRun run = idleFor(last);
            own[1].push_back(run.longestOwnMs);
            return run.longestGapMs;
        }});
        const bench::Spread took = bench::spreadOf(seconds);
        double answeredMs = -1;
        // Seconds times 1,000 for milliseconds, times 0.4 for the share, makes 400: a median of
        // 2.5 s presses Cancel after 1,000 ms.
        importAndClose(state, navigator, rows, int(took.median * 400), &answeredMs);
        removeImported(*state.db());
        const QString cancelled = answeredMs < 0 ? QStringLiteral("ended before the cancel")
                                                 : QStringLiteral("Cancel at 40% answered in %1 ms").arg(answeredMs, 0, 'f', 0);
        const QString name = QStringLiteral("import of %L1 rows closes its page, %L2 items").arg(kImportedRows).arg(items);
        std::printf("  %-45s %s / %s; the job takes %s; %s\n", qPrintable(name),
                    qPrintable(bench::describe(gaps[0], "ms", 0)), qPrintable(bench::describe(gaps[1], "ms", 0)),
                    qPrintable(bench::describe(took, "s", 1)), qPrintable(cancelled));
        std::printf("  %-45s %s / %s\n", "  less the UI thread's waits for a processor",
                    qPrintable(bench::describe(bench::spreadOf(own[0]), "ms", 0)),
                    qPrintable(bench::describe(bench::spreadOf(own[1]), "ms", 0)));
        std::fflush(stdout);
    }
}

} // namespace

void importResponsiveness(int runs)
{
    try {
        measureImport(runs);
    } catch (const std::exception& error) {
        std::printf("  import: the measurement stopped: %s\n", error.what());
    }
}
