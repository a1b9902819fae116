/*
 * Measures how much heap stays in use after item list screens have been opened and closed in turn.
 * The parent's entry point starts a child per item count; the child fills a collection, shows a
 * window and then pushes, waits for and pops one screen per section on the same navigator. A heap
 * reading follows only after the closed screen's deferred deletion and the database worker's
 * settling, so work still under way is not counted. The readings share one baseline taken before
 * the first screen.
 */
#include "bench/list_sections_bench.h"

#include "app/app_state.h"
#include "app/data/transaction.h"
#include "app/models/field_definition.h"
#include "app/models/home_layout.h"
#include "app/models/item_kind.h"
#include "app/ui/screens/item_list/item_list_model.h"
#include "app/ui/screens/item_list/item_list_screen.h"
#include "app/ui/shell/navigator.h"
#include "bench/bench_collection.h"
#include "bench/child_figures.h"
#include "bench/event_wait.h"
#include "bench/list_window.h"
#include "bench/process_memory.h"
#include "bench/worker_time.h"

#include <QApplication>
#include <QWidget>

#include <malloc.h>

#include <cstdio>
#include <cstdlib>

namespace {

// Counts the "all" section too, which leaves nine sections of a single type.
constexpr int kSections = 10;

// The firearms, of the ten types in turn, written in one transaction.
void fillTypes(data::AppDatabase& database, int items, const QStringList& types)
{
    // The task copies this pointer, the count and the list, so it refers to none of this
    // function's locals; the database itself must outlive the task.
    data::AppDatabase* written = &database;
    QFuture<void> writing = database.run([written, items, types](data::Connection& connection) {
        data::Transaction transaction(connection);
        const data::SyncRepository firearms = models::firearmKind().repo(*written);
        // The type list must not be empty, as its size is a divisor. With ten types, firearms 0,
        // 10 and 20 get the first type and 1, 11 and 21 the second.
        for (int i = 0; i < items; ++i)
            firearms.saveOn(connection, data::Record{{"make", QStringLiteral("Make %1").arg(i % 40)},
                                                     {"model", QStringLiteral("Model %1").arg(i)},
                                                     {"firearmType", types[i % types.size()]},
                                                     {"serialNumber", QStringLiteral("SN%1").arg(i * 7919)},
                                                     {"notes", QStringLiteral("Bought at the spring show.")},
                                                     {"storageLocation", QStringLiteral("Safe %1").arg(i % 3)}});
        transaction.commit();
    });
    // Serves events while the worker writes, where a blocking wait would stop this thread's event
    // loop.
    bench::runEventsUntil([&] { return writing.isFinished(); });
}

// The bytes the allocator has handed out and not had back, in megabytes: what the process holds,
// whether or not the allocator keeps freed memory from the system.
double heapInUseMegabytes()
{
    const struct mallinfo2 info = mallinfo2();
    // Blocks the allocator maps on their own are counted in hblkhd and not in uordblks, so large
    // buffers would be missed without the second term.
    return double(info.uordblks + info.hblkhd) / (1024.0 * 1024.0);
}

} // namespace

int listSectionsChild(int argc, char** argv)
{
    const int items = argc > 2 ? std::atoi(argv[2]) : 10'000;
    // Has to come before the QApplication, which picks its platform plugin when it is constructed.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    bench::BenchCollection collection;
    AppState& state = collection.state();
    if (!state.db())
        return 1;
    const QStringList types = models::typeFieldOf(models::firearmKind())->options;
    fillTypes(*state.db(), items, types);

    QWidget window;
    ui::Navigator* navigator = bench::showListWindow(window, state);
    std::vector<models::HomeSection> sections{bench::everyFirearm()};
    // The list starts with one section, so i runs from 0 to 8 and the type field must offer at
    // least nine options.
    for (int i = 0; int(sections.size()) < kSections; ++i) {
        models::HomeSection section = bench::everyFirearm();
        section.id = QStringLiteral("type-%1").arg(i);
        section.type = types[i];
        sections.push_back(section);
    }

    // The condition is never met, so events are served until the limit runs out; startup work left
    // pending here would otherwise show up as growth of the first screen.
    bench::runEventsUntil([] { return false; }, 1'000);
    bench::settleWorker(*state.db());
    const double heapBefore = heapInUseMegabytes();
    std::vector<double> heapAfter;
    for (const models::HomeSection& section : sections) {
        auto* screen = new ui::ItemListScreen(state, models::firearmKind(), section);
        navigator->push(screen);
        bench::runEventsUntil([&] { return screen->isLoaded(); });
        navigator->pop();
        // processEvents() does not by itself deliver deferred deletions posted at this level, so
        // they are sent explicitly; a screen still awaiting its deletion would be counted as
        // memory held.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
        bench::settleWorker(*state.db());
        // Growth over the common baseline, not over the previous screen: readings of 135 and 137
        // MB over a baseline of 120 MB are stored as 15 and 17.
        heapAfter.push_back(heapInUseMegabytes() - heapBefore);
    }

    QStringList each;
    for (const double grown : heapAfter)
        each << QString::number(grown, 'f', 1);
    std::printf("Item list sections over %d firearms of %lld types\n", items, qlonglong(types.size()));
    std::printf("  memory held after ten sections opened one after another (\"All\", then nine of one type, each "
                "closed before the next): %.1f MB after the first, %.1f MB after the tenth (after each: %s MB); "
                "%.0f MB resident at the end\n",
                heapAfter.front(), heapAfter.back(), qPrintable(each.join(QStringLiteral(", "))),
                bench::residentMegabytes());
    std::fflush(stdout);
    return 0;
}

void listSectionsBench(const char* program, const std::vector<int>& itemCounts)
{
    bench::printChildPerCount(program, listSectionsChildArgument, itemCounts, "Item list sections");
}
