// The program's start-up time: from process start to the first painted frame of the lock screen
// over an existing collection, beside the same measure for a bare Qt window (quelbrook_bare_window,
// a program of its own beside this one that links Qt Widgets alone), each in a child process of
// its own, offscreen unless QT_QPA_PLATFORM says otherwise. Run it inside a private
// D-Bus session with an unlocked throwaway keyring (dbus-run-session and gnome-keyring-daemon, as
// tools/run-tests-in-session.sh does): every run leaves a PIN and a key under a service name of
// its own in that key store. The collection lies in a temporary data home.

#include "app/app_view.h"
#include "app/collection_claim.h"
#include "app/data/connection.h"
#include "app/data/db_open.h"
#include "app/main.h"
#include "app/security/read_all.h"
#include "app/security/secure_key_value_store.h"
#include "app/ui/shell/oxvale_app.h"
#include "bench/repeated.h"
#include "host/failure_handlers.h"
#include "host/main_window_geometry.h"

#include <QApplication>
#include <QDir>
#include <QCoroTask>
#include <QElapsedTimer>
#include <QMainWindow>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>
#include <QUuid>

#include <cstdio>
#include <vector>

namespace {

// The key store's service name of this run, new for every run so that no earlier run's PIN or
// key is found; handed from the measuring process to its children.
constexpr char serviceVariable[] = "QUELBROOK_BENCH_SERVICE";

QString benchService()
{
    return qEnvironmentVariable(serviceVariable);
}
constexpr int runs = 7;

AppState::Options benchOptions()
{
    AppState::Options options;
    options.store = std::make_shared<security::SecureKeyValueStore>(benchService());
    return options;
}

QSize mainWindowSize()
{
    return QSize(host::mainWindowSize.width, host::mainWindowSize.height);
}

double msSince(const QElapsedTimer& timer)
{
    return double(timer.nsecsElapsed()) / 1e6;
}

// Runs the program's own start-up, then reports when the lock screen has been painted, with the
// time each step took.
int runProgram(int argc, char** argv)
{
    QElapsedTimer sinceMain;
    sinceMain.start();
    host::installFailureHandlers();
    const auto application = startApplicationModule(argc, argv);
    const CollectionClaim claim = claimCollection();
    if (claim.handedOver)
        return 1;
    const double toolkit = msSince(sinceMain);

    QMainWindow window;
    window.resize(mainWindowSize());
    auto view = AppView::create(mainWindowSize() * window.devicePixelRatioF(), {}, benchOptions());
    if (!view)
        return 1;
    window.setCentralWidget(view->widget());
    window.show();
    const double made = msSince(sinceMain);

    std::function<void()> whenPainted = [&] {
        if (view->root()->screen() != ui::OxvaleApp::Screen::locked) {
            view->callAfterNextFrame(whenPainted);
            return;
        }
        const double painted = msSince(sinceMain);
        std::printf("painted %.3f %.3f %.3f\n", toolkit, made - toolkit, painted - made);
        std::fflush(stdout);
        QCoreApplication::quit();
    };
    view->callAfterNextFrame(whenPainted);
    return application->exec();
}

// Milliseconds of each of `count` reads from the key store.
QCoro::Task<> timeKeyStoreReads(int count, std::vector<double>* each)
{
    security::SecureKeyValueStore store(benchService());
    for (int i = 0; i < count; ++i) {
        QElapsedTimer timer;
        timer.start();
        co_await store.read(QStringLiteral("bench-missing-key"));
        each->push_back(msSince(timer));
    }
}

constexpr int preferenceReads = 14;

// Milliseconds of as many reads as the start-up makes of preferences: one after another, and all
// asked for at once as the start-up does.
QCoro::Task<> timePreferenceReads(std::vector<double>* inTurn, std::vector<double>* together)
{
    auto store = std::make_shared<security::SecureKeyValueStore>(benchService());
    QStringList keys;
    for (int i = 0; i < preferenceReads; ++i)
        keys << QStringLiteral("bench-preference-%1").arg(i);
    for (int round = 0; round < runs; ++round) {
        QElapsedTimer timer;
        timer.start();
        for (const QString& key : keys)
            co_await store->read(key);
        inTurn->push_back(msSince(timer));
        timer.restart();
        co_await security::readAll(store, keys);
        together->push_back(msSince(timer));
    }
}

// Opening an encrypted database file and applying its key, as the program does.
bench::Spread keyedOpenMs()
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("measured.db"));
    const QString key(64, u'7');
    return bench::repeated(runs, [&] {
        return bench::millisecondsOf([&] {
            data::Connection connection;
            connection.open(file);
            data::applyKey(connection, key);
        });
    });
}

// Makes the collection with a PIN, so that the next start ends on the lock screen; then times
// a read from the key store.
int runPrepare(int argc, char** argv)
{
    const auto application = startApplicationModule(argc, argv);
    auto view = AppView::create(mainWindowSize(), {}, benchOptions());
    if (!view)
        return 1;
    int result = 2;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        const auto screen = view->root()->screen();
        if (screen == ui::OxvaleApp::Screen::pinSetup) {
            poll.stop();
            [](AppView* v, int* r) -> QCoro::Task<> {
                co_await v->state().setInitialPin(QStringLiteral("2468"));
                std::vector<double> reads, inTurn, together;
                co_await timeKeyStoreReads(runs, &reads);
                co_await timePreferenceReads(&inTurn, &together);
                std::printf("key store read %s; %d reads one after another %s, asked for at once %s; keyed database "
                            "open %s\n",
                            qPrintable(bench::describe(bench::spreadOf(reads))), preferenceReads,
                            qPrintable(bench::describe(bench::spreadOf(inTurn))),
                            qPrintable(bench::describe(bench::spreadOf(together))), qPrintable(bench::describe(keyedOpenMs())));
                std::fflush(stdout);
                *r = 0;
                QCoreApplication::quit();
            }(view.get(), &result);
        } else if (screen != ui::OxvaleApp::Screen::loading) {
            poll.stop();
            std::fprintf(stderr, "The collection to measure was not new.\n");
            QCoreApplication::quit();
        }
    });
    poll.start(10);
    application->exec();
    return result;
}

struct ChildRun {
    double ms = 0;
    QByteArray report;
};

// Starts the program (this one when none is named) with the arguments and times it until it reports.
std::optional<ChildRun> timeChild(const QStringList& arguments, const QProcessEnvironment& env,
                                  const QString& program = QCoreApplication::applicationFilePath())
{
    QProcess child;
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    QElapsedTimer timer;
    timer.start();
    child.start(program, arguments);
    while (!child.canReadLine()) {
        if (!child.waitForReadyRead(60000))
            return std::nullopt;
    }
    ChildRun run{msSince(timer), child.readLine().trimmed()};
    child.waitForFinished(30000);
    return run;
}

int runParent()
{
    QTemporaryDir home;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("XDG_DATA_HOME"), home.path());
    env.insert(QString::fromLatin1(serviceVariable),
               QStringLiteral("Quelbrook-startup-bench-") + QUuid::createUuid().toString(QUuid::WithoutBraces));
    if (!env.contains(QStringLiteral("QT_QPA_PLATFORM")))
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));

    const QString bareWindow = QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("quelbrook_bare_window"));
    const auto prepared = timeChild({QStringLiteral("--prepare")}, env);
    if (!prepared || !prepared->report.startsWith("key store read ")) {
        std::fprintf(stderr, "The collection could not be made: is a key store running?\n");
        return 1;
    }
    // The program's own steps of each run: toolkit, fonts and the claim on the collection, window and
    // view, until the locked frame.
    std::vector<double> steps[3];
    bool reached = true;
    const auto times = bench::alternating(runs, {[&] {
        const auto b = timeChild({}, env, bareWindow);
        reached = reached && b;
        return b ? b->ms : 0.0;
    }, [&] {
        const auto p = timeChild({QStringLiteral("--program")}, env);
        const QList<QByteArray> words = p ? p->report.split(' ') : QList<QByteArray>();
        reached = reached && words.size() == 4 && words[0] == "painted";
        for (qsizetype i = 1; i < words.size() && i <= 3; ++i)
            steps[i - 1].push_back(words[i].toDouble());
        return p ? p->ms : 0.0;
    }});
    if (!reached) {
        std::fprintf(stderr, "A run did not reach its first frame.\n");
        return 1;
    }
    std::printf("Start-up to the first painted frame (%s):\n", qPrintable(env.value(QStringLiteral("QT_QPA_PLATFORM"))));
    std::printf("  bare Qt window (Qt Widgets alone): %s\n", qPrintable(bench::describe(times[0])));
    std::printf("  Quelbrook lock screen, collection: %s  (%s the bare window; goals <= 3x, <= 0.4 s on a quiet "
                "machine)\n",
                qPrintable(bench::describe(times[1])), qPrintable(bench::describeRatio(times[1], times[0])));
    std::printf("  inside the program: toolkit, fonts and claim %s; window and view %s; until the locked frame %s\n",
                qPrintable(bench::describe(bench::spreadOf(steps[0]))), qPrintable(bench::describe(bench::spreadOf(steps[1]))),
                qPrintable(bench::describe(bench::spreadOf(steps[2]))));
    std::printf("  outside it: %s\n", prepared->report.constData());
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    const QByteArray mode = argc > 1 ? QByteArray(argv[1]) : QByteArray();
    if (mode == "--program")
        return runProgram(argc, argv);
    if (mode == "--prepare")
        return runPrepare(argc, argv);
    QCoreApplication application(argc, argv);
    return runParent();
}
