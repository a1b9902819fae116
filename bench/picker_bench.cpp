/*
 * Measures the item picker in a child process: how long it takes to open, the UI thread's gaps
 * meanwhile, the memory taken, and the cost of a search keystroke and of a tick. The child opens
 * the picker several times on one navigator and closes it in between, but leaves the last one open
 * for the typing and ticking runs. The open and close lambdas share the screen, the list and the
 * gap figures through captured locals, so those must be read before the next opening. Each timing
 * ends with a forced repaint, so painting is part of the figure.
 */
#include "bench/bench_collection.h"
#include "bench/picker_bench.h"

#include "app/app_state.h"
#include "app/data/transaction.h"
#include "app/models/item_kind.h"
#include "app/ui/screens/picker/item_picker_screen.h"
#include "app/ui/shell/navigator.h"
#include "bench/child_figures.h"
#include "bench/event_wait.h"
#include "bench/list_window.h"
#include "bench/process_memory.h"
#include "bench/repeated.h"
#include "tests/support/ui_gap_watch.h"

#include <QApplication>
#include <QCoroFuture>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QLineEdit>
#include <QListView>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <optional>

namespace {

constexpr int kPickerOpenings = 3;
constexpr int kPickerRuns = 9;
const QStringList kPickerTypes{"Pistol", "Rifle", "Shotgun", "Revolver"};

// The firearms with the fields a collection fills, written in one transaction.
void fillPicker(data::AppDatabase& database, int items)
{
    data::AppDatabase* written = &database;
    QFuture<void> writing = database.run([written, items](data::Connection& connection) {
        data::Transaction transaction(connection);
        const data::SyncRepository firearms = models::firearmKind().repo(*written);
        // The remainders spread the values: types repeat after four firearms, calibers run from 5
        // mm to 11 mm, and one in 25 is archived, which makes 400 of 10,000.
        for (int i = 0; i < items; ++i)
            firearms.saveOn(connection, data::Record{{"make", QStringLiteral("Make %1").arg(i % 40)},
                                                     {"model", QStringLiteral("Model %1").arg(i)},
                                                     {"firearmType", kPickerTypes[i % kPickerTypes.size()]},
                                                     {"caliber", QStringLiteral("%1 mm").arg(5 + i % 7)},
                                                     {"serialNumber", QStringLiteral("SN%1").arg(i * 7919)},
                                                     {"purchasePriceCents", qint64(10000 + i)},
                                                     {"notes", QStringLiteral("Bought at the spring show, cleaned after each outing.")},
                                                     {"storageLocation", QStringLiteral("Safe %1").arg(i % 3)},
                                                     {"archived", i % 25 == 0}});
        transaction.commit();
    });
    // Keeps this thread's events served until the worker is done, so the picker opens on a filled
    // database.
    bench::runEventsUntil([&] { return writing.isFinished(); });
}

// Delivers a left click straight to the viewport, without the window system. The point is in
// viewport coordinates, and both events have been handled when this returns.
void clickAt(QWidget* viewport, const QPoint& at)
{
    const QPointF local(at);
    const QPointF global(viewport->mapToGlobal(at));
    QMouseEvent press(QEvent::MouseButtonPress, local, global, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(viewport, &press);
    // The held buttons are empty here because a release reports the state after the button has
    // gone up, whereas the press includes it.
    QMouseEvent release(QEvent::MouseButtonRelease, local, global, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(viewport, &release);
}

} // namespace

int pickerChild(int argc, char** argv)
{
    const int items = argc > 2 ? std::atoi(argv[2]) : 10'000;
    // Read when the QApplication is constructed, so it must be set first.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    bench::BenchCollection collection;
    AppState& state = collection.state();
    if (!state.db())
        return 1;
    fillPicker(*state.db(), items);

    QWidget window;
    ui::Navigator* navigator = bench::showListWindow(window, state);
    // Turns null by itself when the screen is destroyed, which is what close waits for.
    QPointer<ui::ItemPickerScreen> screen;
    // A plain pointer into the current screen: it dangles after close until open sets it again.
    QListView* list = nullptr;
    double longestGap = 0;
    double longestOwnGap = 0;
    // Opens the picker as the administration tab does, until its rows are painted.
    const auto open = [&]() -> double {
        // Started before the screen is constructed, so a gap caused by building it is caught as
        // well.
        UiGapWatch watch;
        QElapsedTimer timer;
        timer.start();
        screen = new ui::ItemPickerScreen(QStringLiteral("Item Sheet: choose items"),
                                          {&models::firearmKind(), &models::suppressorKind(), &models::bowKind(),
                                           &models::accessoryKind()},
                                          [](int count) { return QStringLiteral("Create sheets (%1)").arg(count); });
        navigator->push(screen);
        list = screen->findChild<QListView*>(QStringLiteral("picker-list"));
        // The row count must exceed the number of firearms: with 10,000 items, a model that has
        // reached 10,000 rows is still waited for.
        bench::runEventsUntil([&] { return screen->isLoaded() && list->isVisible() && list->model()->rowCount() > items; });
        // repaint() paints before it returns, while update() would leave the painting to a later
        // event outside the timing.
        list->viewport()->repaint();
        const double painted = bench::elapsedMs(timer);
        longestGap = watch.longestMs();
        longestOwnGap = watch.longestOwnMs();
        return painted;
    };
    const auto close = [&] {
        navigator->pop();
        // Deferred deletions need this explicit call, as processEvents() does not deliver those
        // posted at this level.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // Waits for the screen to be really gone, so the next opening does not overlap with the
        // old one.
        bench::runEventsUntil([&] { return screen.isNull(); });
        QCoreApplication::processEvents();
    };

    // Resets the peak before the picker opens, so the high mark of filling the database is not
    // taken for the picker's.
    bench::resetPeakMemory();
    const double beforeMb = bench::residentMegabytes();
    std::vector<double> openings, gaps, ownGaps;
    double openMb = 0;
    double openPeakMb = 0;
    for (int i = 0; i < kPickerOpenings; ++i) {
        openings.push_back(open());
        // Both gaps are overwritten by the next opening, so they are stored right after this one.
        gaps.push_back(longestGap);
        ownGaps.push_back(longestOwnGap);
        // Only the first opening tells what the picker takes, since later ones can reuse memory
        // the process has kept.
        if (i == 0) {
            openMb = bench::residentMegabytes();
            openPeakMb = bench::peakMegabytes();
        }
        // With three openings this closes the first two; the third stays open for the measurements
        // below.
        if (i + 1 < kPickerOpenings)
            close();
    }

    // One keystroke: the search field's text changes, the rows are picked again and painted.
    auto* search = screen->findChild<QLineEdit*>(QStringLiteral("picker-search"));
    int key = 0;
    const bench::Spread typing = bench::repeated(kPickerRuns, [&] {
        // Two queries alternate because setting a text the field already holds emits no change and
        // would time nothing. Nine runs type the first query five times and the second four times.
        const QString query = (key++ % 2 == 0) ? QStringLiteral("make 1") : QStringLiteral("make 1 model");
        QElapsedTimer timer;
        timer.start();
        search->setText(query);
        QCoreApplication::processEvents(); // the view lays its rows out when its posted layout runs
        list->viewport()->repaint();
        return bench::elapsedMs(timer);
    });
    // Brings the unfiltered rows back, so the row clicked below does not depend on the last query.
    search->clear();
    QCoreApplication::processEvents();

    // One tick while selecting: a click on a row, ticking and unticking it in turn, with its paint.
    screen->findChild<QPushButton*>(QStringLiteral("picker-select"))->click();
    QCoreApplication::processEvents();
    // Taken after the events are served, when the layout is up to date, and in viewport
    // coordinates as clickAt expects. The runs reuse the same point, so the list must not scroll
    // between them.
    const QPoint row = list->visualRect(list->model()->index(3, 0)).center();
    const bench::Spread ticking = bench::repeated(kPickerRuns, [&] {
        QElapsedTimer timer;
        timer.start();
        clickAt(list->viewport(), row);
        QCoreApplication::processEvents();
        list->viewport()->repaint();
        return bench::elapsedMs(timer);
    });
    // Destroys the screen, after which neither list nor search may be used.
    close();

    // Returns the bytes by value; the temporary lives until the printf call it is used in has
    // ended, so constData() stays valid there.
    const auto text = [](const bench::Spread& s, int decimals = 1) { return bench::describe(s, "ms", decimals).toUtf8(); };
    std::printf("Item picker over %d firearms (the kinds firearm, suppressor, bow and accessory)\n", items);
    std::printf("  opening until the rows are painted %s\n", text(bench::spreadOf(openings), 0).constData());
    std::printf("  the UI thread's longest gap while it opens %s, less its waits for a processor %s\n",
                text(bench::spreadOf(gaps), 0).constData(), text(bench::spreadOf(ownGaps), 0).constData());
    std::printf("  one search keystroke (rows picked again, paint) %s\n", text(typing).constData());
    std::printf("  one tick while selecting (click, paint) %s\n", text(ticking).constData());
    std::printf("  memory: %.0f MB before, %.0f MB with it open the first time, peak while opening %.0f MB\n", beforeMb,
                openMb, openPeakMb);
    std::fflush(stdout);
    return 0;
}

void pickerBench(const char* program, const std::vector<int>& itemCounts)
{
    bench::printChildPerCount(program, pickerChildArgument, itemCounts, "Item picker");
}
