#include "bench/report_job_bench.h"

#include "app/app_view.h"
#include "app/main.h"
#include "app/reports/estate/estate_report.h"
#include "app/reports/report_file.h"
#include "app/services/estate_gathering.h"
#include "app/ui/screens/reports/ad_ledger_screen.h"
#include "app/ui/screens/reports/collection_report_screen.h"
#include "app/ui/screens/reports/pdf_output_screen.h"
#include "app/ui/screens/reports/pdf_printing.h"
#include "app/ui/shell/oxvale_app.h"
#include "bench/child_figures.h"
#include "bench/process_memory.h"
#include "bench/repeated.h"
#include "bench/sweep_bench.h"
#include "bench/sweep_driver.h"
#include "bench/sweep_steps.h"
#include "bench/kept_collection.h"
#include "tests/support/ui_gap_watch.h"

#include <QAbstractItemView>
#include <QCoroTask>
#include <QElapsedTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QLabel>
#include <QLocale>
#include <QPdfDocument>
#include <QPdfView>
#include <QPrinter>
#include <QScrollBar>
#include <QProcess>
#include <QTemporaryDir>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>

namespace {

using namespace bench::sweep;

// How long after the preview shows the UI thread is still watched: its pages are drawn then.
constexpr int kPreviewWatchMs = 2'000;
// The stops of the preview's scroll bar on the way to its end, as a person scrolls through it.
constexpr int kScrollStops = 24;
// How long the program is left alone before and after a report for its memory to settle.
constexpr int kSettleMs = 3'000;
// The name of the progress dialog of the report jobs, whose Cancel the cancelled runs press.
const QString kCancel = QStringLiteral("report-progress-cancel");
const QString kProgressLine = QStringLiteral("report-progress-count");

// One report as the bench drives it: the page that offers it, opened ready, and its button.
struct Report {
    QString name;
    std::function<QWidget*(Window&)> open;
    QString create;
    std::function<bool(QWidget*)> busy;
};

std::vector<Report> benchReports()
{
    return {
        {QStringLiteral("collection report"),
         [](Window& w) { return w.openAdminEntry(QStringLiteral("admin-collection-report"), QStringLiteral("collection-report-screen")); },
         QStringLiteral("create-collection-report"),
         [](QWidget* page) { return static_cast<ui::CollectionReportScreen*>(page)->isBusy(); }},
        {QStringLiteral("A&D ledger PDF"),
         [](Window& w) {
             QWidget* page = w.openAdminEntry(QStringLiteral("admin-a-and-d-ledger"), QStringLiteral("ad-ledger-screen"));
             waitShown(page, QStringLiteral("ad-ledger-list"));
             runFor(kSettleMs);
             return page;
         },
         QStringLiteral("ad-create-pdf"), [](QWidget* page) { return static_cast<ui::AdLedgerScreen*>(page)->isBusy(); }},
    };
}

ui::PdfOutputScreen* shownPreview(const Window& window)
{
    auto* output = qobject_cast<ui::PdfOutputScreen*>(window.top());
    if (!output || !output->document() || output->document()->status() != QPdfDocument::Status::Ready ||
        output->document()->pageCount() == 0)
        return nullptr;
    return output;
}

// Whether the preview shows a drawn page where it is scrolled to: a dark pixel of its text in
// the part of the view in sight (a page not drawn yet is blank).
bool previewDrawn(QPdfView* view)
{
    const QImage shown = view->viewport()->grab().toImage();
    for (int y = 0; y < shown.height(); y += 2) {
        for (int x = 0; x < shown.width(); x += 2) {
            if (qGray(shown.pixel(x, y)) < 80)
                return true;
        }
    }
    return false;
}

// Scrolls the preview from its start to its end in stops, as a person scrolls through it,
// waiting at each until its pages there are drawn.
void scrollToEnd(ui::PdfOutputScreen* output)
{
    auto* view = output->findChild<QPdfView*>(QStringLiteral("pdf-preview"));
    if (!view)
        throw SweepStepFailed("the preview has no view");
    QScrollBar* bar = view->verticalScrollBar();
    for (int stop = 1; stop <= kScrollStops; ++stop) {
        bar->setValue(int(qint64(bar->maximum()) * stop / kScrollStops));
        waitUntil(QStringLiteral("the preview drawn where it is scrolled to"), [&] { return previewDrawn(view); });
    }
}

// What one run of a report measured, and its line for the parent.
// The moments at which the cancelled runs press Cancel: early in laying out (the pages being
// counted), early in writing the pages, and at a third of the time the whole report took.
enum class CancelMoment { layingOut, writing, third };
constexpr CancelMoment kCancelMoments[] = {CancelMoment::layingOut, CancelMoment::writing, CancelMoment::third};
constexpr int kCancelColumns = int(std::size(kCancelMoments));
// The figures of a run's line: time, own gap, gap, idle, peak, after, pages, then the cancels.
constexpr int kColumns = 7 + kCancelColumns;
const char* const kCancelMomentNames[] = {"early in laying out", "early in writing", "at a third of the time"};

struct RunFigures {
    double seconds;
    double ownMs;
    double gapMs;
    double idle;
    double peak;
    double after;
    std::vector<double> cancelMs; // by moment; -1 where the report was done first
    int pages;
};

QString figuresLine(const RunFigures& run)
{
    QStringList cancels;
    for (const double ms : run.cancelMs)
        cancels << QString::number(ms, 'f', 0);
    while (cancels.size() < kCancelColumns)
        cancels << QStringLiteral("-1");
    return QStringLiteral("%1\t%2\t%3\t%4\t%5\t%6\t%7\t%8")
        .arg(run.seconds, 0, 'f', 2)
        .arg(run.ownMs, 0, 'f', 1)
        .arg(run.gapMs, 0, 'f', 1)
        .arg(run.idle, 0, 'f', 0)
        .arg(run.peak - run.idle, 0, 'f', 0)
        .arg(run.after - run.idle, 0, 'f', 0)
        .arg(run.pages)
        .arg(cancels.join(u'\t'));
}

// The start of a measured run: the program left alone to settle, its memory then, its peak
// counted anew from there, the UI thread watched and the clock started.
struct MeasuredRun {
    MeasuredRun()
    {
        runFor(kSettleMs);
        idle = bench::residentMegabytes();
        bench::resetPeakMemory();
        watch.emplace();
        clock.start();
    }
    double idle = 0;
    std::optional<UiGapWatch> watch;
    QElapsedTimer clock;
};

// Whether the progress dialog's line says the job is at the moment.
bool progressSays(const Window& window, CancelMoment moment)
{
    const auto* line = qobject_cast<QLabel*>(findShown(window.root, kProgressLine));
    if (!line)
        return false;
    return line->text().startsWith(moment == CancelMoment::layingOut ? QStringLiteral("Laying out")
                                                                     : QStringLiteral("Writing page"));
}

// The report made again and cancelled at the moment: how soon the page is free again after
// Cancel is pressed, or -1 when the report was done first.
double cancelledAt(Window& window, const Report& report, QWidget* page, CancelMoment moment, double seconds)
{
    click(page, report.create);
    if (moment == CancelMoment::third)
        runFor(int(seconds * 1000 / 3));
    else
        waitUntil(QStringLiteral("the moment to cancel"),
                  [&] { return progressSays(window, moment) || shownPreview(window) != nullptr; });
    if (QWidget* cancel = findShown(window.root, kCancel)) {
        QElapsedTimer answer;
        answer.start();
        tap(cancel);
        waitUntil(QStringLiteral("the cancelled report"), [&] { return !report.busy(page); });
        return double(answer.nsecsElapsed()) / 1e6;
    }
    waitUntil(QStringLiteral("the preview"), [&] { return shownPreview(window) != nullptr; });
    window.back();
    waitUntil(QStringLiteral("the report page free again"), [&] { return !report.busy(page); });
    return -1;
}

// One run of the report: made and previewed, then left; the figures of its line.
QString measure(Window& window, const Report& report)
{
    QWidget* page = report.open(window);
    MeasuredRun run;
    click(page, report.create);
    waitUntil(QStringLiteral("the preview"), [&] { return shownPreview(window) != nullptr; });
    const double seconds = double(run.clock.nsecsElapsed()) / 1e9;
    const int pages = shownPreview(window)->document()->pageCount();
    runFor(kPreviewWatchMs);
    const double ownMs = run.watch->longestOwnMs();
    const double gapMs = run.watch->longestMs();
    run.watch.reset();
    scrollToEnd(shownPreview(window));
    window.back();
    waitUntil(QStringLiteral("the report page free again"), [&] { return !report.busy(page); });
    runFor(kSettleMs);
    const double peak = bench::peakMegabytes();
    const double after = bench::residentMegabytes();

    // The same again, cancelled at each moment.
    std::vector<double> cancels;
    for (const CancelMoment moment : kCancelMoments)
        cancels.push_back(cancelledAt(window, report, page, moment, seconds));
    return figuresLine({seconds, ownMs, gapMs, run.idle, peak, after, cancels, pages});
}

// The A&D ledger's page opened until its entries show, then left: what its entries held, and
// what was still held once it was gone.
QString measureLedgerEntries(Window& window)
{
    MeasuredRun run;
    QWidget* page = window.openAdminEntry(QStringLiteral("admin-a-and-d-ledger"), QStringLiteral("ad-ledger-screen"));
    waitRowsShown(QStringLiteral("the ledger's entries"), page, QStringLiteral("ad-ledger-entries"));
    const double seconds = double(run.clock.nsecsElapsed()) / 1e9;
    const auto* entries = page->findChild<QAbstractItemView*>(QStringLiteral("ad-ledger-entries"));
    const int count = entries && entries->model() ? entries->model()->rowCount() : 0;
    runFor(kSettleMs);
    const double ownMs = run.watch->longestOwnMs();
    const double gapMs = run.watch->longestMs();
    run.watch.reset();
    window.back();
    runFor(kSettleMs);
    const double peak = bench::peakMegabytes();
    const double after = bench::residentMegabytes();
    return figuresLine({seconds, ownMs, gapMs, run.idle, peak, after, {}, count});
}

// The estate report alone (the packet's step that lays out every item), as the packet makes it:
// the items gathered, then written to a report file. Completes by setting done.
// Where the estate report's writing has come: set on the writer's thread.
struct EstateMoments {
    std::atomic<bool> layingOut = false;
    std::atomic<bool> writing = false;
};

QCoro::Task<> writeEstate(AppState* state, CancelToken cancel, std::shared_ptr<std::optional<int>> done,
                          std::shared_ptr<EstateMoments> moments)
{
    try {
        QCoro::Task<models::GatheredEstate> gathering =
            services::gatherEstate(state->db(), *state->photos(), *state->documents());
        models::GatheredEstate estate = co_await std::move(gathering);
        QCoro::Task<std::shared_ptr<const reports::layout::PdfFonts>> loading = reports::layout::PdfFonts::load();
        const std::shared_ptr<const reports::layout::PdfFonts> fonts = co_await std::move(loading);
        const reports::PdfFile file = reports::newReportFile();
        reports::estate::EstateReportInput input{state->clock()(), false, {}, std::move(estate.items), std::move(estate.trusts)};
        QCoro::Task<reports::layout::PdfPages> writing =
            reports::estate::writeEstateReport(fonts, std::move(input), file.path,
                                               {cancel, [moments](const JobProgress&) { moments->layingOut = true; },
                                                [moments](const JobProgress&) { moments->writing = true; }});
        const reports::layout::PdfPages pages = co_await std::move(writing);
        *done = pages.pageCount;
    } catch (const Cancelled&) {
        *done = 0;
    } catch (const std::exception& error) {
        std::fprintf(stderr, "The estate report failed: %s\n", error.what());
        *done = -1;
    }
}

QString measureEstate(Window& window)
{
    AppState* state = &window.view->state();
    MeasuredRun run;
    auto done = std::make_shared<std::optional<int>>();
    QCoro::Task<> writing = writeEstate(state, CancelToken(), done, std::make_shared<EstateMoments>());
    waitUntil(QStringLiteral("the estate report"), [&] { return done->has_value(); });
    const double seconds = double(run.clock.nsecsElapsed()) / 1e9;
    const int pages = **done;
    const double ownMs = run.watch->longestOwnMs();
    const double gapMs = run.watch->longestMs();
    run.watch.reset();
    runFor(kSettleMs);
    const double peak = bench::peakMegabytes();
    const double after = bench::residentMegabytes();

    // The same again, cancelled at each moment.
    std::vector<double> cancels;
    for (const CancelMoment moment : kCancelMoments) {
        const CancelToken cancel;
        auto cancelled = std::make_shared<std::optional<int>>();
        auto moments = std::make_shared<EstateMoments>();
        QCoro::Task<> again = writeEstate(state, cancel, cancelled, moments);
        if (moment == CancelMoment::third)
            runFor(int(seconds * 1000 / 3));
        else
            waitUntil(QStringLiteral("the moment to cancel"), [&] {
                return cancelled->has_value() || (moment == CancelMoment::layingOut ? moments->layingOut : moments->writing);
            });
        QElapsedTimer answer;
        answer.start();
        cancel.request();
        waitUntil(QStringLiteral("the cancelled estate report"), [&] { return cancelled->has_value(); });
        cancels.push_back(**cancelled == 0 ? double(answer.nsecsElapsed()) / 1e6 : -1);
    }
    return figuresLine({seconds, ownMs, gapMs, run.idle, peak, after, cancels, pages});
}

// The child's turn that prints the collection report.
constexpr std::size_t kPrintTurn = 99;

// Prints the file as the print dialog's answer has it printed, then sets done.
QCoro::Task<> printAsChosen(reports::PdfFile file, std::shared_ptr<QPrinter> printer, std::shared_ptr<bool> done)
{
    try {
        QCoro::Task<> printing = ui::printChosen(nullptr, std::move(file), std::move(printer), QStringLiteral("Collection Report"));
        co_await std::move(printing);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "The printing failed: %s\n", error.what());
    }
    *done = true;
}

// The collection report made in the window, then printed to a PDF file as the print dialog's
// "Print to File (PDF)" has it printed: how long the printing took, how large the file came out
// and the process's peak memory over what it held before.
QString measurePrint(Window& window, const QString& folder)
{
    const Report report = benchReports().front();
    QWidget* page = report.open(window);
    click(page, report.create);
    waitUntil(QStringLiteral("the preview"), [&] { return shownPreview(window) != nullptr; });
    ui::PdfOutputScreen* output = shownPreview(window);
    const int pages = output->document()->pageCount();
    const QString printed = QDir(folder).filePath(QStringLiteral("printed.pdf"));
    auto printer = std::make_shared<QPrinter>(QPrinter::HighResolution);
    printer->setOutputFormat(QPrinter::PdfFormat);
    printer->setOutputFileName(printed);
    printer->setFullPage(true);
    MeasuredRun run;
    auto done = std::make_shared<bool>(false);
    QCoro::Task<> printing = printAsChosen(output->file(), printer, done);
    WaitLimit patience(3600 * 1000);
    waitUntil(QStringLiteral("the printed file"), [&] { return *done; });
    const double seconds = double(run.clock.nsecsElapsed()) / 1e9;
    const double peak = bench::peakMegabytes();
    return QStringLiteral("%1\t%2\t%3\t%4")
        .arg(pages)
        .arg(seconds, 0, 'f', 1)
        .arg(double(QFileInfo(printed).size()) / 1e6, 0, 'f', 1)
        .arg(peak - run.idle, 0, 'f', 0);
}

int runReport(int items, const QString& folder, std::size_t which)
{
    const std::unique_ptr<UnlockedWindow> shown = unlockedWindow(items, folder);
    Window& window = shown->window;
    runFor(kSettleMs);
    if (which == kPrintTurn) {
        std::printf("@print\t%s\n", qPrintable(measurePrint(window, folder)));
    } else if (which == benchReports().size()) {
        std::printf("@\t%s\tpages\t%s\n", "estate report (the packet's step)", qPrintable(measureEstate(window)));
    } else if (which == benchReports().size() + 1) {
        std::printf("@\t%s\tentries\t%s\n", "A&D ledger's page", qPrintable(measureLedgerEntries(window)));
    } else {
        const Report report = benchReports().at(which);
        std::printf("@\t%s\tpages\t%s\n", qPrintable(report.name + QStringLiteral(" (preview scrolled to its end)")),
                    qPrintable(measure(window, report)));
    }
    std::fflush(stdout);
    return 0;
}

QString runChild(const char* program, const QStringList& arguments)
{
    QProcess child;
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(QString::fromLocal8Bit(program), arguments);
    if (!child.waitForFinished(3600 * 1000) || child.exitStatus() != QProcess::NormalExit || child.exitCode() != 0)
        throw std::runtime_error("a child of the report bench failed");
    return QString::fromUtf8(child.readAllStandardOutput());
}

} // namespace

int reportJobsChild(int argc, char** argv)
{
    if (argc < 5)
        return 2;
    const int items = std::atoi(argv[2]);
    const QString folder = QString::fromLocal8Bit(argv[3]);
    const std::size_t which = std::size_t(std::atoi(argv[4]));
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("XDG_DATA_HOME", folder.toUtf8());
    const auto application = startApplicationModule(argc, argv);
    try {
        return runReport(items, folder, which);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "The report bench stopped: %s\n", error.what());
        return 1;
    }
}

void reportPrintBench(const char* program, int items)
{
    const QLocale english(QLocale::English);
    std::printf("The collection report at %s items printed to a PDF file (load average %s at the start)\n",
                qPrintable(english.toString(items)), qPrintable(bench::loadAverage()));
    std::fflush(stdout);
    try {
        QTemporaryDir folder;
        const QStringList common{QString::number(items), folder.path()};
        runChild(program, QStringList{QString::fromLatin1(sweepChildArgument), QStringLiteral("make")} + common);
        const QString output = runChild(program, QStringList{QString::fromLatin1(reportJobsChildArgument)} + common
                                                     + QStringList{QString::number(kPrintTurn)});
        for (const QString& line : output.split(u'\n')) {
            const QStringList words = line.split(u'\t');
            if (words.size() == 5 && words[0] == QLatin1String("@print"))
                std::printf("  %s pages: printed in %s s to a file of %s MB; peak memory %s MB over idle (load average %s)\n",
                            qPrintable(words[1]), qPrintable(words[2]), qPrintable(words[3]), qPrintable(words[4]),
                            qPrintable(bench::loadAverage()));
        }
    } catch (const std::exception& error) {
        std::printf("  %s\n", error.what());
    }
    std::fflush(stdout);
}

void reportJobsBench(const char* program, int items)
{
    const QLocale english(QLocale::English);
    std::printf("Long reports in the window at %s items, made until the preview shows (load average %s at the start)\n",
                qPrintable(english.toString(items)), qPrintable(bench::loadAverage()));
    std::fflush(stdout);
    // Per report, the figures of each run, by column.
    std::map<QString, std::vector<std::vector<double>>> figures;
    // Per report, what its count counts (pages, entries).
    std::map<QString, QString> nouns;
    const int runs = bench::benchRuns();
    QStringList order;
    try {
        QTemporaryDir folder;
        const QStringList common{QString::number(items), folder.path()};
        runChild(program, QStringList{QString::fromLatin1(sweepChildArgument), QStringLiteral("make")} + common);
        // The reports take turns, each run in a process of its own.
        // Last in each turn come the estate report, made as the packet makes it, and the A&D
        // ledger's page with its entries.
        const int turn = int(benchReports().size()) + 2;
        for (int run = 0; run < runs * turn; ++run) {
            const QString which = QString::number(run % turn);
            const QString output =
                runChild(program, QStringList{QString::fromLatin1(reportJobsChildArgument)} + common + QStringList{which});
            for (const QString& line : output.split(u'\n')) {
                const QStringList words = line.split(u'\t');
                if (words.size() < 3 + kColumns || words[0] != QLatin1String("@"))
                    continue;
                if (!order.contains(words[1]))
                    order << words[1];
                nouns[words[1]] = words[2];
                std::vector<std::vector<double>>& columns = figures[words[1]];
                columns.resize(kColumns);
                for (int i = 0; i < kColumns; ++i)
                    columns[size_t(i)].push_back(words[i + 3].toDouble());
            }
        }
    } catch (const std::exception& error) {
        std::printf("  %s\n", error.what());
        return;
    }
    std::printf("  Medians of %d runs, each in a fresh process (goals: UI gap <= 50 ms, peak <= 300 MB over idle, "
                "after <= 50 MB over idle, Cancel <= 500 ms). Load average %s at the end.\n",
                runs, qPrintable(bench::loadAverage()));
    for (const QString& name : order) {
        const std::vector<std::vector<double>>& columns = figures[name];
        const auto median = [&](int i) { return bench::spreadOf(columns[size_t(i)]); };
        const bool cancelled = nouns[name] == QLatin1String("pages");
        QStringList cancels;
        for (int i = 0; cancelled && i < kCancelColumns; ++i) {
            const bench::Spread cancel = median(7 + i);
            cancels << QString::fromLatin1(kCancelMomentNames[i]) + u' '
                           + (cancel.median < 0 ? QStringLiteral("never (done first)") : bench::describe(cancel, "ms", 0));
        }
        // The memory before and after side by side: idle, then what was still held once left.
        std::printf("  %s, %.0f %s: took %s; UI thread's longest own gap %s (with waits %s); peak over idle %s; "
                    "memory idle before %.0f MB, after leaving over idle %s%s%s\n",
                    qPrintable(name), median(6).median, qPrintable(nouns[name]),
                    qPrintable(bench::describe(median(0), "s", 1)), qPrintable(bench::describe(median(1), "ms", 0)),
                    qPrintable(bench::describe(median(2), "ms", 0)), qPrintable(bench::describe(median(4), "MB", 0)),
                    median(3).median, qPrintable(bench::describe(median(5), "MB", 0)),
                    cancelled ? "; Cancel answered " : "", qPrintable(cancels.join(QStringLiteral(", "))));
    }
    std::fflush(stdout);
}
