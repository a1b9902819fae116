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
#include <optional>
#include <string_view>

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

// "Open a backup", the file, its password, until the choices have compared it with the collection.
QWidget* openBackup(Window& window)
{
    QWidget* page = window.openAdminEntry(QStringLiteral("admin-backup-and-restore"), QStringLiteral("backup-screen"));
    click(page, QStringLiteral("open-backup"));
    QWidget* dialog = waitShown(window.root, QStringLiteral("question-dialog"));
    click(dialog, QStringLiteral("question-confirm"));
    QWidget* password = waitShown(window.root, QStringLiteral("backup-password"));
    typeInto(password, kPassword);
    press(Qt::Key_Return, password);
    waitUntil(QStringLiteral("the backup's choices"), [&] {
        QWidget* top = window.top();
        return top && top->objectName() == QLatin1String("restore-choice-screen")
            && (findShown(top, QStringLiteral("merge-counts")) || findShown(top, QStringLiteral("restore-error")));
    });
    if (findShown(window.top(), QStringLiteral("restore-error")))
        throw SweepStepFailed("the backup could not be compared");
    return window.top();
}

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

// Opens the backup, leaves it, opens it again and replaces the collection from it; the line of
// figures: open's time, gap, peak over idle and what stays after it is left, then replace's.
QString measure(Window& window)
{
    window.backHome();
    runFor(kBackupSettleMs);
    const double idle = bench::residentMegabytes();
    const Figures opened = measured(idle, [&] { openBackup(window); });
    window.backHome();
    runFor(kBackupSettleMs);
    const double afterOpen = bench::residentMegabytes() - idle;

    openBackup(window);
    const Figures replaced = measured(idle, [&] {
        click(window.top(), QStringLiteral("replace-collection"));
        QWidget* dialog = waitShown(window.root, QStringLiteral("question-dialog"));
        click(dialog, QStringLiteral("question-confirm"));
        waitUntil(QStringLiteral("the collection replaced"), [&] {
            QWidget* top = window.top();
            return top && top->objectName() == QLatin1String("backup-screen");
        });
    });
    window.backHome();
    runFor(kBackupSettleMs);
    const double afterReplace = bench::residentMegabytes() - idle;
    return QStringLiteral("%1\t%2\t%3\t%4\t%5\t%6\t%7\t%8\t%9")
        .arg(idle, 0, 'f', 0)
        .arg(opened.seconds, 0, 'f', 2)
        .arg(opened.ownMs, 0, 'f', 1)
        .arg(opened.peakOverIdle, 0, 'f', 0)
        .arg(afterOpen, 0, 'f', 0)
        .arg(replaced.seconds, 0, 'f', 2)
        .arg(replaced.ownMs, 0, 'f', 1)
        .arg(replaced.peakOverIdle, 0, 'f', 0)
        .arg(afterReplace, 0, 'f', 0);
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
    std::printf("A backup of %s items opened and the collection replaced from it in the window (load average %s at "
                "the start)\n",
                qPrintable(english.toString(items)), qPrintable(bench::loadAverage()));
    std::fflush(stdout);
    constexpr int columns = 9;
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
        figures = bench::childRuns(program, QStringList{child, QStringLiteral("run")} + common, columns, runs).figures;
    } catch (const std::exception& error) {
        std::printf("  %s\n", error.what());
        return;
    }
    const auto median = [&](int i) { return bench::spreadOf(figures[size_t(i)]); };
    std::printf("  Medians of %d runs, each in a fresh process (goals: UI gap <= 50 ms, peak <= 300 MB over idle, after "
                "<= 50 MB over idle). Idle %.0f MB. Load average %s at the end.\n",
                runs, median(0).median, qPrintable(bench::loadAverage()));
    for (const auto& [name, first] : {std::pair{"open, until the choices show", 1}, std::pair{"replace the collection", 5}}) {
        std::printf("  %-30s took %s; UI thread's longest own gap %s; peak over idle %s; after, over idle %s\n", name,
                    qPrintable(bench::describe(median(first), "s", 1)),
                    qPrintable(bench::describe(median(first + 1), "ms", 0)),
                    qPrintable(bench::describe(median(first + 2), "MB", 0)),
                    qPrintable(bench::describe(median(first + 3), "MB", 0)));
    }
    std::fflush(stdout);
}
