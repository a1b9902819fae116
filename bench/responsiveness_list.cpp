/*
 * Measures the UI thread's longest gap over one whole visit to the item list, at three collection
 * sizes. Each size has a collection and window of its own, filled before any timing. A busy run
 * opens the list, saves one firearm, waits until the model shows it in the first row, then closes
 * the screen and waits for its destruction; the idle run beside it lasts as long as the latest
 * busy one. The data folder setting is put back at the end, whether or not a step threw.
 */
#include "bench/bench_collection.h"
#include "bench/responsiveness_list.h"

#include "app/app_state.h"
#include "app/data/repository.h"
#include "app/data/transaction.h"
#include "app/models/home_layout.h"
#include "app/models/item_kind.h"
#include "app/ui/screens/item_list/item_list_model.h"
#include "app/ui/screens/item_list/item_list_screen.h"
#include "app/ui/shell/navigator.h"
#include "bench/event_wait.h"
#include "bench/list_window.h"
#include "bench/repeated.h"
#include "bench/task_result.h"
#include "tests/support/ui_gap_watch.h"

#include <QCoreApplication>
#include <QCoroFuture>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QPointer>
#include <QTimer>

#include <cstdio>
#include <functional>
#include <optional>

namespace {

using bench::finished;

// The firearms, written in one transaction; the id of the first.
QString fillList(data::AppDatabase& database, int items)
{
    // The job captures this address, not the database, so the database must outlive the job;
    // waiting for the result below sees to that.
    data::AppDatabase* written = &database;
    QFuture<QString> writing = database.run([written, items](data::Connection& connection) {
        data::Transaction transaction(connection);
        const data::SyncRepository firearms = models::firearmKind().repo(*written);
        QString first;
        for (int i = 0; i < items; ++i) {
            // The serials all differ, and the largest factor, 49,999 * 7919 = 395,942,081, still
            // fits an int. Every make begins with "Make", so a name beginning with "Aaa" sorts
            // ahead of them all.
            const QString id = firearms.saveOn(connection, data::Record{{"make", QStringLiteral("Make %1").arg(i % 40)},
                                                                        {"model", QStringLiteral("Model %1").arg(i)},
                                                                        {"serialNumber", QStringLiteral("SN%1").arg(i * 7919)},
                                                                        {"storageLocation", QStringLiteral("Safe %1").arg(i % 3)}});
            if (i == 0)
                first = id;
        }
        transaction.commit();
        return first;
    });
    return finished(std::move(writing));
}

struct Gap {
    double longestMs = 0;
    double longestOwnMs = 0;
    double seconds = 0;
};

// The lines of the measurement; a failed step throws.
void measureList(int runs)
{
    for (const int items : {1'000, 10'000, 50'000}) {
        // Declared before the window, so that it is destroyed after it: the screens in the window
        // use this state.
        bench::BenchCollection collection;
        AppState& state = collection.state();
        if (!state.db()) {
            std::printf("  list: the collection did not open\n");
            return;
        }
        const QString saved = fillList(*state.db(), items);
        QWidget window;
        ui::Navigator* navigator = bench::showListWindow(window, state);
        const models::HomeSection section = bench::everyFirearm();

        // Opens the list until its search works, saves one item under a new name until the list
        // shows it, and closes the list until the screen is gone.
        int saves = 0;
        std::vector<double> ownGaps[2];
        double lastSeconds = 1;
        const std::vector<bench::Spread> gaps = bench::alternating(runs, {[&] {
            // The watch starts before the screen is built, so the constructor's work on this
            // thread counts as part of opening.
            UiGapWatch watch;
            QElapsedTimer clock;
            clock.start();
            QPointer<ui::ItemListScreen> screen = new ui::ItemListScreen(state, models::firearmKind(), section);
            navigator->push(screen);
            bench::runEventsUntil([&] { return screen->isLoaded() && screen->model()->rowCount() == items; });
            // The number rises with each run. From the second run on the item is already in the
            // first row, so only a new title can show that this save has arrived: "Aaa 1" does not
            // start with "Aaa 2".
            const QString make = QStringLiteral("Aaa %1").arg(++saves);
            QCoro::Task<QString> saving =
                models::firearmKind().repo(*state.db()).save(data::Record{{"id", saved}, {"make", make}});
            finished(std::move(saving));
            bench::runEventsUntil([&] {
                // The row count is tested first, so that the first row is not read from an empty
                // model.
                return screen->model()->rowCount() > 0 && screen->model()->rowAt(0)->id == saved &&
                       screen->model()->rowAt(0)->title.startsWith(make);
            });
            navigator->pop();
            // Processing events does not by itself carry out deferred deletions at this loop
            // level, so they are sent explicitly; the null receiver means those of all objects.
            // Without this the wait for the screen's end might not finish.
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            bench::runEventsUntil([&] { return screen.isNull(); });
            // The watch is a timer on this thread. One more pass lets it fire and note the time
            // the destruction took, before its figures are read.
            QCoreApplication::processEvents();
            lastSeconds = double(clock.nsecsElapsed()) / 1e9;
            ownGaps[0].push_back(watch.longestOwnMs());
            return watch.longestMs();
        }, [&] {
            UiGapWatch watch;
            QEventLoop loop;
            // Waits as long as the latest busy run, so both watches have the same time in which to
            // meet a chance delay.
            QTimer::singleShot(int(lastSeconds * 1000), &loop, &QEventLoop::quit);
            loop.exec();
            ownGaps[1].push_back(watch.longestOwnMs());
            return watch.longestMs();
        }});
        const QString name = QStringLiteral("list of %1 firearms: open, one save, close").arg(items);
        std::printf("  %-45s %s / %s\n", qPrintable(name), qPrintable(bench::describe(gaps[0], "ms", 0)),
                    qPrintable(bench::describe(gaps[1], "ms", 0)));
        std::printf("  %-45s %s / %s\n", "  less the UI thread's waits for a processor",
                    qPrintable(bench::describe(bench::spreadOf(ownGaps[0]), "ms", 0)),
                    qPrintable(bench::describe(bench::spreadOf(ownGaps[1]), "ms", 0)));
        std::fflush(stdout);
    }
}

} // namespace

void listResponsiveness(int runs)
{
    // Kept so that the setting can be restored for whatever runs next. An unset variable is put
    // back as an empty one, which the XDG rules treat alike.
    const QByteArray dataHome = qgetenv("XDG_DATA_HOME");
    try {
        measureList(runs);
    } catch (const std::exception& error) {
        std::printf("  list: the measurement stopped: %s\n", error.what());
    }
    qputenv("XDG_DATA_HOME", dataHome);
}
