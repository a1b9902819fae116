#include "bench/item_list_bench.h"

#include "app/app_state.h"
#include "app/data/transaction.h"
#include "app/models/home_layout.h"
#include "app/models/item_kind.h"
#include "app/security/key_value_store.h"
#include "app/services/trust_store.h"
#include "app/ui/navigator.h"
#include "app/ui/screens/item_list/item_list_model.h"
#include "app/ui/screens/item_list/item_list_screen.h"
#include "bench/repeated.h"

#include <QApplication>
#include <QCoroFuture>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QHash>
#include <QImage>
#include <QLineEdit>
#include <QListView>
#include <QProcess>
#include <QScrollBar>
#include <QTemporaryDir>

#include <cstdio>
#include <functional>
#include <memory>

namespace {

constexpr int kFirearms = 10'000;
constexpr int kRuns = 7;
const QStringList types{"Pistol", "Rifle", "Shotgun", "Revolver"};

// The key store of a collection made for one measurement only.
class MemoryStore : public security::KeyValueStore {
public:
    QCoro::Task<std::optional<QString>> read(QString key) override
    {
        if (!values_.contains(key))
            co_return std::nullopt;
        co_return values_.value(key);
    }
    QCoro::Task<> write(QString key, QString value) override
    {
        values_.insert(key, value);
        co_return;
    }
    QCoro::Task<> remove(QString key) override
    {
        values_.remove(key);
        co_return;
    }

private:
    QHash<QString, QString> values_;
};

bool runUntil(const std::function<bool()>& done)
{
    QElapsedTimer limit;
    limit.start();
    while (!done()) {
        if (limit.elapsed() > 120'000)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    return true;
}

template <class T>
T wait(QCoro::Task<T> task)
{
    std::optional<T> result;
    auto done = [](QCoro::Task<T> running, std::optional<T>* out) -> QCoro::Task<> { *out = co_await std::move(running); }(
        std::move(task), &result);
    runUntil([&] { return result.has_value(); });
    return *result;
}

void waitVoid(QCoro::Task<> task)
{
    bool finished = false;
    auto done = [](QCoro::Task<> running, bool* out) -> QCoro::Task<> {
        co_await std::move(running);
        *out = true;
    }(std::move(task), &finished);
    runUntil([&] { return finished; });
}

// 10,000 firearms; five trusts, every third firearm registered to one of them.
void fill(AppState& state, const QStringList& trusts)
{
    data::AppDatabase* database = state.db().get();
    QFuture<void> writing = database->run([database, trusts](data::Connection& connection) {
        data::Transaction transaction(connection);
        const data::SyncRepository firearms = models::firearmKind().repo(*database);
        for (int i = 0; i < kFirearms; ++i) {
            data::Record row{{"make", QStringLiteral("Make %1").arg(i % 40)},
                             {"model", QStringLiteral("Model %1").arg(i)},
                             {"firearmType", types[i % types.size()]},
                             {"serialNumber", QStringLiteral("SN%1").arg(i * 7919)},
                             {"purchasePriceCents", qint64(10000 + i)},
                             {"storageLocation", QStringLiteral("Safe %1").arg(i % 3)}};
            if (i % 3 == 0) {
                row.set(QStringLiteral("registeredTo"), QStringLiteral("Trust"));
                row.set(QStringLiteral("trustId"), trusts[i % trusts.size()]);
            }
            firearms.saveOn(connection, row);
        }
        transaction.commit();
    });
    runUntil([&] { return writing.isFinished(); });
}

// A cover photo on one firearm in ten.
void addCovers(AppState& state, const QString& picture)
{
    const data::RecordList rows = wait(models::firearmKind().repo(*state.db()).getAll());
    for (int i = 0; i < int(rows.size()); i += 10)
        wait(state.photos()->addFromFile(QStringLiteral("firearm"), rows[i].value(QStringLiteral("id")).toString(), picture));
}

double millis(const QElapsedTimer& timer)
{
    return double(timer.nsecsElapsed()) / 1e6;
}

} // namespace

int itemListChild(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir home;
    qputenv("XDG_DATA_HOME", home.path().toUtf8());
    QApplication application(argc, argv);
    AppState::Options options;
    options.store = std::make_shared<MemoryStore>();
    options.pinIterations = 1000;
    AppState state(options);
    waitVoid(state.init());
    if (!state.db())
        return 1;
    QStringList trusts;
    for (int t = 0; t < 5; ++t)
        trusts << wait(state.trusts().save(data::Record{{"name", QStringLiteral("Trust %1").arg(t)}}));
    fill(state, trusts);
    QImage image(400, 300, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    const QString picture = home.filePath(QStringLiteral("cover.png"));
    image.save(picture);
    addCovers(state, picture);

    QWidget window;
    AppState::provide(&window, &state);
    auto* navigator = new ui::Navigator(new QWidget, &window);
    window.resize(1280, 720);
    navigator->resize(1280, 720);
    window.show();
    models::HomeSection section;
    section.id = QStringLiteral("all");
    section.kindId = QStringLiteral("firearm");

    // First paint of the list against the bare delivery of its rows, in alternating runs; then,
    // in the same runs, the time until the whole records are in and the search works.
    ui::ItemListScreen* screen = nullptr;
    std::vector<double> wholeRecordsIn;
    const auto listFirstPaint = [&]() -> double {
        if (screen)
            navigator->pop();
        QCoreApplication::processEvents();
        QElapsedTimer timer;
        timer.start();
        screen = new ui::ItemListScreen(state, models::firearmKind(), section);
        navigator->push(screen);
        runUntil([&] { return screen->model()->rowCount() == kFirearms; });
        (void)screen->grab();
        const double painted = millis(timer);
        runUntil([&] { return screen->isLoaded(); });
        wholeRecordsIn.push_back(millis(timer));
        return painted;
    };
    const auto bareDelivery = [&]() -> double {
        QElapsedTimer timer;
        timer.start();
        auto live = models::firearmKind().repo(*state.db()).watchAll();
        runUntil([&] { return live->value().has_value(); });
        return millis(timer);
    };
    const std::vector<bench::Spread> first = bench::alternating(kRuns, {listFirstPaint, bareDelivery});

    // One keystroke: the filter, the sort and the model update of a changed query, then a paint.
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
    const std::vector<bench::Spread> typing = bench::alternating(kRuns, {keystroke, bareDelivery});
    search->clear();
    QCoreApplication::processEvents();

    // One scroll from top to bottom, a page at a time with a paint each.
    int widgetsMade = 0;
    const auto scroll = [&]() -> double {
        QScrollBar* bar = screen->listView()->verticalScrollBar();
        bar->setValue(0);
        const int before = screen->rowWidgetsMade();
        QElapsedTimer timer;
        timer.start();
        for (int value = 0; value < bar->maximum(); value += bar->pageStep()) {
            bar->setValue(value);
            screen->listView()->viewport()->repaint();
        }
        bar->setValue(bar->maximum());
        screen->listView()->viewport()->repaint();
        widgetsMade += screen->rowWidgetsMade() - before;
        return millis(timer);
    };
    const std::vector<bench::Spread> scrolling = bench::alternating(3, {scroll, bareDelivery});

    const auto line = [](const bench::Spread& s) { return bench::describe(s).toUtf8(); };
    std::printf("Item list over %d firearms, 5 trusts, a cover on one in ten (goals: first paint <= 150 ms, "
                "keystroke <= 16 ms, no row widgets while scrolling)\n",
                kFirearms);
    std::printf("  first paint %s; bare watchAll delivery %s\n", line(first[0]).constData(), line(first[1]).constData());
    std::printf("  whole records in, search ready %s\n", line(bench::spreadOf(wholeRecordsIn)).constData());
    std::printf("  one search keystroke (filter, sort, model update, paint) %s; bare watchAll delivery %s\n",
                line(typing[0]).constData(), line(typing[1]).constData());
    std::printf("  one scroll top to bottom %s, %d row widgets made; bare watchAll delivery %s\n",
                line(scrolling[0]).constData(), widgetsMade, line(scrolling[1]).constData());
    std::fflush(stdout);
    navigator->pop();
    QCoreApplication::processEvents();
    return 0;
}

void itemListBench(const char* program)
{
    QProcess child;
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(QString::fromLocal8Bit(program), {QString::fromLatin1(itemListChildArgument)});
    if (!child.waitForFinished(900000) || child.exitCode() != 0) {
        std::printf("Item list: the measuring child failed\n");
        return;
    }
    std::fputs(child.readAllStandardOutput().constData(), stdout);
}
