#include "app/data/database_error.h"
#include "app/data/live_query.h"
#include "app/data/transaction.h"
#include "support/encrypted_database.h"

#include "support/wait_for.h"
#include <QSignalSpy>
#include <QThread>
#include <QTest>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <memory>
#include <mutex>
#include <thread>

using namespace data;

namespace {

struct Fixture : ::testing::Test {
    EncryptedDatabase db;
    DatabaseWorker& worker = *db.worker;

    void SetUp() override
    {
        await(worker.run([](Connection& c) {
            c.exec(QStringLiteral("CREATE TABLE guns (name TEXT); CREATE TABLE ammo (name TEXT);"));
        }));
    }
    void write(const char* table, const char* name)
    {
        await(worker.run([table = QString::fromLatin1(table), name = QString::fromLatin1(name)](Connection& c) {
            c.prepare(QStringLiteral("INSERT INTO \"%1\" VALUES (?)").arg(table)).bind(1, name).run();
        }));
    }
};

qint64 countOf(Connection& c, const QString& table)
{
    auto s = c.prepare(QStringLiteral("SELECT count(*) FROM \"%1\"").arg(table));
    s.step();
    return s.int64(0);
}

} // namespace

using DatabaseWorkerTest = Fixture;

TEST_F(DatabaseWorkerTest, jobsRunInOrder_onOneThreadThatIsNotTheCaller)
{
    QList<QFuture<std::thread::id>> futures;
    std::vector<int> order;
    std::mutex m;
    for (int i = 0; i < 50; ++i)
        futures.append(worker.run([i, &order, &m](Connection&) {
            std::lock_guard lock(m);
            order.push_back(i);
            return std::this_thread::get_id();
        }));
    std::set<std::thread::id> threads;
    for (auto& f : futures)
        threads.insert(await(f));
    EXPECT_EQ(threads.size(), 1u);
    EXPECT_NE(*threads.begin(), std::this_thread::get_id());
    for (int i = 0; i < 50; ++i)
        EXPECT_EQ(order[size_t(i)], i);
}

TEST_F(DatabaseWorkerTest, jobsGivenFirst_passTheJobsWaiting_inTheOrderGiven_afterTheJobRunning)
{
    // A job holds the worker while the others are given, so that all of them wait.
    std::promise<void> hold;
    std::shared_future<void> held = hold.get_future().share();
    std::vector<QString> order;
    std::mutex m;
    const auto job = [&order, &m](QString name) {
        return [&order, &m, name](Connection&) {
            std::lock_guard lock(m);
            order.push_back(name);
        };
    };
    std::promise<void> start;
    QFuture<void> running = worker.run([held, &start, step = job(QStringLiteral("running"))](Connection& c) {
        start.set_value();
        held.wait();
        step(c);
    });
    start.get_future().wait();
    QList<QFuture<void>> futures{running,
                                 worker.run(job(QStringLiteral("waiting 1"))),
                                 worker.run(job(QStringLiteral("waiting 2"))),
                                 worker.runFirst(job(QStringLiteral("first 1"))),
                                 worker.run(job(QStringLiteral("waiting 3"))),
                                 worker.runFirst(job(QStringLiteral("first 2")))};
    hold.set_value();
    for (QFuture<void>& future : futures)
        await(future);
    const std::vector<QString> expected{QStringLiteral("running"), QStringLiteral("first 1"),  QStringLiteral("first 2"),
                                        QStringLiteral("waiting 1"), QStringLiteral("waiting 2"), QStringLiteral("waiting 3")};
    EXPECT_EQ(order, expected);
    // Once they have run, the next job given first passes only the jobs waiting then.
    std::promise<void> holdAgain;
    std::shared_future<void> heldAgain = holdAgain.get_future().share();
    order.clear();
    std::promise<void> startAgain;
    QFuture<void> runningAgain = worker.run([heldAgain, &startAgain](Connection&) {
        startAgain.set_value();
        heldAgain.wait();
    });
    startAgain.get_future().wait();
    QList<QFuture<void>> later{runningAgain, worker.run(job(QStringLiteral("later"))),
                               worker.runFirst(job(QStringLiteral("later first")))};
    holdAgain.set_value();
    for (QFuture<void>& future : later)
        await(future);
    EXPECT_EQ(order, (std::vector<QString>{QStringLiteral("later first"), QStringLiteral("later")}));
}

TEST_F(DatabaseWorkerTest, errorOfAJob_reachesItsCaller_andLaterJobsStillRun)
{
    EXPECT_THROW(await(worker.run([](Connection& c) { c.exec(QStringLiteral("SELECT * FROM nowhere")); })),
                 DatabaseError);
    write("guns", "a");
    EXPECT_EQ(await(worker.run([](Connection& c) { return countOf(c, QStringLiteral("guns")); })), 1);
}

TEST_F(DatabaseWorkerTest, writes_markTheTablesTheyTouched_deletesIncluded)
{
    QSignalSpy spy(&worker, &DatabaseWorker::tablesUpdated);
    write("guns", "a");
    await(worker.run([](Connection& c) { c.exec(QStringLiteral("DELETE FROM guns")); }));
    await(worker.run([](Connection& c) { return countOf(c, QStringLiteral("ammo")); }));
    QTest::qWait(0);
    ASSERT_EQ(spy.count(), 2);
    EXPECT_EQ(spy.at(0).at(0).value<data::TableMarks>().tables(), QSet<QString>{QStringLiteral("guns")});
    EXPECT_EQ(spy.at(1).at(0).value<data::TableMarks>().tables(), QSet<QString>{QStringLiteral("guns")});
}

TEST_F(DatabaseWorkerTest, transaction_marksOnceWhenItEnds)
{
    QSignalSpy spy(&worker, &DatabaseWorker::tablesUpdated);
    await(worker.run([](Connection& c) {
        inTransaction(c, [&] {
            c.exec(QStringLiteral("INSERT INTO guns VALUES ('a')"));
            c.exec(QStringLiteral("INSERT INTO ammo VALUES ('b')"));
        });
    }));
    QTest::qWait(0);
    ASSERT_EQ(spy.count(), 1);
    EXPECT_EQ(spy.at(0).at(0).value<data::TableMarks>().tables(), (QSet<QString>{QStringLiteral("guns"), QStringLiteral("ammo")}));
}

TEST_F(DatabaseWorkerTest, liveQuery_runsAgainAfterAWriteToItsTable_notToAnother)
{
    int runs = 0;
    LiveQuery<qint64> query(worker, {QStringLiteral("guns")}, [&runs](Connection& c) {
        ++runs;
        return countOf(c, QStringLiteral("guns"));
    });
    QSignalSpy updated(&query, &LiveQueryBase::updated);
    ASSERT_TRUE(updated.wait(5000));
    EXPECT_EQ(query.value(), 0);

    write("ammo", "x");
    QTest::qWait(50);
    EXPECT_EQ(updated.count(), 1);
    EXPECT_EQ(runs, 1);

    // The write is awaited in an event loop, where the re-run may already deliver its signal:
    // count the signals the spy holds instead of waiting for one still to come.
    write("guns", "g");
    ASSERT_TRUE(QTest::qWaitFor([&updated] { return updated.count() == 2; }, 5000));
    EXPECT_EQ(query.value(), 1);
    EXPECT_EQ(runs, 2);
}

TEST_F(DatabaseWorkerTest, liveQuery_reportsAFailure)
{
    LiveQuery<qint64> query(worker, {QStringLiteral("guns")}, [](Connection& c) { return countOf(c, QStringLiteral("nowhere")); });
    QSignalSpy failed(&query, &LiveQueryBase::failed);
    ASSERT_TRUE(failed.wait(5000));
    EXPECT_FALSE(query.value().has_value());
}

// A query that reads only what changed is handed the marks of its tables since its last run
// started: every row first, then the rows of each write (several writes during a run all reach the
// run after it), every row again after a failed run and when asked to run again, and never the
// marks of a table it does not read.
TEST_F(DatabaseWorkerTest, markedLiveQuery_getsTheRowsWrittenSinceItsLastRun)
{
    struct Run {
        bool whole = false;
        std::vector<qint64> rows;
    };
    auto runs = std::make_shared<std::vector<Run>>();
    auto failNext = std::make_shared<std::atomic<bool>>(false);
    // Holds the worker inside a run until let go, so that writes queue up behind it.
    auto gate = std::make_shared<std::atomic<bool>>(true);
    LiveQuery<qint64> query(worker, {QStringLiteral("guns")},
                            LiveQuery<qint64>::MarkedQuery([runs, failNext, gate](Connection& c, const TableMarks& marks) {
                                while (!gate->load())
                                    std::this_thread::sleep_for(std::chrono::milliseconds(1));
                                EXPECT_FALSE(marks.tables().contains(QStringLiteral("ammo")));
                                runs->push_back({marks.isWhole(QStringLiteral("guns")), marks.rows(QStringLiteral("guns"))});
                                if (failNext->exchange(false))
                                    throw DatabaseError(1, "failed on purpose");
                                return countOf(c, QStringLiteral("guns"));
                            }));
    QSignalSpy updated(&query, &LiveQueryBase::updated);
    QSignalSpy failed(&query, &LiveQueryBase::failed);
    ASSERT_TRUE(updated.wait(5000));
    ASSERT_EQ(runs->size(), 1u);
    EXPECT_TRUE(runs->back().whole);

    write("guns", "a"); // rowid 1
    ASSERT_TRUE(QTest::qWaitFor([&] { return updated.count() == 2; }, 5000));
    EXPECT_FALSE(runs->back().whole);
    EXPECT_EQ(runs->back().rows, std::vector<qint64>{1});

    // A burst: the first write's run is held while three more writes (one to another table) come.
    *gate = false;
    write("guns", "b"); // rowid 2; its run starts and waits
    QFuture<void> more = worker.run([](Connection& c) {
        c.exec(QStringLiteral("INSERT INTO guns VALUES ('c'); INSERT INTO ammo VALUES ('x'); "
                              "UPDATE guns SET name = 'A' WHERE rowid = 1"));
    });
    *gate = true;
    await(more);
    ASSERT_TRUE(QTest::qWaitFor([&] { return query.value() == 3 && updated.count() >= 4; }, 5000));
    std::vector<qint64> seen;
    for (size_t i = 2; i < runs->size(); ++i)
        seen.insert(seen.end(), (*runs)[i].rows.begin(), (*runs)[i].rows.end());
    std::sort(seen.begin(), seen.end());
    EXPECT_EQ(seen, (std::vector<qint64>{1, 2, 3}));

    // A failed run: the next one reads every row.
    *failNext = true;
    write("guns", "d");
    ASSERT_TRUE(QTest::qWaitFor([&] { return failed.count() == 1; }, 5000));
    write("guns", "e");
    ASSERT_TRUE(QTest::qWaitFor([&] { return query.value() == 5; }, 5000));
    EXPECT_TRUE(runs->back().whole);

    const int before = updated.count();
    query.refresh();
    ASSERT_TRUE(QTest::qWaitFor([&] { return updated.count() > before; }, 5000));
    EXPECT_TRUE(runs->back().whole);
}

TEST_F(DatabaseWorkerTest, explicitMarks_wakeLiveQueries)
{
    LiveQuery<qint64> query(worker, {QStringLiteral("photos")}, [](Connection&) { return qint64(1); });
    QSignalSpy updated(&query, &LiveQueryBase::updated);
    ASSERT_TRUE(updated.wait(5000));
    worker.markTablesUpdated({QStringLiteral("photos")});
    ASSERT_TRUE(updated.wait(5000));
}

namespace {

// Notes the thread it is freed on.
struct Held {
    explicit Held(std::shared_ptr<std::atomic<std::thread::id>> on) : freedOn(std::move(on)) {}
    ~Held() { *freedOn = std::this_thread::get_id(); }
    std::shared_ptr<std::atomic<std::thread::id>> freedOn;
};
using FreedOn = std::shared_ptr<std::atomic<std::thread::id>>;
FreedOn notFreed()
{
    return std::make_shared<std::atomic<std::thread::id>>();
}

std::thread::id workerThread(DatabaseWorker& worker)
{
    return await(worker.run([](Connection&) { return std::this_thread::get_id(); }));
}

bool freedWithin(const FreedOn& freed, int milliseconds = 5000)
{
    return QTest::qWaitFor([&] { return freed->load() != std::thread::id(); }, milliseconds);
}

} // namespace

// What a job made is freed on the worker that made it, not on the thread that lets go of it:
// between its jobs, after the first job waiting when it came, however many jobs wait after it.
TEST_F(DatabaseWorkerTest, freeing_onTheWorker_behindOneWaitingJobAtMost)
{
    const std::thread::id workerId = workerThread(worker);
    std::mutex gate;
    std::unique_lock closed(gate);
    std::atomic<bool> running = false;
    QFuture<void> holding = worker.run([&gate, &running](Connection&) {
        running = true;
        std::lock_guard wait(gate);
    });
    ASSERT_TRUE(QTest::qWaitFor([&running] { return running.load(); }, 5000));
    const FreedOn freed = notFreed();
    freeWhereMade(std::make_unique<Held>(freed), MadeOn::worker(worker), HeldSize::ordinary);
    std::vector<bool> freedBeforeJob;
    std::mutex noted;
    QList<QFuture<void>> later;
    for (int i = 0; i < 3; ++i)
        later.append(worker.run([&](Connection&) {
            std::lock_guard lock(noted);
            freedBeforeJob.push_back(freed->load() != std::thread::id());
        }));
    closed.unlock();
    for (const QFuture<void>& job : later)
        await(job);
    ASSERT_TRUE(freedWithin(freed));
    EXPECT_EQ(freedBeforeJob, (std::vector<bool>{false, true, true}));
    EXPECT_EQ(freed->load(), workerId);
}


// What is still waiting to be freed when the worker closes (given while a job ran, with another
// queued behind it) is freed on the worker before it stops: nothing is left held.
TEST_F(DatabaseWorkerTest, close_freesWhatItWasGiven)
{
    const std::thread::id workerId = workerThread(worker);
    std::atomic<bool> running = false;
    std::atomic<bool> goOn = false;
    QFuture<void> holding = worker.run([&running, &goOn](Connection&) {
        running = true;
        while (!goOn)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    });
    ASSERT_TRUE(QTest::qWaitFor([&running] { return running.load(); }, 5000));
    const FreedOn freed = notFreed();
    freeWhereMade(std::make_unique<Held>(freed), MadeOn::worker(worker), HeldSize::ordinary);
    QFuture<void> queued = worker.run([](Connection&) {});
    std::thread letGo([&goOn] {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        goOn = true;
    });
    worker.close();
    letGo.join();
    EXPECT_EQ(freed->load(), workerId);
}

// A result of thousands of rows takes a while to free, best on the thread whose allocations made
// it: when the query goes, its result and what its query keeps between runs are freed on the
// database worker, and so is a result a fresher one replaced.
TEST_F(DatabaseWorkerTest, liveQuery_freesItsResultsAndItsQueryOnTheWorker)
{
    const std::thread::id workerId = workerThread(worker);
    const FreedOn firstFreedOn = notFreed();
    const FreedOn lastFreedOn = notFreed();
    const FreedOn keptFreedOn = notFreed();
    {
        auto kept = std::make_shared<Held>(keptFreedOn);
        int runs = 0;
        LiveQuery<std::shared_ptr<const Held>> query(worker, {QStringLiteral("guns")},
                                                     [kept, &runs, firstFreedOn, lastFreedOn](Connection& c) {
                                                         countOf(c, QStringLiteral("guns"));
                                                         return std::make_shared<const Held>(
                                                             ++runs == 1 ? firstFreedOn : lastFreedOn);
                                                     });
        kept.reset();
        QSignalSpy updated(&query, &LiveQueryBase::updated);
        ASSERT_TRUE(updated.wait(5000));
        write("guns", "g");
        ASSERT_TRUE(QTest::qWaitFor([&updated] { return updated.count() == 2; }, 5000));
        ASSERT_TRUE(freedWithin(firstFreedOn));
        EXPECT_EQ(firstFreedOn->load(), workerId);
    }
    ASSERT_TRUE(freedWithin(lastFreedOn));
    ASSERT_TRUE(freedWithin(keptFreedOn));
    EXPECT_EQ(lastFreedOn->load(), workerId);
    EXPECT_EQ(keptFreedOn->load(), workerId);
}

// A result that counts the copies made of it.
struct CountedCopies {
    std::shared_ptr<std::atomic<int>> copies = std::make_shared<std::atomic<int>>(0);
    CountedCopies() = default;
    CountedCopies(const CountedCopies& other) : copies(other.copies) { ++*copies; }
    CountedCopies(CountedCopies&&) noexcept = default;
    CountedCopies& operator=(const CountedCopies& other)
    {
        copies = other.copies;
        ++*copies;
        return *this;
    }
    CountedCopies& operator=(CountedCopies&&) noexcept = default;
};

TEST_F(DatabaseWorkerTest, liveQuery_handsItsResultOnWithoutACopy)
{
    auto copies = std::make_shared<std::shared_ptr<std::atomic<int>>>();
    LiveQuery<CountedCopies> query(worker, {QStringLiteral("guns")}, [copies](Connection&) {
        CountedCopies made;
        *copies = made.copies;
        return made;
    });
    QSignalSpy updated(&query, &LiveQueryBase::updated);
    ASSERT_TRUE(updated.wait(5000));
    ASSERT_TRUE(query.value().has_value());
    EXPECT_EQ(query.value()->copies, *copies);
    EXPECT_EQ(query.value()->copies->load(), 0);
}

TEST_F(DatabaseWorkerTest, afterClose_jobsFailWithASentence)
{
    worker.close();
    try {
        await(worker.run([](Connection&) {}));
        FAIL();
    } catch (const DatabaseError& e) {
        EXPECT_STREQ(e.what(), "The database is closed.");
    }
}
