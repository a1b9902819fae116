/*
 * Measures how long the UI thread is held up while an item list with thousands of rows carries out
 * bulk actions. The parent starts one child process per requested item count, one after another,
 * and the child prints its own lines to the shared output. The child fills a fresh collection,
 * opens the list screen and takes an idle baseline, then times selection, set type, archive,
 * delete and mark cleaned through the screen's own actions and buttons. The steps depend on their
 * order: an undo or a new insert must bring back the full row count before the next action selects
 * everything again.
 */
#include "bench/bench_collection.h"
#include "bench/responsiveness_bulk.h"

#include "app/app_state.h"
#include "app/diagnostics.h"
#include "app/data/row_writer.h"
#include "app/data/statement.h"
#include "app/data/transaction.h"
#include "app/models/item_kind.h"
#include "app/ui/screens/item_list/item_list_model.h"
#include "app/ui/screens/item_list/item_list_screen.h"
#include "app/ui/shell/navigator.h"
#include "bench/event_wait.h"
#include "bench/list_window.h"
#include "tests/support/ui_gap_watch.h"

#include <QAction>
#include <QApplication>
#include <QCoroFuture>
#include <QCoroTask>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QPointer>
#include <QProcess>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <optional>

namespace {

constexpr qint64 kLimitMs = 600'000;
// The baseline's printed label says "3 s" as fixed text, so change both together.
constexpr int kIdleMs = 3'000;

// Waits by running the event loop instead of blocking, so work that needs the UI thread can go on.
// If the time runs out first, result() blocks until the value is there. T can't be void, which is
// why jobs without a result return 0.
template <class T>
T awaited(QFuture<T> future)
{
    bench::runEventsUntil([&] { return future.isFinished(); }, 600'000);
    return future.result();
}

// Adds count pistols in one transaction.
void insertFirearms(data::AppDatabase& db, int count)
{
    const data::SyncRepository repository = models::firearmKind().repo(db);
    awaited(db.run([repository, count](data::Connection& connection) {
        data::Transaction whole(connection);
        data::RowWriter writer(connection);
        // Makes repeat every 40 rows and locations every 3, while model and serial number differ
        // per row: i = 41 gives Make 1, Model 41, SN-41, Safe 2.
        for (int i = 0; i < count; ++i)
            repository.insertNewWith(writer, {{"make", QStringLiteral("Make %1").arg(i % 40)},
                                              {"model", QStringLiteral("Model %1").arg(i)},
                                              {"serialNumber", QStringLiteral("SN-%1").arg(i)},
                                              {"firearmType", "Pistol"},
                                              {"storageLocation", QStringLiteral("Safe %1").arg(i % 3)}});
        whole.commit();
        return 0;
    }));
}

qint64 liveCleaningLogs(data::AppDatabase& db)
{
    return awaited(db.run([](data::Connection& connection) {
        data::Statement count = connection.prepare(QStringLiteral("SELECT COUNT(*) FROM cleaning_logs WHERE deleted = 0"));
        // COUNT(*) yields exactly one row, even for an empty table, so a single step reaches it.
        count.step();
        return count.int64(0);
    }));
}

// Several widgets may share a name, so the first one visible relative to the screen wins; null
// when none is.
template <class T = QAbstractButton>
T* shownChild(QWidget* screen, const QString& name)
{
    for (T* widget : screen->findChildren<T*>(name))
        if (widget->isVisibleTo(screen))
            return widget;
    return nullptr;
}

class BulkMeasure {
public:
    BulkMeasure(AppState& state, ui::ItemListScreen& screen, int items) : state_(state), screen_(screen), items_(items) {}

    // Watches the UI thread from start() until done holds, and 100 ms beyond for what it draws
    // then; prints the line. False when it did not finish within the limit.
    bool measure(const QString& name, const std::function<void()>& start, const std::function<bool()>& done)
    {
        // The watch exists before start() runs, so work done synchronously inside start() counts
        // as a gap too.
        UiGapWatch watch;
        QElapsedTimer clock;
        clock.start();
        start();
        const bool finished = bench::runEventsUntil(done);
        // Read before the extra 100 ms, so the printed time leaves them out although the gaps
        // include them.
        const double seconds = double(clock.nsecsElapsed()) / 1e9;
        if (finished)
            bench::runEventsUntil([] { return false; }, 100);
        std::printf("  %-40s %7.0f ms, less waits %7.0f ms; %s %.2f s\n", qPrintable(name), watch.longestMs(),
                    watch.longestOwnMs(), finished ? "took" : "NOT DONE after", seconds);
        std::fflush(stdout);
        return finished;
    }

    bool selectAll()
    {
        // The same menu action clears a full selection, so triggering it here would unselect
        // everything.
        if (int(screen_.selection().size()) == items_)
            return true;
        if (screen_.selection().isEmpty())
            screen_.toggle(screen_.model()->rowAt(0)->id);
        // Lets the event loop run after the first row is selected, because triggerMenu does
        // nothing while the action is missing or disabled.
        bench::runEventsUntil([] { return false; }, 50);
        triggerMenu(QStringLiteral("select-all"));
        return bench::runEventsUntil([&] { return int(screen_.selection().size()) == items_; });
    }

    void triggerMenu(const QString& id)
    {
        if (auto* action = screen_.findChild<QAction*>(id); action && action->isEnabled())
            action->trigger();
    }

    // Waits up to 10 s for the button to be shown and enabled. Called from measure's start, that
    // wait is part of the measured time. Without a button nothing is clicked, and the caller
    // notices when its done condition fails.
    void press(const QString& name)
    {
        QAbstractButton* button = nullptr;
        bench::runEventsUntil([&] { return (button = shownChild(&screen_, name)) && button->isEnabled(); }, 10'000);
        if (button)
            button->click();
    }

    // Row count alone is not enough: set type and mark cleaned leave it unchanged, so the screen
    // must also be idle and offer a visible undo.
    bool doneWithUndoBar(int rowsAfter) const
    {
        return !screen_.isBusy() && screen_.undoState() && screen_.model()->rowCount() == rowsAfter &&
               shownChild(&screen_, QStringLiteral("undo"));
    }

    // The undo of the action just measured, until the list shows every item again and nothing
    // more is written.
    bool undo(const QString& name)
    {
        bool done = false;
        return measure(name, [&] {
            // The lambda captures nothing and takes pointers as parameters, because a coroutine
            // keeps its parameters in its frame, while captures would vanish with the temporary
            // lambda at the first suspension.
            runDetached([](ui::BulkActions* bulk, bool* finished) -> QCoro::Task<> {
                QCoro::Task<> undoing = bulk->undoLast();
                co_await std::move(undoing);
                *finished = true;
            }(&screen_.bulk(), &done));
        }, [&] { return done && screen_.model()->rowCount() == items_ && !screen_.isBusy(); });
    }

    AppState& state_;
    ui::ItemListScreen& screen_;
    // The full row count: the selection size that selectAll waits for and the number of rows an
    // undo must restore.
    int items_;
};

} // namespace

int bulkChild(int argc, char** argv)
{
    const int items = argc > 2 ? std::atoi(argv[2]) : 15'000;
    // Must be set before QApplication is constructed, which picks the platform then.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    bench::BenchCollection collection;
    AppState& state = collection.state();
    if (!state.db())
        return 1;
    insertFirearms(*state.db(), items);
    QWidget window;
    ui::Navigator* navigator = bench::showListWindow(window, state);
    QPointer<ui::ItemListScreen> screen = new ui::ItemListScreen(state, models::firearmKind(), bench::everyFirearm());
    navigator->push(screen);
    bench::runEventsUntil([&] { return screen->isLoaded() && screen->model()->rowCount() == items; }, 600'000);
    {
        // The inner scope ends this watch before the actions are measured.
        UiGapWatch idle;
        bench::runEventsUntil([] { return false; }, kIdleMs);
        std::printf("  %-40s %7.0f ms, less waits %7.0f ms\n",
                    qPrintable(QStringLiteral("%L1 firearms: nothing running, 3 s").arg(items)), idle.longestMs(),
                    idle.longestOwnMs());
    }

    // Ends the measurement at once: an action left running would go on for hours. The folder goes
    // first, since nothing is left to clean up after.
    const auto end = [&collection] {
        // _Exit neither flushes stdio nor runs destructors, so both the output and the folder are
        // dealt with by hand. The exit code is 0 even after an unfinished action; its "NOT DONE"
        // line tells of it.
        std::fflush(stdout);
        collection.removeFolder();
        std::_Exit(0);
    };
    BulkMeasure bench(state, *screen, items);
    const auto line = [items](const char* what) { return QStringLiteral("%L1 firearms: %2").arg(items).arg(QLatin1String(what)); };
    // One row is selected beforehand so that this step stays outside the select-all measurement.
    screen->toggle(screen->model()->rowAt(0)->id);
    bench::runEventsUntil([] { return false; }, 50);
    if (!bench.measure(line("select all"), [&] { bench.triggerMenu(QStringLiteral("select-all")); },
                       [&] { return int(screen->selection().size()) == items; }))
        end();
    if (!bench.measure(line("unselect all"), [&] { bench.triggerMenu(QStringLiteral("select-all")); },
                       [&] { return screen->selection().isEmpty(); }))
        end();

    // Set type, archive and delete, each undone.
    struct Confirmed {
        const char* name;
        const char* undoName;
        std::function<void()> open;
        const char* confirm;
        // Rows left in the list once the action is done: archive and delete empty it, set type
        // keeps every row.
        int rowsAfter;
    };
    const Confirmed confirmed[] = {
        {"set type", "undo set type",
         [&] {
             screen->picked().setPending(ui::ListSelection::Pending::setType);
             screen->picked().setPendingType(QStringLiteral("Rifle"));
         },
         "confirm-type", items},
        {"archive", "undo archive", [&] { screen->picked().setPending(ui::ListSelection::Pending::archive); },
         "confirm-archive", 0},
        {"delete", "undo delete", [&] { screen->picked().setPending(ui::ListSelection::Pending::remove); },
         "confirm-delete", 0},
    };
    for (const Confirmed& action : confirmed) {
        if (!bench.selectAll())
            end();
        action.open();
        // Gives the confirmation time to appear, so that opening it is not measured with the
        // action.
        bench::runEventsUntil([] { return false; }, 50);
        if (!bench.measure(line(action.name), [&] { bench.press(QString::fromLatin1(action.confirm)); },
                           [&] { return bench.doneWithUndoBar(action.rowsAfter); }))
            end();
        if (!bench.undo(line(action.undoName)))
            end();
    }

    // A delete whose window is dismissed: the files of every item are looked for and removed.
    if (!bench.selectAll())
        end();
    screen->picked().setPending(ui::ListSelection::Pending::remove);
    bench::runEventsUntil([] { return false; }, 50);
    bench.press(QStringLiteral("confirm-delete"));
    bench::runEventsUntil([&] { return bench.doneWithUndoBar(0); });
    bool finalized = false;
    if (!bench.measure(line("delete dismissed (files removed)"), [&] {
            runDetached([](ui::BulkActions* bulk, bool* done) -> QCoro::Task<> {
                QCoro::Task<> closing = bulk->closeUndo();
                co_await std::move(closing);
                *done = true;
            }(&screen->bulk(), &finalized));
        }, [&] { return finalized; }))
        end();
    // The dismissed delete can't be undone, so new rows refill the list for the last action.
    insertFirearms(*state.db(), items);
    bench::runEventsUntil([&] { return screen->model()->rowCount() == items; }, 600'000);

    // Mark cleaned, then its undo.
    if (!bench.selectAll())
        end();
    if (!bench.measure(line("mark cleaned"), [&] { bench.triggerMenu(QStringLiteral("bulk-clean")); },
                       [&] { return bench.doneWithUndoBar(items); })) {
        // Shows how far an unfinished run got, as the number of live log rows out of the items.
        std::printf("  %-40s %lld of %d marked\n", "", static_cast<long long>(liveCleaningLogs(*state.db())), items);
        end();
    }
    bench.undo(line("undo mark cleaned"));
    end();
    return 0;
}

void bulkResponsiveness(const char* program, const std::vector<int>& counts)
{
    std::printf("Bulk actions on the item list: the UI thread's longest gap of a 5 ms timer (goal <= 50 ms), and "
                "that gap less the UI thread's waits for a processor; one run each\n");
    // The child writes to the same output, so a heading still in the buffer would come out after
    // its lines.
    std::fflush(stdout);
    for (const int items : counts) {
        QProcess child;
        child.setProcessChannelMode(QProcess::ForwardedChannels);
        child.start(QString::fromLocal8Bit(program), {QString::fromLatin1(bulkChildArgument), QString::number(items)});
        // Waits without a time limit. A child that can't start, crashes or has no database is
        // reported, and the next count still runs.
        if (!child.waitForFinished(-1) || child.exitStatus() != QProcess::NormalExit || child.exitCode() != 0)
            std::printf("  the measuring child failed\n");
    }
}
