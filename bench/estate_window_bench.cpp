/*
 * Measures making an estate packet through the real window: time, UI thread gaps, memory and how
 * fast Cancel answers. The parent first has a sweep child make a collection in a temporary folder,
 * then starts one child per run on that folder. Each child opens the unlocked window, drives the
 * estate page by its widgets' object names, and prints one line of tab-separated figures with the
 * step names at the end. The parent takes the spread of each column by its index, so the order in
 * measure(), the column count and the indexes in estateWindowBench() belong together.
 */
#include "bench/estate_window_bench.h"

#include "app/main.h"
#include "app/ui/screens/estate/estate_screen.h"
#include "app/ui/shell/oxvale_app.h"
#include "bench/child_figures.h"
#include "bench/process_memory.h"
#include "bench/repeated.h"
#include "bench/sweep_bench.h"
#include "bench/sweep_driver.h"
#include "bench/sweep_steps.h"
#include "bench/kept_collection.h"
#include "tests/support/ui_gap_watch.h"

#include <QElapsedTimer>
#include <QLabel>
#include <QLocale>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTimer>

#include <cstdio>
#include <cstdlib>
#include <string_view>

namespace {

using namespace bench::sweep;

// How long the program is left alone before and after a packet for its memory to settle.
constexpr int kSettleMs = 3'000;
// The shares of a whole packet's time at which the cancelled runs press Cancel.
constexpr double kCancelShares[] = {0.25, 0.5, 0.75};
// After how many cancelled packets one is made again.
constexpr qsizetype kCancelledBeforeAgain = 2;
const QString kProgress = QStringLiteral("estate-progress");

// The steps the progress line names, in the order it named them: the line's words before a
// colon, or the line with its numbers taken out.
class StepNames {
public:
    explicit StepNames(QWidget* root) : root_(root)
    {
        // The line is polled, so a step that comes and goes between two looks, 10 ms or more
        // apart, can be missed.
        timer_.setInterval(10);
        QObject::connect(&timer_, &QTimer::timeout, [this] { look(); });
        timer_.start();
    }
    QString joined() const { return names_.join(QStringLiteral(" > ")); }

private:
    void look()
    {
        auto* line = qobject_cast<QLabel*>(findShown(root_, kProgress + QStringLiteral("-count")));
        if (!line || line->text().isEmpty())
            return;
        // "Pages: 3 of 12" becomes "Pages", and "Page 3 of 1,200" becomes "Page # of #", so a
        // counting line stays one name.
        QString name = line->text().section(u':', 0, 0);
        name.replace(QRegularExpression(QStringLiteral("[0-9][0-9,.]*")), QStringLiteral("#"));
        // Only repeats in a row are dropped; a step that comes back after another is named again.
        if (names_.isEmpty() || names_.last() != name)
            names_ << name;
    }

    QWidget* root_;
    QTimer timer_;
    QStringList names_;
};

ui::EstateScreen* estatePage(Window& window)
{
    // The cast is unchecked: the widget found under this object name has to be a ui::EstateScreen.
    return static_cast<ui::EstateScreen*>(
        window.openAdminEntry(QStringLiteral("admin-estate"), QStringLiteral("estate-screen")));
}

// From "Create estate packet" through the pick dialog's "Continue": the job is under way.
void startPacket(Window& window, QWidget* page)
{
    click(page, QStringLiteral("estate-report"));
    click(window.root, QStringLiteral("estate-confirm-yes"));
    waitShown(window.root, QStringLiteral("estate-pick-list"));
    click(window.root, QStringLiteral("estate-pick-continue"));
}

// More than a test: waitUntil() calls it again and again, and whenever the problems question is
// showing it presses yes, so that a packet with problems still reaches its page instead of leaving
// the wait hanging on the question.
bool packetShown(const Window& window)
{
    if (QWidget* keep = findShown(window.root, QStringLiteral("estate-problems-yes")))
        tap(keep);
    return window.top() && window.top()->objectName() == QLatin1String("estate-packet-screen");
}

// One whole packet, then the same cancelled at each share of its time; the figures of the line.
QString measure(Window& window, bool cancels)
{
    ui::EstateScreen* page = estatePage(window);
    // The page's own loading has to be over and settled before the idle figure is read, since the
    // later memory figures are given as differences from it.
    waitUntil(QStringLiteral("the estate page loaded"), [&] { return page->isLoaded(); });
    runFor(kSettleMs);
    const double idle = bench::residentMegabytes();
    // From here the peak counts afresh, without what opening the window and loading the page took.
    bench::resetPeakMemory();
    QElapsedTimer clock;
    // Held in optionals so that both can be ended as soon as the packet's page shows; neither runs
    // on through the settling and the cancelled packets.
    std::optional<UiGapWatch> watch(std::in_place);
    std::optional<StepNames> steps(std::in_place, window.root);
    clock.start();
    startPacket(window, page);
    waitUntil(QStringLiteral("the packet's page"), [&] { return packetShown(window); });
    const double seconds = double(clock.nsecsElapsed()) / 1e9;
    const double ownMs = watch->longestOwnMs();
    const double gapMs = watch->longestMs();
    watch.reset();
    const QString named = steps->joined();
    steps.reset();
    window.back();
    // A new packet is started only after the page is no longer busy, here and after every later
    // run.
    waitUntil(QStringLiteral("the estate page free again"), [&] { return !page->isBusy(); });
    runFor(kSettleMs);
    // Read before the cancelled runs, so that it belongs to the first packet alone.
    const double peak = bench::peakMegabytes();
    const double after = bench::residentMegabytes();

    // A packet made again once two were cancelled: what its runs left behind adds up here.
    double afterAgain = -1;
    const auto makeAgain = [&] {
        startPacket(window, page);
        waitUntil(QStringLiteral("the packet's page"), [&] { return packetShown(window); });
        window.back();
        waitUntil(QStringLiteral("the estate page free again"), [&] { return !page->isBusy(); });
        runFor(kSettleMs);
        afterAgain = bench::residentMegabytes();
    };
    QStringList answers;
    for (const double share : kCancelShares) {
        // Each share adds exactly one answer, -1 where nothing was measured, because the answers
        // fill three fixed columns of the line.
        if (!cancels) {
            answers << QStringLiteral("-1");
            continue;
        }
        // True once, before the run at 0.75. The count is of answers, so a run that was done
        // before its Cancel counts too.
        if (answers.size() == kCancelledBeforeAgain)
            makeAgain();
        startPacket(window, page);
        // The moment comes from the first packet's time: if that took 10 s, Cancel is pressed 2.5,
        // 5 and 7.5 s after the start.
        runFor(int(seconds * 1000 * share));
        QWidget* cancel = findShown(window.root, kProgress + QStringLiteral("-cancel"));
        // No Cancel button means the packet was done first; its page is then awaited and left, so
        // that the next run starts from the estate page.
        if (!cancel) {
            waitUntil(QStringLiteral("the packet's page"), [&] { return packetShown(window); });
            window.back();
            waitUntil(QStringLiteral("the estate page free again"), [&] { return !page->isBusy(); });
            answers << QStringLiteral("-1");
            continue;
        }
        QElapsedTimer answer;
        answer.start();
        tap(cancel);
        waitUntil(QStringLiteral("the cancelled packet"), [&] { return !page->isBusy(); });
        answers << QString::number(double(answer.nsecsElapsed()) / 1e6, 'f', 0);
    }
    // Ten markers but eleven numbers and a text, since %7 holds three answers with tabs between
    // them. The step names go in last, so nothing in them can be taken for a marker.
    return QStringLiteral("%1\t%2\t%3\t%4\t%5\t%6\t%7\t%8\t%9\t%10")
        .arg(seconds, 0, 'f', 2)
        .arg(ownMs, 0, 'f', 1)
        .arg(gapMs, 0, 'f', 1)
        .arg(idle, 0, 'f', 0)
        .arg(peak - idle, 0, 'f', 0)
        .arg(after - idle, 0, 'f', 0)
        .arg(answers.join(u'\t'))
        .arg(afterAgain < 0 ? -1 : afterAgain - idle, 0, 'f', 0)
        .arg(bench::lifetimePeakMegabytes() - idle, 0, 'f', 0)
        .arg(named);
}

int runPackets(int items, const QString& folder, bool cancels)
{
    const std::unique_ptr<UnlockedWindow> shown = unlockedWindow(items, folder);
    runFor(kSettleMs);
    std::printf("@\t%s\n", qPrintable(measure(shown->window, cancels)));
    // Sends the line out before the window is torn down on return.
    std::fflush(stdout);
    return 0;
}

} // namespace

int estateWindowChild(int argc, char** argv)
{
    if (argc < 4)
        return 2;
    const int items = std::atoi(argv[2]);
    const QString folder = QString::fromLocal8Bit(argv[3]);
    // Both variables are set before the application starts, so that it runs without a display and
    // looks for its data under the folder the parent passed.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("XDG_DATA_HOME", folder.toUtf8());
    // Made outside the try block, so it outlives the window that runPackets() opens and closes.
    const auto application = startApplicationModule(argc, argv);
    try {
        // A fifth word "whole" leaves out the cancelled runs (for a profiler's run of one packet).
        return runPackets(items, folder, argc < 5 || std::string_view(argv[4]) != "whole");
    } catch (const std::exception& error) {
        std::fprintf(stderr, "The estate packet bench stopped: %s\n", error.what());
        return 1;
    }
}

void estateWindowBench(const char* program, int items)
{
    const QLocale english(QLocale::English);
    std::printf("The estate packet in the window at %s items, from Create until its page shows (load average %s at "
                "the start)\n",
                qPrintable(english.toString(items)), qPrintable(bench::loadAverage()));
    std::fflush(stdout);
    // Three times and gaps, idle, two differences from idle, three Cancel answers, the packet made
    // again and the whole run's peak; the step names follow as the rest.
    constexpr int columns = 11;
    const int runs = bench::benchRuns();
    bench::ChildRuns made;
    try {
        // Lives until the last run is over and is removed on leaving the block, also after a
        // failure. The results are kept outside it.
        QTemporaryDir folder;
        const QStringList common{QString::number(items), folder.path()};
        bench::childOutput(program, QStringList{QString::fromLatin1(sweepChildArgument), QStringLiteral("make")} + common,
                           3600 * 1000);
        made = bench::childRuns(program, QStringList{QString::fromLatin1(estateWindowChildArgument)} + common, columns, runs);
    } catch (const std::exception& error) {
        std::printf("  %s\n", error.what());
        return;
    }
    const std::vector<std::vector<double>>& figures = made.figures;
    const QStringList& named = made.rest;
    // Takes a column, not a run. A -1 goes in like any other value: of -1, 180 and 200 the median
    // is 180.
    const auto median = [&](int i) { return bench::spreadOf(figures[size_t(i)]); };
    std::printf("  Medians of %d runs, each in a fresh process (goals: UI gap <= 50 ms, peak <= 300 MB over idle, after "
                "<= 50 MB over idle, Cancel <= 500 ms). Load average %s at the end.\n",
                runs, qPrintable(bench::loadAverage()));
    std::printf("  took %s; UI thread's longest own gap %s (with waits %s); peak over idle %s\n",
                qPrintable(bench::describe(median(0), "s", 1)), qPrintable(bench::describe(median(1), "ms", 0)),
                qPrintable(bench::describe(median(2), "ms", 0)), qPrintable(bench::describe(median(4), "MB", 0)));
    // The memory before and after side by side: idle, then what was still held once the page was left.
    std::printf("  memory idle before %.0f MB; after leaving, over idle: the packet made %s, made once two were "
                "cancelled %s (-1: not measured); the whole run's peak over idle %s\n",
                median(3).median, qPrintable(bench::describe(median(5), "MB", 0)),
                qPrintable(bench::describe(median(9), "MB", 0)), qPrintable(bench::describe(median(10), "MB", 0)));
    // Columns 6 to 8 hold the answers in the order of kCancelShares.
    for (int i = 0; i < 3; ++i)
        std::printf("  Cancel at %.0f%% of the time answered %s (-1: the packet was done first)\n", kCancelShares[i] * 100,
                    qPrintable(bench::describe(median(6 + i), "ms", 0)));
    std::printf("  Steps the progress named: %s\n", qPrintable(named.join(u' ')));
    std::fflush(stdout);
}
