/*
 * Measures the UI thread while lists over the shared row model change: an archive page of 1,000
 * firearms and an item list of 50,000. Each measurement fills a collection of its own, shows a
 * window, and in every run watches a step and then an idle stretch of the same length. Restored
 * and renamed items are put back before the next run, which relies on finding the same number of
 * rows or the same order. The longer list is preceded by a timing of the model alone, with no
 * window or database.
 */
#include "bench/bench_collection.h"
#include "bench/responsiveness_rows.h"

#include "app/app_state.h"
#include "app/data/repository.h"
#include "app/data/transaction.h"
#include "app/models/item_kind.h"
#include "app/ui/kit/id_rows_model.h"
#include "app/ui/screens/archive/archive_rows_model.h"
#include "app/ui/screens/archive/archive_screen.h"
#include "app/ui/screens/item_list/item_list_model.h"
#include "app/ui/screens/item_list/item_list_screen.h"
#include "app/ui/shell/navigator.h"
#include "app/ui/widgets/rows_view.h"
#include "bench/event_wait.h"
#include "bench/list_window.h"
#include "bench/repeated.h"
#include "bench/task_result.h"
#include "tests/support/ui_gap_watch.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QListView>
#include <QPointer>
#include <QPushButton>
#include <QTimer>

#include <cstdio>
#include <functional>
#include <memory>
#include <optional>

namespace {

using bench::finished;

// A collection of its own in a fresh data folder, unlocked.
struct ListCollection : bench::BenchCollection {
    // Firearms written in one transaction, archived or not; their ids in the order written.
    QStringList firearms(int count, bool archived)
    {
        data::AppDatabase* database = state().db().get();
        QFuture<QStringList> writing = state().db()->run([database, count, archived](data::Connection& connection) {
            data::Transaction transaction(connection);
            const data::SyncRepository repo = models::firearmKind().repo(*database);
            QStringList made;
            for (int i = 0; i < count; ++i) {
                data::Record record{{"make", QStringLiteral("Make %1").arg(i % 40)}, {"model", QStringLiteral("Model %1").arg(i)},
                                    {"serialNumber", QStringLiteral("SN%1").arg(i * 7919)}};
                if (archived) {
                    record.set(QStringLiteral("archived"), true);
                    // Every fifth item, from number 0, is stolen and the others sold: 200 and 800
                    // of 1,000.
                    record.set(QStringLiteral("dispositionReason"), i % 5 ? QStringLiteral("Sold") : QStringLiteral("Stolen"));
                    record.set(QStringLiteral("disposedToName"), QStringLiteral("Buyer %1").arg(i));
                }
                made << repo.saveOn(connection, record);
            }
            transaction.commit();
            return made;
        });
        // Events keep running while the worker writes; once the future is finished, result()
        // returns without blocking this thread.
        bench::runEventsUntil([&] { return writing.isFinished(); });
        return writing.result();
    }
};

// A watch over one step: the longest gap, and that gap less the waits for a processor.
struct Watched {
    std::vector<double> gaps;
    std::vector<double> own;
    // Takes the figures as they stand at the call, so it belongs at the end of the step. Both
    // lists grow together, one entry for each watched step.
    void note(const UiGapWatch& watch)
    {
        gaps.push_back(watch.longestMs());
        own.push_back(watch.longestOwnMs());
    }
};

// Prints two lines, the busy figures left of the slash and the idle ones right of it: first the
// whole gaps, then the gaps less the waits for a processor.
void print(const char* what, const Watched& busy, const Watched& idle)
{
    std::printf("  %-52s %s / %s\n", what, qPrintable(bench::describe(bench::spreadOf(busy.gaps), "ms", 0)),
                qPrintable(bench::describe(bench::spreadOf(idle.gaps), "ms", 0)));
    std::printf("  %-52s %s / %s\n", "  less the UI thread's waits for a processor",
                qPrintable(bench::describe(bench::spreadOf(busy.own), "ms", 0)),
                qPrintable(bench::describe(bench::spreadOf(idle.own), "ms", 0)));
    std::fflush(stdout);
}

// Lets the database worker finish what a write started and the UI take the deliveries.
void settle()
{
    QElapsedTimer clock;
    clock.start();
    // Nothing tells when the last delivery has come, so this runs for a fixed 300 ms. Callers that
    // time it include this span, and their idle stretch is longer by as much.
    while (clock.elapsed() < 300)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
}

void idleFor(double ms, Watched& idle)
{
    UiGapWatch watch;
    QEventLoop loop;
    QTimer::singleShot(int(ms), &loop, &QEventLoop::quit);
    loop.exec();
    idle.note(watch);
}

// Rows that show a text, for the model's own cost.
struct BenchRow {
    QString id;
    int version = 0;
    // Compares the version as well as the id, so a row with a new version is the same item with
    // changed content.
    bool operator==(const BenchRow&) const = default;
};

// The cells are empty, so the times hold the model's work on the rows and not the making of texts.
class BenchRows : public ui::IdRowsModel<BenchRow> {
public:
    QVariant data(const QModelIndex&, int) const override { return {}; }

protected:
    // Lets the base model recognise a row by its id when its place or version has changed.
    QString idOf(const BenchRow& row) const override { return row.id; }
};

} // namespace

void archiveResponsiveness(int runs)
{
    // The printed labels spell this number out, so a change here needs one there too.
    constexpr int archived = 1'000;
    ListCollection collection;
    if (!collection.state().db()) {
        std::printf("  archive: the collection did not open\n");
        return;
    }
    collection.firearms(archived, true);
    // One firearm outside the archive, for the write that does not touch the page's rows.
    const QString active = collection.firearms(1, false).front();
    QWidget window;
    ui::Navigator* navigator = bench::showListWindow(window, collection.state());
    AppState& state = collection.state();

    // In each pair, index 0 holds the busy stretches and index 1 the idle ones that follow them.
    Watched opening[2], writing[2], restoring[2];
    double lastMs[3] = {100, 100, 100};
    int saves = 0;
    for (int run = 0; run < runs; ++run) {
        QElapsedTimer clock;
        QPointer<ui::ArchiveScreen> screen;
        {
            // The block ends this watch before the idle stretch starts its own, so the two do not
            // overlap.
            UiGapWatch watch;
            clock.start();
            screen = new ui::ArchiveScreen(state);
            navigator->push(screen);
            bench::runEventsUntil([&] {
                // The model has one row more than there are items, and the item rows are taken to
                // begin at index 1. The step ends only when that row has its button, not as soon
                // as the rows are counted.
                return screen->model()->rowCount() == archived + 1 && screen->listView()->rowWidget(1) != nullptr;
            });
            opening[0].note(watch);
            lastMs[0] = double(clock.nsecsElapsed()) / 1e6;
        }
        idleFor(lastMs[0], opening[1]);
        {
            UiGapWatch watch;
            clock.start();
            // The text differs in each run, so each save is a real change. It alters no row count
            // on the page, which leaves no condition to wait for; settle() gives the deliveries
            // time instead.
            finished(models::firearmKind().repo(*state.db()).save(data::Record{{"id", active}, {"notes", QStringLiteral("Save %1").arg(++saves)}}));
            settle();
            writing[0].note(watch);
            lastMs[1] = double(clock.nsecsElapsed()) / 1e6;
        }
        idleFor(lastMs[1], writing[1]);
        {
            // Found before the watch starts, so that only the click and what follows are measured.
            auto* restore = qobject_cast<QPushButton*>(screen->listView()->rowWidget(1));
            UiGapWatch watch;
            clock.start();
            restore->click();
            // The count falls from 1,001 to 1,000 and the undo must be on offer, since the undo
            // button is pressed next.
            bench::runEventsUntil([&] { return screen->undoPending() && screen->model()->rowCount() == archived; });
            restoring[0].note(watch);
            lastMs[2] = double(clock.nsecsElapsed()) / 1e6;
        }
        idleFor(lastMs[2], restoring[1]);
        // The item goes back for the next run.
        screen->findChild<QPushButton*>(QStringLiteral("archive-undo"))->click();
        // The next run's opening waits for 1,001 rows, and would wait without end if the item were
        // not back in the archive.
        bench::runEventsUntil([&] { return screen->model()->rowCount() == archived + 1; });
        navigator->pop();
        // Sends the deferred deletions, which plain event processing at this level leaves alone,
        // so that the old page is gone before another opens.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        bench::runEventsUntil([&] { return screen.isNull(); });
    }
    print("archive of 1,000 items: open", opening[0], opening[1]);
    print("archive of 1,000 items: an unrelated write", writing[0], writing[1]);
    print("archive of 1,000 items: Restore", restoring[0], restoring[1]);
}

void moveResponsiveness(int runs)
{
    constexpr int items = 50'000;
    {
        // The model alone: a delivery with one row moved from the middle to the top, beside a
        // delivery of the same rows.
        std::vector<BenchRow> rows;
        for (int i = 0; i < items; ++i)
            rows.push_back({QStringLiteral("item-%1").arg(i), 0});
        BenchRows model;
        model.setRows(rows);
        int version = 0;
        // Seven rounds of the two, whatever runs says.
        const std::vector<bench::Spread> times = bench::alternating(7, {[&] {
            // The new rows are prepared outside the timed call, so the copying, erasing and
            // inserting do not count.
            std::vector<BenchRow> next = model.rows();
            BenchRow moving = next[items / 2];
            moving.version = ++version;
            // Item 25,000 goes to the top and the 25,000 rows before it each move down one; the
            // rows after it keep their places. The middle then holds item-24999, which is the one
            // moved next time.
            next.erase(next.begin() + items / 2);
            next.insert(next.begin(), moving);
            return bench::millisecondsOf([&] { model.setRows(std::move(next)); });
        }, [&] {
            // The same rows in the same order: the cost of finding that nothing has changed.
            std::vector<BenchRow> same = model.rows();
            return bench::millisecondsOf([&] { model.setRows(std::move(same)); });
        }});
        std::printf("  %-52s %s / %s\n", "model of 50,000 rows: one row moved / none changed",
                    qPrintable(bench::describe(times[0], "ms", 1)), qPrintable(bench::describe(times[1], "ms", 1)));
        std::fflush(stdout);
    }

    ListCollection collection;
    if (!collection.state().db()) {
        std::printf("  move: the collection did not open\n");
        return;
    }
    const QStringList ids = collection.firearms(items, false);
    QWidget window;
    ui::Navigator* navigator = bench::showListWindow(window, collection.state());
    AppState& state = collection.state();
    // Opened once for all runs, unlike the archive page, so the opening is in none of the figures.
    QPointer<ui::ItemListScreen> screen = new ui::ItemListScreen(state, models::firearmKind(), bench::everyFirearm());
    navigator->push(screen);
    bench::runEventsUntil([&] { return screen->isLoaded() && screen->model()->rowCount() == items; });
    QListView* list = screen->listView();

    Watched moving[2];
    double lastMs = 100;
    int kept = 0;
    for (int run = 0; run < runs; ++run) {
        // The row in the middle, renamed to sort first.
        const ui::ListRow* middle = screen->model()->rowAt(items / 2);
        // The id and make are copied out here, because the save below changes the model's rows and
        // the row pointer must not be relied on after it.
        const QString id = middle->id;
        const QString make = middle->record.value(QStringLiteral("make")).toString();
        list->setFocus();
        // Makes the middle row current, so that the check after the move can tell whether the list
        // followed the item or stayed at the position.
        list->setCurrentIndex(screen->model()->index(items / 2));
        {
            UiGapWatch watch;
            QElapsedTimer clock;
            clock.start();
            // The other makes begin with "Make", so this name brings the item to the first row.
            finished(models::firearmKind().repo(*state.db()).save(data::Record{{"id", id}, {"make", QStringLiteral("Aaa %1").arg(run)}}));
            bench::runEventsUntil([&] { return screen->model()->rowAt(0)->id == id; });
            moving[0].note(watch);
            lastMs = double(clock.nsecsElapsed()) / 1e6;
        }
        // Adds 1 when the current row still has the renamed item's id and 0 otherwise. It has to
        // be read before the item is given its old name again.
        kept += list->currentIndex().data(ui::ItemListModel::idRole).toString() == id;
        idleFor(lastMs, moving[1]);
        // Back to its place for the next run.
        finished(models::firearmKind().repo(*state.db()).save(data::Record{{"id", id}, {"make", make}}));
        // Without this wait the next run could pick its middle row, or find its item at the top,
        // from the order before the rename back.
        bench::runEventsUntil([&] { return screen->model()->rowAt(0)->id != id; });
    }
    print("list of 50,000: the current row renamed to the top", moving[0], moving[1]);
    std::printf("  %-52s %d of %d runs\n", "  the current row stayed on the renamed item", kept, runs);
    navigator->pop();
    // The screen must be destroyed while the window and the collection it uses still exist.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    bench::runEventsUntil([&] { return screen.isNull(); });
}
