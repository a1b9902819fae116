// The program as a person meets it over a large collection: started behind its lock, unlocked,
// and one item saved while the home, the item list and the notifications tab are built. Each
// run is a process of its own over the same collection, made once by a first child: the memory
// after unlocking is that process's alone. A 5 ms timer on the UI thread notes its longest gap
// (bench/../tests/support/ui_gap_watch.h), printed beside the same timer with nothing running
// for as long.
#include "bench/responsiveness_attention.h"

#include "app/app_view.h"
#include "app/data/connection.h"
#include "app/data/transaction.h"
#include "app/main.h"
#include "app/models/home_layout.h"
#include "app/models/item_kind.h"
#include "app/ui/screens/home/notifications_screen.h"
#include "app/ui/screens/item_list/item_list_model.h"
#include "app/ui/screens/item_list/item_list_screen.h"
#include "app/ui/shell/navigator.h"
#include "app/ui/shell/oxvale_app.h"
#include "bench/child_figures.h"
#include "bench/event_wait.h"
#include "bench/kept_collection.h"
#include "bench/process_memory.h"
#include "bench/repeated.h"
#include "tests/support/ui_gap_watch.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QMainWindow>
#include <QTemporaryDir>
#include <QThreadPool>
#include <QTimer>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <optional>

namespace {

constexpr int kAttentionRuns = 3;
const QStringList kTypes{"Pistol", "Rifle", "Shotgun", "Revolver"};


// The longest gap of the timer with nothing running for as long.
double idleGap(double ms)
{
    UiGapWatch watch;
    QElapsedTimer timer;
    timer.start();
    bench::runEventsUntil([&] { return bench::elapsedMs(timer) >= ms; });
    return watch.longestMs();
}

// The firearms, none with a cleaning date, written in one transaction.
void fill(AppState& state, int items)
{
    data::AppDatabase* database = state.db().get();
    QFuture<void> writing = database->run([database, items](data::Connection& connection) {
        data::Transaction transaction(connection);
        const data::SyncRepository firearms = models::firearmKind().repo(*database);
        for (int i = 0; i < items; ++i)
            firearms.saveOn(connection,
                            data::Record{{"make", QStringLiteral("Make %1").arg(i % 40)},
                                         {"model", QStringLiteral("Model %1").arg(i)},
                                         {"firearmType", kTypes[i % kTypes.size()]},
                                         {"serialNumber", QStringLiteral("SN%1").arg(i * 7919)},
                                         {"notes", QStringLiteral("Bought at the spring show.")},
                                         {"storageLocation", QStringLiteral("Safe %1").arg(i % 3)}});
        transaction.commit();
    });
    bench::runEventsUntil([&] { return writing.isFinished(); });
}

int makeCollection(int items, const QString& folder)
{
    AppState state(bench::keptKeyOptions(folder));
    if (!bench::openKeptCollection(state))
        return 1;
    fill(state, items);
    std::printf("made\n");
    return 0;
}

// One run: the program started over the collection, unlocked as soon as its lock screen is
// painted; then the item list opened and one firearm due for cleaning saved. Prints the unlock's
// longest gap, its idle timer's, the milliseconds until the home was painted, the memory after
// unlocking and before the program was made, then the save's longest gap, its idle timer's and
// the milliseconds until the notifications tab counted it.
int measureRun(int items, const QString& folder)
{
    const double beforeMb = bench::residentMegabytes();
    QMainWindow window;
    window.resize(1280, 800);
    auto view = AppView::create(window.size(), {}, bench::keptKeyOptions(folder));
    if (!view)
        return 1;
    window.setCentralWidget(view->widget());
    window.show();
    ui::OxvaleApp* root = view->root();
    if (!bench::runEventsUntil([&] { return root->screen() == ui::OxvaleApp::Screen::locked; }))
        return 1;
    bool lockPainted = false;
    view->callAfterNextFrame([&] { lockPainted = true; });
    view->forceRedraw();
    bench::runEventsUntil([&] { return lockPainted; });

    std::optional<UiGapWatch> unlockGaps(std::in_place);
    QElapsedTimer timer;
    timer.start();
    QCoro::Task<security::PinResult> unlocking = view->state().unlockWithPin(bench::kBenchPin);
    if (!bench::runEventsUntil([&] { return root->screen() == ui::OxvaleApp::Screen::unlocked; }, 120'000)) {
        std::fprintf(stderr, "The program did not unlock.\n");
        return 1;
    }
    bool homePainted = false;
    view->callAfterNextFrame([&] { homePainted = true; });
    view->forceRedraw();
    bench::runEventsUntil([&] { return homePainted; });
    const double homeMs = bench::elapsedMs(timer);
    // Settled: the notifications tab has its list.
    auto* notifications = root->findChild<ui::NotificationsScreen*>(QStringLiteral("notifications-screen"));
    bench::runEventsUntil([&] { return notifications && notifications->hasPair(); });
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
    const double unlockGap = unlockGaps->longestMs();
    const double unlockMs = bench::elapsedMs(timer);
    unlockGaps.reset();
    const double afterMb = bench::residentMegabytes();
    const double unlockIdle = idleGap(unlockMs);

    auto* navigator = root->findChild<ui::Navigator*>();
    models::HomeSection section;
    section.id = QStringLiteral("all");
    section.kindId = models::firearmKind().id();
    auto* list = new ui::ItemListScreen(view->state(), models::firearmKind(), section);
    (void)navigator->push(list);
    bench::runEventsUntil([&] { return list->model()->rowCount() >= items; });
    // Each run adds one due item to the collection: the tab counts one more than before.
    QFuture<qint64> counting = view->state().db()->run([](data::Connection& c) {
        data::Statement select = c.prepare(QStringLiteral("SELECT count(*) FROM firearms WHERE make = 'Saved'"));
        select.step();
        return select.int64(0);
    });
    bench::runEventsUntil([&] { return counting.isFinished(); });
    const int dueBefore = int(counting.result());
    int counted = -1;
    QObject::connect(notifications, &ui::NotificationsScreen::attentionCounted,
                     [&counted](int count) { counted = count; });

    const qint64 cleaned = QDateTime::currentDateTime().addDays(-40).toMSecsSinceEpoch();
    const data::Record due{
        {"make", "Saved"}, {"model", "Due"}, {"cleaningIntervalDays", qint64(30)}, {"lastCleanedDate", cleaned}};
    std::optional<UiGapWatch> saveGaps(std::in_place);
    timer.restart();
    QCoro::Task<QString> saving = models::firearmKind().repo(*view->state().db()).save(due);
    bench::runEventsUntil([&] { return counted == dueBefore + 1; });
    const double shownMs = bench::elapsedMs(timer);
    const double saveGap = saveGaps->longestMs();
    saveGaps.reset();
    const double saveIdle = idleGap(shownMs);
    std::printf("%.1f %.1f %.1f %.1f %.1f %.1f %.1f %.1f\n", unlockGap, unlockIdle, homeMs, afterMb, beforeMb, saveGap,
                saveIdle, shownMs);
    std::fflush(stdout);
    // The tab counts a list before it has laid it out: its texts are still being measured on the
    // pool, which must end while the application (and its fonts) is still there.
    QThreadPool::globalInstance()->waitForDone();
    return 0;
}

// The item counts: QUELBROOK_BENCH_ITEMS ("1000,10000") when set, else 1,000, 10,000 and 50,000.
std::vector<int> itemCounts()
{
    std::vector<int> counts;
    for (const QString& word : qEnvironmentVariable("QUELBROOK_BENCH_ITEMS").split(u',', Qt::SkipEmptyParts))
        if (const int count = word.toInt(); count > 0)
            counts.push_back(count);
    return counts.empty() ? std::vector<int>{1'000, 10'000, 50'000} : counts;
}

QString ms(const std::vector<double>& samples) { return bench::describe(bench::spreadOf(samples), "ms", 0); }

} // namespace

bool isAttentionLine(const QString& name)
{
    return name == QLatin1String("unlock") || name == QLatin1String("notifications");
}

int attentionChild(int argc, char** argv)
{
    if (argc < 5)
        return 2;
    const QByteArray mode(argv[2]);
    const int items = std::atoi(argv[3]);
    const QString folder = QString::fromLocal8Bit(argv[4]);
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("XDG_DATA_HOME", folder.toUtf8());
    const auto application = startApplicationModule(argc, argv);
    return mode == "make" ? makeCollection(items, folder) : measureRun(items, folder);
}

void attentionResponsiveness(const char* program, const QString& only)
{
    if (!only.isEmpty() && !isAttentionLine(only))
        return;
    for (const int items : itemCounts()) {
        QTemporaryDir folder;
        const QStringList common{QString::number(items), folder.path()};
        std::vector<double> figures[8];
        try {
            bench::childOutput(program, QStringList{QString::fromLatin1(attentionChildArgument), "make"} + common,
                               1'800'000);
            for (int run = 0; run < kAttentionRuns; ++run) {
                const QStringList words = bench::childFigures(
                    program, QStringList{QString::fromLatin1(attentionChildArgument), "run"} + common, 8, 1'800'000);
                for (int i = 0; i < 8; ++i)
                    figures[i].push_back(words[i].toDouble());
            }
        } catch (const std::exception& error) {
            std::printf("  at %d firearms: %s\n", items, error.what());
            continue;
        }
        const QString count = QLocale(QLocale::English).toString(items);
        std::printf("  %-45s %s / %s; the home painted %s after the PIN (goal <= 1 s at 50,000); memory %.0f MB "
                    "after unlocking, %.0f MB before the program was made\n",
                    qPrintable(QStringLiteral("unlock, %1 firearms").arg(count)), qPrintable(ms(figures[0])),
                    qPrintable(ms(figures[1])), qPrintable(ms(figures[2])), bench::spreadOf(figures[3]).median,
                    bench::spreadOf(figures[4]).median);
        std::printf("  %-45s %s / %s; the tab counted it %s after the save\n",
                    qPrintable(QStringLiteral("notifications, one save, %1 firearms").arg(count)),
                    qPrintable(ms(figures[5])), qPrintable(ms(figures[6])), qPrintable(ms(figures[7])));
        std::fflush(stdout);
    }
}
