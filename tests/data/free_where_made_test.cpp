#include "app/data/database_worker.h"
#include "app/data/free_where_made.h"
#include "app/util/run_on_worker.h"
#include "support/encrypted_database.h"
#include "support/ui_gap_watch.h"
#include "support/wait_for.h"

#include <QFile>
#include <QTest>
#include <QThread>
#include <QThreadPool>
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <functional>
#include <memory>
#include <thread>
#include <unistd.h>
#include <vector>

using namespace data;

namespace {

// Where a value was freed, noted by its destructor.
struct FreedAt {
    std::atomic<bool> freed = false;
    std::thread::id thread;
    QThread* qThread = nullptr;
};

struct Noted {
    explicit Noted(std::shared_ptr<FreedAt> at) : at(std::move(at)) {}
    Noted(Noted&&) = default;
    ~Noted()
    {
        if (!at)
            return;
        at->thread = std::this_thread::get_id();
        at->qThread = QThread::currentThread();
        at->freed = true;
    }
    std::shared_ptr<FreedAt> at;
};

bool freedSoon(const FreedAt& at)
{
    return QTest::qWaitFor([&at] { return at.freed.load(); }, 5000);
}

// Where a test makes its values, and how it names that place to freeWhereMade.
struct Place {
    const char* name;
    // Runs f where the values are made, and waits for its result.
    std::function<std::thread::id(std::function<void()>)> make;
    std::function<MadeOn()> madeOn;
};

struct FreeWhereMadeTest : ::testing::Test {
    EncryptedDatabase db;

    std::vector<Place> places()
    {
        DatabaseWorker& worker = *db.worker;
        return {
            {"the database worker",
             [&worker](std::function<void()> f) {
                 return await(worker.run([f](Connection&) {
                     f();
                     return std::this_thread::get_id();
                 }));
             },
             [&worker] { return MadeOn::worker(worker); }},
            {"the pool",
             [](std::function<void()> f) {
                 return await(runOnWorker([f] {
                     f();
                     return std::this_thread::get_id();
                 }));
             },
             [] { return MadeOn::pool(); }},
        };
    }
};

qint64 residentBytes()
{
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly))
        return -1;
    const QList<QByteArray> fields = statm.readAll().split(' ');
    return fields.size() > 1 ? fields[1].toLongLong() * ::sysconf(_SC_PAGESIZE) : -1;
}

// Many small allocations, as records are, with every 64th kept: the memory freed lies between
// allocations still in use, which the allocator keeps unless asked to give it back.
struct ManyBlocks {
    static constexpr int count = 4096;
    static constexpr std::size_t size = 8 * 1024;
    std::vector<std::unique_ptr<char[]>> freed;
    std::vector<std::unique_ptr<char[]>> kept;

    void make()
    {
        for (int i = 0; i < count; ++i) {
            auto block = std::make_unique<char[]>(size);
            std::memset(block.get(), 1, size);
            (i % 64 == 63 ? kept : freed).push_back(std::move(block));
        }
    }
};

} // namespace

// A value is freed where it was made, never on the thread that lets go of it: on the database
// worker for what the worker made, on the pool for what the pool made.
TEST_F(FreeWhereMadeTest, freesOnTheThreadThatMadeIt)
{
    for (const Place& place : places()) {
        SCOPED_TRACE(place.name);
        auto at = std::make_shared<FreedAt>();
        std::unique_ptr<Noted> held;
        const std::thread::id madeOn = place.make([&held, at] { held = std::make_unique<Noted>(at); });
        freeWhereMade(std::move(held), place.madeOn(), HeldSize::ordinary);
        ASSERT_TRUE(freedSoon(*at));
        EXPECT_NE(at->thread, std::this_thread::get_id());
        if (std::string(place.name) == "the pool")
            EXPECT_TRUE(QThreadPool::globalInstance()->contains(at->qThread));
        else
            EXPECT_EQ(at->thread, madeOn);
    }
}

// Once the worker is closed, or gone, what was made on it is freed on the pool: not on the caller,
// not held for ever, and never through the worker that is no more.
TEST_F(FreeWhereMadeTest, onAWorkerClosedOrGone_freesOnThePool)
{
    const MadeOn onWorker = MadeOn::worker(*db.worker);
    const std::vector<std::pair<const char*, std::function<void()>>> ends{
        {"closed", [this] { db.worker->close(); }},
        {"gone", [this] { db.worker.reset(); }},
    };
    for (const auto& [name, end] : ends) {
        SCOPED_TRACE(name);
        end();
        auto at = std::make_shared<FreedAt>();
        freeWhereMade(Noted(at), onWorker, HeldSize::large);
        ASSERT_TRUE(freedSoon(*at));
        EXPECT_TRUE(QThreadPool::globalInstance()->contains(at->qThread));
    }
}

// What a value freed on the worker as it closes gives to the worker in turn is freed too.
TEST_F(FreeWhereMadeTest, whatAFreedValueGivesAsTheWorkerCloses_isFreed)
{
    const MadeOn onWorker = MadeOn::worker(*db.worker);
    auto inner = std::make_shared<FreedAt>();
    auto outer = std::make_shared<FreedAt>();
    struct Giving {
        Giving(MadeOn onWorker, std::shared_ptr<FreedAt> inner, std::shared_ptr<FreedAt> outer)
            : onWorker(std::move(onWorker)), inner(std::move(inner)), outer(std::move(outer))
        {
        }
        Giving(Giving&&) = default;
        MadeOn onWorker;
        std::shared_ptr<FreedAt> inner;
        Noted outer;
        ~Giving()
        {
            if (inner)
                freeWhereMade(Noted(inner), onWorker, HeldSize::ordinary);
        }
    };
    std::atomic<bool> running = false;
    std::atomic<bool> goOn = false;
    QFuture<void> holding = db.worker->run([&running, &goOn](Connection&) {
        running = true;
        while (!goOn)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    });
    ASSERT_TRUE(QTest::qWaitFor([&running] { return running.load(); }, 5000));
    freeWhereMade(Giving(onWorker, inner, outer), onWorker, HeldSize::ordinary);
    std::thread letGo([&goOn] {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        goOn = true;
    });
    db.worker->close();
    letGo.join();
    EXPECT_TRUE(outer->freed.load());
    EXPECT_TRUE(freedSoon(*inner));
}

// A large value's memory goes back to the system once it is freed, wherever it was made; an
// ordinary one's stays with the allocator for the next allocations.
TEST_F(FreeWhereMadeTest, large_givesTheFreedMemoryBack)
{
    if (kSanitizedBuild)
        GTEST_SKIP() << "the sanitizer's allocator keeps freed memory in quarantine";
    constexpr qint64 freedBytes = qint64(ManyBlocks::count) * qint64(ManyBlocks::size) * 63 / 64;
    for (const HeldSize size : {HeldSize::large, HeldSize::ordinary}) {
        for (const Place& place : places()) {
            SCOPED_TRACE(std::string(place.name) + (size == HeldSize::large ? ", large" : ", ordinary"));
            ManyBlocks blocks;
            place.make([&blocks] { blocks.make(); });
            const qint64 before = residentBytes();
            auto at = std::make_shared<FreedAt>();
            // The blocks go first, then what notes the freeing.
            freeWhereMade(std::pair(Noted(at), std::move(blocks.freed)), place.madeOn(), size);
            ASSERT_TRUE(freedSoon(*at));
            const auto givenBack = [before] { return before - residentBytes() > freedBytes / 2; };
            if (size == HeldSize::large) {
                EXPECT_TRUE(QTest::qWaitFor(givenBack, 5000));
            } else {
                QTest::qWait(300);
                EXPECT_FALSE(givenBack());
            }
        }
    }
}
