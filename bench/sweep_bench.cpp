// The program as a person meets it over a large collection: started behind its lock over a
// collection made by a first child, unlocked, then every screen opened and every action run on
// the one window by a second child (bench/sweep_steps.cpp), a 5 ms timer on the UI thread noting
// its longest gap (tests/support/ui_gap_watch.h) through each action, until what the action opens
// is usable, then through a few quiet seconds after it, then with nothing running for as long as
// the action took, up to ten seconds (both shorter where the next step needs the action's undo
// window still open).

#include "bench/sweep_bench.h"

#include "app/app_view.h"
#include "app/main.h"
#include "app/ui/shell/oxvale_app.h"
#include "bench/child_figures.h"
#include "bench/kept_collection.h"
#include "bench/sweep_collection.h"
#include "bench/sweep_driver.h"
#include "bench/sweep_files.h"
#include "bench/sweep_run.h"
#include "bench/sweep_steps.h"
#include "bench/task_result.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLocale>
#include <QMainWindow>
#include <QMap>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace {

constexpr double kGoalMs = 50;
constexpr double kGoalRatio = 12;
// The timer's tick: a gap below it is no cost, so a ratio is taken over at least this.
constexpr double kFloorMs = 5;

int makeSweepCollection(int items, const QString& folder)
{
    AppState state(bench::keptKeyOptions(folder));
    if (!bench::openKeptCollection(state)) {
        std::fprintf(stderr, "The sweep's collection did not open.\n");
        return 1;
    }
    bench::sweep::fillCollection(state, items);
    bench::sweep::saveBackup(state, folder);
    return 0;
}

// The ids the steps open, found by the serial numbers and the name the collection gave them.
void findItems(bench::sweep::Window& window)
{
    data::SharedDatabase database = window.view->state().db();
    QFuture<QStringList> finding = database->run([](data::Connection& c) {
        QStringList ids;
        for (const QString& serial : {bench::sweep::kLoggedSerial, bench::sweep::kPhotographedSerial}) {
            data::Statement select = c.prepare(QStringLiteral("SELECT id FROM firearms WHERE serial_number = ?"));
            select.bind(1, serial);
            ids << (select.step() ? select.text(0) : QString());
        }
        data::Statement trust = c.prepare(QStringLiteral("SELECT id FROM trusts WHERE name = ?"));
        trust.bind(1, bench::sweep::kTrustName);
        ids << (trust.step() ? trust.text(0) : QString());
        return ids;
    });
    const QStringList ids = bench::finished(std::move(finding));
    window.loggedId = ids[0];
    window.photographedId = ids[1];
    window.trustId = ids[2];
}

// Runs the steps of the screen named (all when none) and prints a line for each:
// "@" and, tab-separated, the screen, the action, the gap and own gap in milliseconds during
// the action, the same after it and with nothing running, the seconds it took, and what failed.
int runSweep(int items, const QString& folder, const QString& only)
{
    QMainWindow window;
    window.resize(1280, 800);
    auto view = AppView::create(window.size(), {}, bench::keptKeyOptions(folder));
    if (!view)
        return 1;
    window.setCentralWidget(view->widget());
    window.show();
    file_dialogs::FilePickerPlatform::setInstance(std::make_shared<bench::sweep::SweepFilePicker>(folder));
    bench::sweep::Window driven;
    driven.folder = folder;
    driven.view = view.get();
    driven.root = view->root();
    driven.pin = bench::kBenchPin;
    driven.items = items;
    bench::sweep::waitUntil(QStringLiteral("the lock screen"),
                            [&] { return driven.root->screen() == ui::OxvaleApp::Screen::locked; });
    bench::sweep::runFor(500);
    QString failedScreen;
    for (const bench::sweep::Step& step : bench::sweep::sweepSteps()) {
        if (!only.isEmpty() && step.screen != only && step.screen != QLatin1String("start"))
            continue;
        QString status;
        bench::sweep::Watched during;
        double seconds = 0;
        if (step.screen == failedScreen) {
            status = QStringLiteral("not run: an earlier step of the screen failed");
        } else {
            const bench::sweep::StepRun run = bench::sweep::runStep(step, driven);
            during = run.during;
            seconds = run.seconds;
            status = run.status;
            if (run.failed) {
                failedScreen = step.screen;
                // What the window showed, for whoever mends the step.
                if (qEnvironmentVariableIsSet("QUELBROOK_SWEEP_SHOW_FAILED")) {
                    QStringList shown;
                    for (QWidget* widget : window.findChildren<QWidget*>())
                        if (widget->isVisible() && !widget->objectName().isEmpty())
                            shown << widget->objectName() + (widget->isEnabled() ? QString() : QStringLiteral("(disabled)"));
                    std::fprintf(stderr, "  shown: %s\n", qPrintable(shown.join(u' ')));
                }
                // A job the step started must not run on under the steps after it.
                if (const QString stopped = bench::sweep::stopJob(driven); !stopped.isEmpty())
                    status += QStringLiteral("; ") + stopped;
            }
            if (step.screen == QLatin1String("start") && !run.failed)
                findItems(driven);
        }
        const int lateMs = step.quietMs > 0 ? std::min(step.lateMs, step.quietMs / 2) : step.lateMs;
        // With nothing running for as long as the action took, up to ten seconds: enough beside a
        // job of a minute.
        int idleMs = std::clamp(int(seconds * 1000), 100, 10'000);
        if (step.quietMs > 0)
            idleMs = std::min(idleMs, std::max(100, step.quietMs - lateMs));
        const bool ran = !status.startsWith(QStringLiteral("not run"));
        const bench::sweep::Watched after = ran ? bench::sweep::quiet(lateMs) : bench::sweep::Watched{};
        const bench::sweep::Watched idle = ran ? bench::sweep::quiet(idleMs) : bench::sweep::Watched{};
        std::printf("@\t%s\t%s\t%.1f\t%.1f\t%.1f\t%.1f\t%.1f\t%.1f\t%.2f\t%s\n", qPrintable(step.screen),
                    qPrintable(step.action), during.gapMs, during.ownMs, after.gapMs, after.ownMs, idle.gapMs, idle.ownMs,
                    seconds, qPrintable(status.simplified()));
        std::fflush(stdout);
        // The same as it comes, for whoever watches a long run.
        std::fprintf(stderr, "  sweep at %d: %s: %s: %.0f ms, %.0f ms after; %s\n", items, qPrintable(step.screen),
                     qPrintable(step.action), during.ownMs, after.ownMs, qPrintable(status.simplified()));
    }
    return 0;
}

// One action's figures at one item count.
struct Line {
    double gapMs = 0;
    double ownMs = 0;
    double lateMs = 0;
    double lateOwnMs = 0;
    double idleMs = 0;
    double idleOwnMs = 0;
    double seconds = 0;
    QString status;
};

using Lines = QMap<QString, Line>;

QString keyOf(const QString& screen, const QString& action)
{
    return screen + QStringLiteral(": ") + action;
}

// The lines of a child's run, by "screen: action", and the order they came in.
Lines parse(const QString& output, QStringList& order)
{
    Lines lines;
    for (const QString& text : output.split(u'\n')) {
        const QStringList words = text.split(u'\t');
        if (words.size() < 11 || words[0] != QLatin1String("@"))
            continue;
        const QString key = keyOf(words[1], words[2]);
        if (!order.contains(key))
            order << key;
        lines[key] = Line{words[3].toDouble(), words[4].toDouble(), words[5].toDouble(), words[6].toDouble(),
                          words[7].toDouble(), words[8].toDouble(), words[9].toDouble(), words[10]};
    }
    return lines;
}

// Runs the child to its end, its error output passed on as it comes; its standard output.
QString runSweepChild(const char* program, const QStringList& arguments)
{
    QProcess child;
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(QString::fromLocal8Bit(program), arguments);
    if (!child.waitForFinished(4 * 3600 * 1000) || child.exitStatus() != QProcess::NormalExit || child.exitCode() != 0)
        throw std::runtime_error("the sweep's child failed");
    return QString::fromUtf8(child.readAllStandardOutput());
}

QString ms(double value)
{
    return QString::number(value, 'f', 0) + QStringLiteral(" ms");
}

} // namespace

int sweepChild(int argc, char** argv)
{
    if (argc < 5)
        return 2;
    const QByteArray mode(argv[2]);
    const int items = std::atoi(argv[3]);
    const QString folder = QString::fromLocal8Bit(argv[4]);
    const QString only = argc > 5 ? QString::fromLocal8Bit(argv[5]) : QString();
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("XDG_DATA_HOME", folder.toUtf8());
    const auto application = startApplicationModule(argc, argv);
    try {
        return mode == "make" ? makeSweepCollection(items, folder) : runSweep(items, folder, only);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "The sweep stopped: %s\n", error.what());
        return 1;
    }
}

void sweepBench(const char* program, const QString& only, std::vector<int> counts)
{
    const QStringList screens = bench::sweep::sweepScreens();
    if (only == QLatin1String("list")) {
        std::printf("The sweep's screens: %s\n", qPrintable(screens.join(QStringLiteral(", "))));
        return;
    }
    if (!only.isEmpty() && !screens.contains(only)) {
        std::printf("The sweep has no screen called %s; the screens are: %s\n", qPrintable(only),
                    qPrintable(screens.join(QStringLiteral(", "))));
        return;
    }
    if (counts.size() < 2)
        counts = {3'000, 30'000};
    const int small = counts.front();
    const int large = counts.back();
    const QLocale english(QLocale::English);
    std::printf("Sweep of every screen and action over a collection (load average %s at the start)\n",
                qPrintable(bench::loadAverage()));
    std::fflush(stdout);
    QStringList order;
    std::vector<Lines> runs;
    try {
        for (const int items : {small, large}) {
            QTemporaryDir folder;
            const QStringList common{QString::number(items), folder.path()};
            runSweepChild(program, QStringList{QString::fromLatin1(sweepChildArgument), "make"} + common);
            QStringList arguments = QStringList{QString::fromLatin1(sweepChildArgument), "run"} + common;
            if (!only.isEmpty())
                arguments << only;
            runs.push_back(parse(runSweepChild(program, arguments), order));
        }
    } catch (const std::exception& error) {
        std::printf("  %s\n", error.what());
        return;
    }
    std::printf("UI thread's longest gap less its waits for a processor, at %s and %s items, with the idle timer for "
                "as long beside the larger; ratio of the two (each taken as at least %.0f ms); late: the longest gap "
                "in the quiet seconds after the action. Goals: <= %.0f ms at %s, <= %.0fx, late <= %.0f ms. "
                "(Load average %s at the end.)\n",
                qPrintable(english.toString(small)), qPrintable(english.toString(large)), kFloorMs, kGoalMs,
                qPrintable(english.toString(large)), kGoalRatio, kGoalMs, qPrintable(bench::loadAverage()));
    std::printf("  %-62s %9s %9s %9s %7s %9s %7s  %s\n", "screen: action", qPrintable(english.toString(small)),
                qPrintable(english.toString(large)), "idle", "ratio", "late", "took", "over goal");
    for (const QString& key : order) {
        const Line a = runs[0].value(key);
        const Line b = runs[1].value(key);
        const double ratio = std::max(b.ownMs, kFloorMs) / std::max(a.ownMs, kFloorMs);
        QStringList over;
        if (b.ownMs > kGoalMs)
            over << QStringLiteral("> %1 ms").arg(kGoalMs);
        if (ratio > kGoalRatio)
            over << QStringLiteral("> %1x").arg(kGoalRatio);
        if (b.lateOwnMs > kGoalMs)
            over << QStringLiteral("late");
        for (const Line* line : {&a, &b})
            if (line->status != QLatin1String("ok"))
                over << line->status;
        std::printf("  %-62s %9s %9s %9s %6.1fx %9s %6.1fs  %s\n", qPrintable(key), qPrintable(ms(a.ownMs)),
                    qPrintable(ms(b.ownMs)), qPrintable(ms(b.idleOwnMs)), ratio, qPrintable(ms(b.lateOwnMs)), b.seconds,
                    qPrintable(over.join(QStringLiteral("; "))));
    }
    std::fflush(stdout);
}
