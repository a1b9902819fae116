#include "bench/bench_collection.h"
#include "bench/item_list_bench.h"
#include "bench/event_wait.h"

#include "app/app_state.h"
#include "app/app_view.h"
#include "app/data/active_row_count.h"
#include "app/data/photo_repository.h"
#include "app/data/statement.h"
#include "app/data/table_marks.h"
#include "app/data/table_writes.h"
#include "app/data/tables/photos.h"
#include "app/data/transaction.h"
#include "app/models/home_layout.h"
#include "app/models/item_kind.h"
#include "app/models/list_rows.h"
#include "app/services/cleaning_service.h"
#include "app/services/cleaning_watch.h"
#include "app/services/trust_store.h"
#include "app/ui/screens/item_list/item_list_model.h"
#include "app/ui/screens/item_list/item_list_screen.h"
#include "app/ui/screens/home/notifications_screen.h"
#include "app/ui/screens/items/item_form_screen.h"
#include "app/ui/screens/picker/item_picker_screen.h"
#include "app/ui/shell/navigator.h"
#include "app/ui/shell/oxvale_app.h"
#include "bench/child_figures.h"
#include "bench/kept_collection.h"
#include "bench/process_memory.h"
#include "bench/list_window.h"
#include "bench/repeated.h"
#include "bench/sweep_driver.h"
#include "bench/task_result.h"
#include "bench/worker_time.h"
#include "tests/support/ui_gap_watch.h"

#include <QApplication>
#include <QCoroFuture>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QHash>
#include <QImage>
#include <QLineEdit>
#include <QListView>
#include <QMainWindow>
#include <QPointer>
#include <QScrollBar>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <optional>

namespace {

constexpr int kRuns = 7;
constexpr int kOpenings = 20;
const QStringList firearmTypes{"Pistol", "Rifle", "Shotgun", "Revolver"};

template <class T>
T wait(QCoro::Task<T> task)
{
    std::optional<T> result;
    auto done = [](QCoro::Task<T> running, std::optional<T>* out) -> QCoro::Task<> { *out = co_await std::move(running); }(
        std::move(task), &result);
    bench::runEventsUntil([&] { return result.has_value(); });
    return *result;
}

template <class T>
T waitFor(QFuture<T> future)
{
    bench::runEventsUntil([&] { return future.isFinished(); });
    return future.result();
}

// The firearms, five trusts with every third firearm registered to one of them, and a cover
// photo (a picture file of its own) on one firearm in ten; written in one transaction.
void fill(AppState& state, int items, const QStringList& trusts, const QString& picture)
{
    data::AppDatabase* database = state.db().get();
    const QString folder = state.photos()->folder();
    QDir().mkpath(folder);
    QFuture<void> writing = database->run([database, items, trusts, folder, picture](data::Connection& connection) {
        data::Transaction transaction(connection);
        const data::SyncRepository firearms = models::firearmKind().repo(*database);
        const data::DateTimeValue stamp = data::DateTimeValue::local(QDateTime::currentMSecsSinceEpoch() * 1000);
        for (int i = 0; i < items; ++i) {
            data::Record row{{"make", QStringLiteral("Make %1").arg(i % 40)},
                             {"model", QStringLiteral("Model %1").arg(i)},
                             {"firearmType", firearmTypes[i % firearmTypes.size()]},
                             {"serialNumber", QStringLiteral("SN%1").arg(i * 7919)},
                             {"purchasePriceCents", qint64(10000 + i)},
                             {"notes", QStringLiteral("Bought at the spring show, cleaned after each outing.")},
                             {"storageLocation", QStringLiteral("Safe %1").arg(i % 3)}};
            if (i % 3 == 0) {
                row.set(QStringLiteral("registeredTo"), QStringLiteral("Trust"));
                row.set(QStringLiteral("trustId"), trusts[i % trusts.size()]);
            }
            const QString id = firearms.saveOn(connection, row);
            if (i % 10 == 0) {
                const QString photoId = data::newId();
                const QString fileName = photoId + QStringLiteral(".png");
                QFile::copy(picture, QDir(folder).filePath(fileName));
                data::insertRow(connection, data::Photo(std::vector<data::Value>{photoId, stamp, stamp, false,
                                                                                 QStringLiteral("firearm"), id, fileName,
                                                                                 true, false, data::Value(), false}));
            }
        }
        transaction.commit();
    });
    bench::runEventsUntil([&] { return writing.isFinished(); });
}

double millis(const QElapsedTimer& timer)
{
    return double(timer.nsecsElapsed()) / 1e6;
}

// Milliseconds of a SELECT of the columns under keys (all when empty) of every active firearm,
// every row stepped through and each column read, on the database worker: what the database
// itself takes for the rows the list reads.
double bareRead(data::AppDatabase& database, const QStringList& keys)
{
    const data::TableDeclaration* table = &database.firearms();
    QFuture<double> reading = database.run([table, keys](data::Connection& connection) {
        QStringList all;
        for (const data::Column& column : table->columns())
            all << column.key;
        const data::SelectedColumns columns(*table, keys.isEmpty() ? all : keys);
        return bench::millisecondsOf([&] {
            data::Statement select = connection.prepare(
                QStringLiteral("SELECT %1 FROM firearms WHERE \"deleted\" = 0").arg(columns.sqlList()));
            qint64 seen = 0;
            while (select.step())
                for (int i = 0; i < columns.size(); ++i)
                    seen += select.text(i).size();
            if (seen == 0)
                std::puts("(nothing read)");
        });
    });
    return waitFor(reading);
}

// ---- The first opening after an unlock ---------------------------------------------------------

constexpr int kUnlockRuns = 5;
// How long after the unlock the list is first opened: a person who unlocks and goes straight to
// the list.
constexpr int kTapAfterUnlockMs = 2'000;
// The openings after the first in the same run; the last stands for a program long unlocked.
constexpr int kLaterOpenings = 4;
constexpr int kMemoryRuns = 3;

// The collection the unlock runs open, in the data home given: a PIN, the five trusts and the
// firearms as the other figures have them.
int makeUnlockCollection(int items, const QString& folder)
{
    AppState state(bench::keptKeyOptions(folder));
    if (!bench::openKeptCollection(state))
        return 1;
    QStringList trusts;
    for (int t = 0; t < 5; ++t)
        trusts << wait(state.trusts().save(data::Record{{"name", QStringLiteral("Trust %1").arg(t)}}));
    QImage image(400, 300, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    const QString picture = QDir(folder).filePath(QStringLiteral("cover.png"));
    image.save(picture);
    fill(state, items, trusts, picture);
    return 0;
}

// The program started in the window over the collection in the data home given, behind its lock,
// and the PIN typed until it unlocks; none when it could not start.
std::unique_ptr<AppView> unlockedProgram(QMainWindow& window, const QString& folder)
{
    using namespace bench::sweep;
    window.resize(1280, 800);
    std::unique_ptr<AppView> view = AppView::create(window.size(), {}, bench::keptKeyOptions(folder));
    if (!view)
        return nullptr;
    window.setCentralWidget(view->widget());
    window.show();
    ui::OxvaleApp* root = view->root();
    waitUntil(QStringLiteral("the lock screen"), [&] { return root->screen() == ui::OxvaleApp::Screen::locked; });
    runFor(500);
    QWidget* field = waitShown(root, QStringLiteral("pinEdit"));
    typeInto(field, bench::kBenchPin);
    press(Qt::Key_Return, field);
    waitUntil(QStringLiteral("the unlock"), [&] { return root->screen() == ui::OxvaleApp::Screen::unlocked; });
    return view;
}

// One run, as a person meets it: the program started over the collection behind its lock, the PIN
// typed, the firearms' tile tapped kTapAfterUnlockMs after the unlock, until the list's rows are
// painted; then closed and opened again, a second apart, the last of those openings standing for
// a program long unlocked. Prints the first opening, the UI thread's longest own gap through it
// and the later opening, in milliseconds.
int openAfterUnlock(int items, const QString& folder)
{
    using namespace bench::sweep;
    QMainWindow window;
    const std::unique_ptr<AppView> view = unlockedProgram(window, folder);
    if (!view)
        return 1;
    ui::OxvaleApp* root = view->root();
    runFor(kTapAfterUnlockMs);

    const auto openList = [&](double* ownGapMs) {
        QWidget* tile = waitShown(root, QStringLiteral("home-cell-firearm"));
        std::optional<UiGapWatch> watch(std::in_place);
        QElapsedTimer timer;
        timer.start();
        tap(tile);
        ui::ItemListScreen* screen = nullptr;
        waitUntil(QStringLiteral("the list's rows"), [&] {
            screen = qobject_cast<ui::ItemListScreen*>(root->navigator()->currentPage());
            return screen && screen->model()->rowCount() == items;
        });
        screen->listView()->viewport()->repaint();
        const double painted = millis(timer);
        if (ownGapMs)
            *ownGapMs = watch->longestOwnMs();
        return painted;
    };
    const auto closeList = [&] {
        QPointer<QWidget> page = root->navigator()->currentPage();
        root->navigator()->pop();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        waitUntil(QStringLiteral("the list gone"), [&] { return page.isNull(); });
    };
    double firstGap = 0;
    const double first = openList(&firstGap);
    double later = 0;
    for (int i = 0; i < kLaterOpenings; ++i) {
        closeList();
        runFor(1'000);
        later = openList(nullptr);
    }
    closeList();
    std::printf("%.1f %.1f %.1f\n", first, firstGap, later);
    std::fflush(stdout);
    return 0;
}

// One run, as a person keeps the program: unlocked, the notifications tab shown, the firearms'
// list opened and, on top of it, a new firearm's form, a firearm's edit form and the item picker,
// each left open. Prints the process's peak resident memory and what it holds with all of them
// open, in megabytes.
int memoryWithScreensOpen(int items, const QString& folder)
{
    using namespace bench::sweep;
    QMainWindow window;
    const std::unique_ptr<AppView> view = unlockedProgram(window, folder);
    if (!view)
        return 1;
    ui::OxvaleApp* root = view->root();

    click(root, QStringLiteral("home-tab-notifications"));
    auto* notifications = root->findChild<ui::NotificationsScreen*>(QStringLiteral("notifications-screen"));
    waitUntil(QStringLiteral("the notifications list"), [&] { return notifications && notifications->hasPair(); });
    click(root, QStringLiteral("home-tab-collection"));

    tap(waitShown(root, QStringLiteral("home-cell-firearm")));
    ui::ItemListScreen* list = nullptr;
    waitUntil(QStringLiteral("the list's rows"), [&] {
        list = qobject_cast<ui::ItemListScreen*>(root->navigator()->currentPage());
        return list && list->model()->rowCount() == items && list->isLoaded();
    });
    const QString editedId = list->model()->shownRow(0)->id;

    AppState& state = view->state();
    auto* added = new ui::ItemFormScreen(state, models::firearmKind());
    (void)root->navigator()->push(added);
    waitUntil(QStringLiteral("the new firearm's form"), [&] { return added->isLoaded(); });
    const std::optional<data::Record> record = wait(models::firearmKind().repo(*state.db()).getOne(editedId));
    if (!record)
        return 1;
    auto* edited = new ui::ItemFormScreen(state, models::firearmKind(), {}, std::nullopt, *record);
    (void)root->navigator()->push(edited);
    waitUntil(QStringLiteral("the edit form"), [&] { return edited->isLoaded(); });
    auto* picker = new ui::ItemPickerScreen(QStringLiteral("Choose items"), {&models::firearmKind()},
                                            [](int count) { return QStringLiteral("Done (%1)").arg(count); });
    (void)root->navigator()->push(picker);
    waitUntil(QStringLiteral("the picker's rows"), [&] { return picker->isLoaded(); });
    runFor(2'000);
    std::printf("%.1f %.1f\n", bench::lifetimePeakMegabytes(), bench::residentMegabytes());
    std::fflush(stdout);
    return 0;
}

} // namespace

int itemListChild(int argc, char** argv)
{
    const int items = argc > 2 ? std::atoi(argv[2]) : 10'000;
    if (argc > 4) {
        // A run of the first opening after an unlock, in the data home given.
        const QByteArray mode = argv[3];
        const QString folder = QString::fromLocal8Bit(argv[4]);
        qputenv("QT_QPA_PLATFORM", "offscreen");
        qputenv("XDG_DATA_HOME", folder.toUtf8());
        QApplication application(argc, argv);
        if (mode == "make")
            return makeUnlockCollection(items, folder);
        return mode == "memory" ? memoryWithScreensOpen(items, folder) : openAfterUnlock(items, folder);
    }
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    bench::BenchCollection collection;
    AppState& state = collection.state();
    if (!state.db())
        return 1;
    QStringList trusts;
    for (int t = 0; t < 5; ++t)
        trusts << wait(state.trusts().save(data::Record{{"name", QStringLiteral("Trust %1").arg(t)}}));
    QImage image(400, 300, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    const QString picture = collection.filePath(QStringLiteral("cover.png"));
    image.save(picture);
    fill(state, items, trusts, picture);

    QWidget window;
    ui::Navigator* navigator = bench::showListWindow(window, state);
    const models::HomeSection section = bench::everyFirearm();

    // Opens the list until its rows are painted; then waits until the search works.
    ui::ItemListScreen* screen = nullptr;
    double searchReady = 0;
    const auto open = [&]() -> double {
        QElapsedTimer timer;
        timer.start();
        screen = new ui::ItemListScreen(state, models::firearmKind(), section);
        navigator->push(screen);
        bench::runEventsUntil([&] { return screen->model()->rowCount() == items; });
        (void)screen->grab();
        const double painted = millis(timer);
        bench::runEventsUntil([&] { return screen->isLoaded(); });
        searchReady = millis(timer);
        return painted;
    };
    const auto close = [&] {
        navigator->pop();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
        screen = nullptr;
    };

    // Memory: after the first opening and closing, and after as many more.
    bench::resetPeakMemory();
    const double beforeMb = bench::residentMegabytes();
    open();
    const double openMb = bench::residentMegabytes();
    close();
    const double afterFirstMb = bench::residentMegabytes();
    for (int i = 1; i < kOpenings; ++i) {
        open();
        close();
    }
    const double afterAllMb = bench::residentMegabytes();
    const double listPeakMb = bench::peakMegabytes();

    // First paint and search ready, beside what the database takes to read the same rows.
    std::vector<double> searchReadyRuns;
    const QStringList listKeys = models::listRowKeys(models::firearmKind());
    const std::vector<bench::Spread> first = bench::alternating(kRuns, {[&] {
        const double painted = open();
        searchReadyRuns.push_back(searchReady);
        close();
        return painted;
    }, [&] { return bareRead(*state.db(), listKeys); }, [&] { return bareRead(*state.db(), {}); }});

    // One keystroke: the filter and the model update of a changed query, then a paint.
    open();
    QLineEdit* search = screen->searchField();
    int key = 0;
    const auto keystroke = [&]() -> double {
        const QString query = (key++ % 2 == 0) ? QStringLiteral("make 1") : QStringLiteral("make 1 trust");
        QElapsedTimer timer;
        timer.start();
        search->setText(query);
        screen->listView()->viewport()->repaint();
        return millis(timer);
    };
    const bench::Spread typing = bench::repeated(kRuns * 3, keystroke);
    search->clear();
    QCoreApplication::processEvents();

    // A scroll from top to bottom in a hundred even jumps, with a paint after each; milliseconds
    // per jump.
    int widgetsMade = 0;
    constexpr int jumps = 100;
    const auto scroll = [&]() -> double {
        QScrollBar* bar = screen->listView()->verticalScrollBar();
        bar->setValue(0);
        const int before = screen->rowWidgetsMade();
        QElapsedTimer timer;
        timer.start();
        for (int jump = 1; jump <= jumps; ++jump) {
            bar->setValue(int(qint64(bar->maximum()) * jump / jumps));
            screen->listView()->viewport()->repaint();
        }
        widgetsMade += screen->rowWidgetsMade() - before;
        return millis(timer) / jumps;
    };
    const bench::Spread scrolling = bench::repeated(3, scroll);

    // One saved item until the open list shows it, beside the bare read of the list's rows; and
    // the database worker's own time of each save: the save itself and the reads and patches after
    // it, until the list shows the item, the cleaning watch (which the reminders follow) has its
    // entries and the worker has freed what both let go of.
    const std::shared_ptr<services::CleaningWatch> cleaning = state.cleaning().watchAll(state.defaultCleaningDays());
    int cleaningLists = 0;
    QObject::connect(cleaning.get(), &services::CleaningWatch::updated, [&cleaningLists] { ++cleaningLists; });
    bench::runEventsUntil([&] { return cleaningLists > 0; });
    const bench::WorkerTime workerTime(*state.db());
    bench::settleWorker(*state.db());
    std::vector<double> workerRuns;
    int saves = 0;
    const auto saveShown = [&]() -> double {
        const QString make = QStringLiteral("Aaa %1").arg(++saves);
        const data::SyncRepository repo = models::firearmKind().repo(*state.db());
        const int listsBefore = cleaningLists;
        const double workerBefore = workerTime.milliseconds();
        QElapsedTimer timer;
        timer.start();
        const QString id = wait(repo.save(data::Record{{"make", make}, {"model", "Saved"}}));
        bench::runEventsUntil([&] { return screen->model()->indexOfId(id) >= 0; });
        screen->listView()->viewport()->repaint();
        const double shown = millis(timer);
        bench::runEventsUntil([&] { return cleaningLists > listsBefore; });
        bench::settleWorker(*state.db());
        workerRuns.push_back(workerTime.milliseconds() - workerBefore);
        return shown;
    };
    const std::vector<bench::Spread> saving =
        bench::alternating(kRuns, {saveShown, [&] { return bareRead(*state.db(), listKeys); }});
    close();
    // The live item count, which the reminders follow: after a save it looks again at the one row
    // the save marked (its first run, which reads every row, is not counted); beside it a count of
    // every active row, which it made at each write before.
    const data::SyncRepository counted = models::firearmKind().repo(*state.db());
    const QString countedTable = models::firearmKind().table(*state.db()).sqlName();
    const qint64 lastRow = waitFor(state.db()->run([countedTable](data::Connection& c) {
        data::Statement last = c.prepare(QStringLiteral("SELECT max(rowid) FROM \"%1\"").arg(countedTable));
        last.step();
        return last.int64(0);
    }));
    auto liveCount = std::make_shared<data::ActiveRowCount>(counted.activeRowCount());
    const double countPatch = bench::workerMillisecondsOf(
        *state.db(),
        [liveCount, countedTable, lastRow](data::Connection& c) {
            data::TableMarks marks;
            marks.markRow(countedTable, lastRow);
            (void)liveCount->count(c, marks);
        },
        kRuns);
    const double countScan =
        bench::workerMillisecondsOf(*state.db(), [counted](data::Connection& c) { (void)counted.activeCountOn(c); }, kRuns);

    const auto text = [](const bench::Spread& s) { return bench::describe(s).toUtf8(); };
    std::printf("Item list over %d firearms, 5 trusts, a cover on one in ten\n", items);
    std::printf("  first paint %s; the database's read of the list's columns %s (goal <= 300 ms at 50,000)\n",
                text(first[0]).constData(), text(first[1]).constData());
    std::printf("  whole search ready %s; the database's read of every column %s (goal <= 2 s at 50,000)\n",
                text(bench::spreadOf(searchReadyRuns)).constData(), text(first[2]).constData());
    std::printf("  one search keystroke (filter, model update, paint) %s; a frame is 16.7 ms (goal <= 16 ms)\n",
                text(typing).constData());
    std::printf("  one saved item until the list shows it %s; the database's read of the list's columns %s (goal <= 300 ms "
                "at 50,000)\n",
                text(saving[0]).constData(), text(saving[1]).constData());
    const bench::Spread worker = bench::spreadOf(workerRuns);
    std::printf("  the database worker's own time of one save (the save, the reads and patches after it until the "
                "list and the cleaning watch have it, what they let go of freed) %s; of it the live item count's "
                "look at the row the save marked %.2f ms (a count of every row %.1f ms), the rest %.1f ms\n",
                text(worker).constData(), countPatch, countScan, worker.median - countPatch);
    std::printf("  one scroll jump with its paint (a hundred from top to bottom) %s, %d row widgets made\n",
                text(scrolling).constData(), widgetsMade);
    std::printf("  memory: %.0f MB before the list, %.0f MB with it open, %.0f MB after it closed, %.0f MB after "
                "%d openings (%.2fx the first; goal <= 1.1x at 10,000)\n",
                beforeMb, openMb, afterFirstMb, afterAllMb, kOpenings, afterAllMb / afterFirstMb);
    std::printf("  peak while opening and closing %.0f MB; peak of the whole run %.0f MB (goals <= 200 MB at 10,000, "
                "<= 500 MB at 50,000; a bare Qt window: see the start-up measure)\n",
                listPeakMb, bench::lifetimePeakMegabytes());
    std::fflush(stdout);
    return 0;
}

void itemListBench(const char* program, const std::vector<int>& itemCounts)
{
    bench::printChildPerCount(program, itemListChildArgument, itemCounts, "Item list");
    // The first opening after an unlock: a program of its own each run, over one collection.
    for (const int items : itemCounts) {
        try {
            QTemporaryDir folder;
            const QStringList common{QString::fromLatin1(itemListChildArgument), QString::number(items)};
            bench::childOutput(program, common + QStringList{QStringLiteral("make"), folder.path()}, 1'800'000);
            std::vector<double> firsts;
            std::vector<double> gaps;
            std::vector<double> laters;
            for (int run = 0; run < kUnlockRuns; ++run) {
                const QStringList figures = bench::childFigures(
                    program, common + QStringList{QStringLiteral("open"), folder.path()}, 3, 600'000);
                firsts.push_back(figures[0].toDouble());
                gaps.push_back(figures[1].toDouble());
                laters.push_back(figures[2].toDouble());
            }
            std::vector<double> peaks;
            std::vector<double> held;
            for (int run = 0; run < kMemoryRuns; ++run) {
                const QStringList figures = bench::childFigures(
                    program, common + QStringList{QStringLiteral("memory"), folder.path()}, 2, 600'000);
                peaks.push_back(figures[0].toDouble());
                held.push_back(figures[1].toDouble());
            }
            const auto text = [](const std::vector<double>& runs) { return bench::describe(bench::spreadOf(runs)).toUtf8(); };
            std::printf("Item list over %d firearms, started behind the lock in a program of its own each run\n", items);
            std::printf("  first opening after an unlock (tapped %d ms after it, until its rows are painted) %s, the UI "
                        "thread's longest own gap through it %s; the %d. opening in the same run %s (goal <= 300 ms at "
                        "50,000)\n",
                        kTapAfterUnlockMs, text(firsts).constData(), text(gaps).constData(), kLaterOpenings + 1,
                        text(laters).constData());
            const auto megabytes = [](const std::vector<double>& runs) {
                return bench::describe(bench::spreadOf(runs), "MB", 0).toUtf8();
            };
            std::printf("  memory with the notifications tab, the list, a new and an edit form and the item picker "
                        "open: peak %s, held %s (goal <= 500 MB at 50,000)\n",
                        megabytes(peaks).constData(), megabytes(held).constData());
        } catch (const std::exception& error) {
            std::printf("Item list's first opening after an unlock at %d items: %s\n", items, error.what());
        }
        std::fflush(stdout);
    }
}
