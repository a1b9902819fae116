#include "app/data/kept_while_open.h"

#include "app/data/database_worker.h"
#include "support/temp_dir.h"

#include <QTest>
#include <QThread>
#include <gtest/gtest.h>

#include <atomic>
#include <cstddef>
#include <cstring>
#include <memory>
#include <new>

using namespace data;

namespace {

// Notes the thread it is freed on.
struct FreedOn {
    explicit FreedOn(std::shared_ptr<std::atomic<QThread*>> thread) : thread(std::move(thread)) {}
    ~FreedOn() { *thread = QThread::currentThread(); }
    std::shared_ptr<std::atomic<QThread*>> thread;
};

// A reading let go of on the pool (where what a closed worker is given goes) may close on the
// pool as the worker is destroyed on another thread. The store reached the worker then, through a
// plain pointer, for its way of freeing what the reading kept. It holds that way itself: the
// worker gone (its memory written over, as the allocator may), the value the last reading of its
// key left is freed on the pool, and nothing of the worker is read.
TEST(KeptWhileOpenTest, aReadingThatClosesOnceTheWorkerIsGone_readsNothingOfIt_andFreesOnThePool)
{
    TempDir folder;
    alignas(DatabaseWorker) std::byte place[sizeof(DatabaseWorker)];
    auto* worker = new (place) DatabaseWorker(folder.path(QStringLiteral("collection.db")));
    // None of the closed keys keeps its value.
    const auto store = std::make_shared<KeptWhileOpen<int, std::shared_ptr<FreedOn>>>(*worker, 0);
    std::shared_ptr<void> reading = store->open(1);
    const auto freedOn = std::make_shared<std::atomic<QThread*>>(nullptr);
    store->keep(1, std::make_shared<FreedOn>(freedOn), 1);
    ASSERT_TRUE(store->kept(1).value);

    worker->~DatabaseWorker();
    std::memset(place, 0xff, sizeof place);
    reading.reset();

    ASSERT_TRUE(QTest::qWaitFor([&] { return freedOn->load() != nullptr; }, 5000)) << "never freed";
    EXPECT_NE(freedOn->load(), QThread::currentThread());
    EXPECT_FALSE(store->kept(1).value);
}

} // namespace
