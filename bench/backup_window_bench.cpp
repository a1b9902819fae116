#include "bench/backup_window_bench.h"

#include "app/app_state.h"
#include "app/app_view.h"
#include "app/file_dialogs/file_picker_platform.h"
#include "app/file_dialogs/local_platform_file.h"
#include "app/main.h"
#include "app/ui/shell/oxvale_app.h"
#include "bench/child_figures.h"
#include "bench/process_memory.h"
#include "bench/repeated.h"
#include "bench/sweep_bench.h"
#include "bench/sweep_driver.h"
#include "bench/sweep_steps.h"
#include "bench/task_result.h"
#include "bench/kept_collection.h"
#include "tests/support/ui_gap_watch.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLocale>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

namespace {

using namespace bench::sweep;

// How long the program is left alone before and after an action for its memory to settle.
constexpr int kBackupSettleMs = 3'000;
const QString kPassword = QStringLiteral("bench backup password");
const QString kBackupName = QStringLiteral("bench.qbbackup");

// The file dialog of the bench: every pick is the bench's backup.
class BackupPicker final : public file_dialogs::FilePickerPlatform {
public:
    explicit BackupPicker(QString path) : path_(std::move(path)) {}
    QCoro::Task<file_dialogs::PlatformFilePtr> pickFile(file_dialogs::FileType, std::optional<QStringList>,
                                                        std::optional<QString>) override
    {
        co_return file_dialogs::LocalPlatformFile::fromPath(path_);
    }
    QCoro::Task<QList<file_dialogs::PlatformFilePtr>> pickFiles() override { co_return {}; }
    QCoro::Task<std::optional<QUrl>> saveFile(QByteArray, QString) override { co_return std::nullopt; }
    QCoro::Task<std::optional<QString>> saveFilePath(QString) override { co_return std::nullopt; }

private:
    QString path_;
};

struct Figures {
    double seconds = 0;
    double ownMs = 0;
    double peakOverIdle = 0;
};

template <class Action>
Figures measured(double idle, Action action)
{
    bench::resetPeakMemory();
    QElapsedTimer clock;
    UiGapWatch watch;
    clock.start();
    action();
    return {double(clock.nsecsElapsed()) / 1e9, watch.longestOwnMs(), bench::peakMegabytes() - idle};
}

// The measured actions in the order they run, with the names their lines carry; "after" is the
// memory still held over idle a few seconds after the page was left (none for an action that
// leaves no page behind).
struct Action {
    const char* name;
    bool after;
};
constexpr Action kActions[] = {
    {"open, until the choices show", true},
    {"write a backup, until it is offered", true},
    {"merge: choices shown", false},
    {"merge: Use the backup for all", false},
    {"merge: Save merge, until saved", true},
    {"replace the collection", true},
};
constexpr int kActionCount = int(std::size(kActions));
// The figures of a run: idle, then per action its time, gap and peak, and after it what stays.
constexpr int kColumns = 1 + 4 * kActionCount;

// Firearms deleted on this device since the backup, one in this many: the merge's choices.
constexpr int kDeletedOneIn = 10;

// Leaves the page for the home screen and gives what stays over idle once the program settled.
double leftOverIdle(Window& window, double idle)
{
    window.backHome();
    runFor(kBackupSettleMs);
    return bench::residentMegabytes() - idle;
}

// Runs every action once; the line of figures as kColumns says.
QString measure(Window& window)
{
    window.backHome();
    runFor(kBackupSettleMs);
    const double idle = bench::residentMegabytes();
    std::vector<std::pair<Figures, double>> runs;

    const Figures opened = measured(idle, [&] { openBackupChoices(window, kPassword); });
    runs.emplace_back(opened, leftOverIdle(window, idle));

    const Figures written = measured(idle, [&] { writeBackupUntilOffered(window, kPassword); });
    dismissBackupOffer(window);
    runs.emplace_back(written, leftOverIdle(window, idle));

    // The backup's firearms deleted here since: each is a choice, all under one heading.
    if (deleteOneFirearmIn(window, kDeletedOneIn) == 0)
        throw SweepStepFailed("no firearm to delete for the merge's choices");
    runFor(kBackupSettleMs);
    const Figures shown = measured(idle, [&] { openBackupChoices(window, kPassword); });
    runs.emplace_back(shown, 0);
    const Figures chosen = measured(idle, [&] { useBackupForAllDeleted(window); });
    runs.emplace_back(chosen, 0);
    const Figures merged = measured(idle, [&] { saveMergeUntilSaved(window); });
    runs.emplace_back(merged, leftOverIdle(window, idle));

    openBackupChoices(window, kPassword);
    const Figures replaced = measured(idle, [&] { replaceCollectionUntilReplaced(window); });
    runs.emplace_back(replaced, leftOverIdle(window, idle));

    QStringList line{QString::number(idle, 'f', 0)};
    for (const auto& [figures, after] : runs) {
        line << QString::number(figures.seconds, 'f', 2) << QString::number(figures.ownMs, 'f', 1)
             << QString::number(figures.peakOverIdle, 'f', 0) << QString::number(after, 'f', 0);
    }
    return line.join(u'\t');
}

} // namespace

int backupWindowChild(int argc, char** argv)
{
    if (argc < 5)
        return 2;
    const std::string_view mode(argv[2]);
    const int items = std::atoi(argv[3]);
    const QString folder = QString::fromLocal8Bit(argv[4]);
    const QString backup = QDir(folder).filePath(kBackupName);
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("XDG_DATA_HOME", folder.toUtf8());
    const auto application = startApplicationModule(argc, argv);
    try {
        file_dialogs::FilePickerPlatform::setInstance(std::make_shared<BackupPicker>(backup));
        const std::unique_ptr<UnlockedWindow> shown = unlockedWindow(items, folder);
        if (mode == "make") {
            const QString made = bench::finished(shown->view->state().createBackup(kPassword, {}));
            QFile::remove(backup);
            if (!QFile::rename(made, backup))
                throw std::runtime_error("the bench's backup could not be put in its folder");
            return 0;
        }
        runFor(kBackupSettleMs);
        std::printf("@\t%s\n", qPrintable(measure(shown->window)));
        std::fflush(stdout);
        return 0;
    } catch (const std::exception& error) {
        std::fprintf(stderr, "The backup bench stopped: %s\n", error.what());
        return 1;
    }
}

void backupWindowBench(const char* program, int items)
{
    const QLocale english(QLocale::English);
    std::printf("A backup of %s items opened, written, merged and put in place of the collection in the window (load "
                "average %s at the start)\n",
                qPrintable(english.toString(items)), qPrintable(bench::loadAverage()));
    std::fflush(stdout);
    const int runs = bench::benchRuns();
    std::vector<std::vector<double>> figures;
    try {
        QTemporaryDir folder;
        const QStringList common{QString::number(items), folder.path()};
        bench::childOutput(program, QStringList{QString::fromLatin1(sweepChildArgument), QStringLiteral("make")} + common,
                           3600 * 1000);
        const QString child = QString::fromLatin1(backupWindowChildArgument);
        bench::childOutput(program, QStringList{child, QStringLiteral("make")} + common, 3600 * 1000);
        // Each run replaces the collection by the same backup, so every run starts alike.
        figures = bench::childRuns(program, QStringList{child, QStringLiteral("run")} + common, kColumns, runs).figures;
    } catch (const std::exception& error) {
        std::printf("  %s\n", error.what());
        return;
    }
    const auto median = [&](int i) { return bench::spreadOf(figures[size_t(i)]); };
    std::printf("  Medians of %d runs, each in a fresh process (goals: UI gap <= 50 ms, peak <= 300 MB over idle, after "
                "<= 50 MB over idle). Idle %.0f MB. Load average %s at the end.\n",
                runs, median(0).median, qPrintable(bench::loadAverage()));
    for (int i = 0; i < kActionCount; ++i) {
        const int first = 1 + 4 * i;
        std::printf("  %-38s took %s; UI thread's longest own gap %s; peak over idle %s", kActions[i].name,
                    qPrintable(bench::describe(median(first), "s", 1)),
                    qPrintable(bench::describe(median(first + 1), "ms", 0)),
                    qPrintable(bench::describe(median(first + 2), "MB", 0)));
        if (kActions[i].after)
            std::printf("; after, over idle %s", qPrintable(bench::describe(median(first + 3), "MB", 0)));
        std::printf("\n");
    }
    std::fflush(stdout);
}
