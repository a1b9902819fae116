// Side-by-side measurements of the costs the program adds on top of the libraries it uses.
// Prints ratios; run it from a Release or RelWithDebInfo build.

#include "bench/estate_packet_bench.h"
#include "bench/inventory_pdf_bench.h"
#include "bench/csv_import_bench.h"
#include "bench/backup_bench.h"
#include "bench/home_grid_bench.h"
#include "bench/item_list_bench.h"

#include "app/data/connection.h"
#include "app/data/db_open.h"
#include "app/data/transaction.h"
#include "app/security/database_key_manager.h"
#include "app/security/pbkdf2.h"
#include "bench/live_count.h"

#include <QCoreApplication>
#include <QFile>
#include <QCoroFuture>
#include <QCoroTask>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTemporaryDir>
#include <QUuid>

#include <openssl/evp.h>

#include <algorithm>
#include <condition_variable>
#include <cstdio>
#include <deque>
#include <functional>
#include <mutex>
#include <string_view>
#include <thread>
#include <vector>

namespace {

constexpr int rowCount = 10'000;

// Seconds taken by work.
double timed(const std::function<void()>& work)
{
    QElapsedTimer timer;
    timer.start();
    work();
    return double(timer.nsecsElapsed()) / 1e9;
}

// The best of several runs of a measurement that returns seconds.
double bestOf(int runs, const std::function<double()>& measure)
{
    double best = 1e9;
    for (int i = 0; i < runs; ++i)
        best = std::min(best, measure());
    return best;
}

double bestOfTimed(int runs, const std::function<void()>& work)
{
    return bestOf(runs, [&] { return timed(work); });
}

struct DatabaseTimes {
    double open = 0, insert = 0, coldRead = 0, warmRead = 0, lookups = 0;
};

// Reads every row of the measured table.
void readEveryRow(data::Connection& c)
{
    auto s = c.prepare(QStringLiteral("SELECT * FROM items"));
    qint64 total = 0;
    while (s.step())
        total += s.text(1).size() + s.int64(5);
    if (total == 0)
        std::puts("(nothing read)");
}

// Opens the file as the program does: keyed (when a key is given) and holding the file lock.
void openAsTheProgramDoes(data::Connection& c, const QString& file, const QString& key)
{
    c.open(file);
    if (!key.isEmpty())
        data::applyKey(c, key);
    else
        c.exec(QStringLiteral("PRAGMA locking_mode = EXCLUSIVE;"));
}

DatabaseTimes measureDatabase(const QString& folder, const QString& key)
{
    DatabaseTimes times;
    std::vector<QString> ids;
    for (int i = 0; i < rowCount; ++i)
        ids.push_back(QUuid::createUuid().toString(QUuid::WithoutBraces));
    const QString file = folder + QStringLiteral("/measured.db");

    times.insert = bestOf(3, [&] {
        QFile::remove(file);
        data::Connection c;
        openAsTheProgramDoes(c, file, key);
        c.exec(QStringLiteral("CREATE TABLE items (id TEXT NOT NULL, make TEXT NOT NULL, model TEXT NULL, "
                              "serial_number TEXT NULL, notes TEXT NULL, price_cents INTEGER NULL, PRIMARY KEY (id))"));
        return timed([&] { data::inTransaction(c, [&] {
            auto s = c.prepare(QStringLiteral("INSERT INTO items VALUES (?, ?, ?, ?, ?, ?)"));
            for (int i = 0; i < rowCount; ++i) {
                s.reset();
                s.bind(1, ids[size_t(i)]).bind(2, QStringLiteral("Maker %1").arg(i % 40));
                s.bind(3, QStringLiteral("Model %1").arg(i)).bind(4, QStringLiteral("SN-%1-XY").arg(i * 7919));
                s.bind(5, QStringLiteral("Bought at the spring show, kept in the safe, cleaned after each outing."));
                s.bind(6, qint64(i) * 100);
                s.run();
            }
        }); });
    });

    times.open = bestOfTimed(3, [&] {
        data::Connection c;
        openAsTheProgramDoes(c, file, key);
    });

    // A full read on a freshly opened connection: every page is read (and decrypted) once.
    times.coldRead = bestOf(5, [&] {
        data::Connection c;
        openAsTheProgramDoes(c, file, key);
        return timed([&] { readEveryRow(c); });
    });

    data::Connection c;
    openAsTheProgramDoes(c, file, key);
    // The program keeps its one connection open, so later reads find the pages in its cache.
    readEveryRow(c);
    times.warmRead = bestOfTimed(15, [&] { readEveryRow(c); });
    times.lookups = bestOfTimed(5, [&] {
        auto s = c.prepare(QStringLiteral("SELECT make FROM items WHERE id = ?"));
        for (int i = 0; i < rowCount; ++i) {
            s.reset();
            s.bind(1, ids[size_t((i * 7) % rowCount)]);
            s.step();
        }
    });
    return times;
}

void databaseRatios()
{
    QTemporaryDir plainDir, encryptedDir;
    const DatabaseTimes plain = measureDatabase(plainDir.path(), QString());
    const DatabaseTimes encrypted = measureDatabase(encryptedDir.path(), security::DatabaseKeyManager::generateHexKey());
    std::printf("Encrypted / plain database (%d rows, goal <= 1.15x)\n", rowCount);
    auto line = [](const char* what, double e, double p) {
        std::printf("  %-34s: %7.2f ms / %7.2f ms = %.2fx\n", what, e * 1e3, p * 1e3, e / p);
    };
    line("inserts in one transaction", encrypted.insert, plain.insert);
    line("read all back (open connection)", encrypted.warmRead, plain.warmRead);
    line("read all back (fresh connection)", encrypted.coldRead, plain.coldRead);
    line("primary-key lookups", encrypted.lookups, plain.lookups);
    std::printf("  opening with the key (once per start): %.1f ms, plain %.1f ms\n", encrypted.open * 1e3, plain.open * 1e3);
}

void derivationRatio()
{
    const QByteArray pin = "48151623";
    const QByteArray salt = QByteArray::fromHex("00112233445566778899aabbccddeeff");
    constexpr int iterations = 60000;
    const double ours = bestOfTimed(5, [&] { security::pbkdf2Sha256(pin, salt, iterations); });
    const double openssl = bestOfTimed(5, [&] {
        unsigned char out[32];
        PKCS5_PBKDF2_HMAC(pin.constData(), int(pin.size()), reinterpret_cast<const unsigned char*>(salt.constData()),
                          int(salt.size()), iterations, EVP_sha256(), 32, out);
    });
    std::printf("PIN derivation / OpenSSL PKCS5_PBKDF2_HMAC at %d iterations (goal <= 1.1x)\n", iterations);
    std::printf("  %.1f ms / %.1f ms = %.2fx; one derivation takes %.1f ms\n", ours * 1e3, openssl * 1e3, ours / openssl,
                ours * 1e3);
}

// Microseconds for the least any worker thread can add: a job handed to a waiting thread, and its
// answer posted back to the event loop, with nothing else around them.
double bareHandOff(int calls)
{
    std::mutex mutex;
    std::condition_variable wake;
    std::deque<std::function<void()>> jobs;
    bool stopping = false;
    std::thread thread([&] {
        for (;;) {
            std::function<void()> job;
            {
                std::unique_lock lock(mutex);
                wake.wait(lock, [&] { return stopping || !jobs.empty(); });
                if (jobs.empty())
                    return;
                job = std::move(jobs.front());
                jobs.pop_front();
            }
            job();
        }
    });
    QEventLoop loop;
    int done = 0;
    std::function<void()> next = [&] {
        if (done++ == calls) {
            loop.quit();
            return;
        }
        std::lock_guard lock(mutex);
        jobs.push_back([&] { QMetaObject::invokeMethod(&loop, next, Qt::QueuedConnection); });
        wake.notify_one();
    };
    QElapsedTimer timer;
    timer.start();
    QMetaObject::invokeMethod(&loop, next, Qt::QueuedConnection);
    loop.exec();
    const double perCall = double(timer.nsecsElapsed()) / 1e3 / calls;
    {
        std::lock_guard lock(mutex);
        stopping = true;
        wake.notify_one();
    }
    thread.join();
    return perCall;
}

constexpr int workerCalls = 5000;

void workerOverhead()
{
    constexpr int calls = workerCalls;
    QTemporaryDir dir;
    const QString key = security::DatabaseKeyManager::generateHexKey();
    auto worker = data::openEncryptedExecutor(dir.filePath(QStringLiteral("w.db")), key);
    auto statement = [](data::Connection& c) {
        auto s = c.prepare(QStringLiteral("SELECT 1"));
        s.step();
        return s.int64(0);
    };
    QCoro::waitFor([&]() -> QCoro::Task<> {
        QFuture<qint64> warming = worker->run(statement);
        co_await warming;
    }());

    const double viaWorker = bestOfTimed(3, [&] {
        QCoro::waitFor([&]() -> QCoro::Task<> {
            for (int i = 0; i < calls; ++i) {
                QFuture<qint64> call = worker->run(statement);
                co_await call;
            }
        }());
    });
    const double direct = bestOfTimed(3, [&] {
        QCoro::waitFor([&]() -> QCoro::Task<> {
            QFuture<void> batch = worker->run([&](data::Connection& c) {
                for (int i = 0; i < calls; ++i)
                    statement(c);
            });
            co_await batch;
        }());
    });
    const double added = (viaWorker - direct) / calls * 1e6;
    std::printf("One statement through the worker / called directly (goal <= 30 us added per call)\n");
    std::printf("  %.1f us / %.1f us per call; %.1f us added\n", viaWorker / calls * 1e6, direct / calls * 1e6, added);
    const double floor = bestOf(3, [] { return bareHandOff(workerCalls); });
    std::printf("  for scale, a bare hand-off to a thread and back on this machine: %.1f us\n", floor);
}

} // namespace

int main(int argc, char** argv)
{
    if (argc > 1 && std::string_view(argv[1]) == inventoryPdfChildArgument)
        return inventoryPdfChild(argc, argv);
    if (argc > 1 && std::string_view(argv[1]) == estatePacketChildArgument)
        return estatePacketChild(argc, argv);
    if (argc > 1 && std::string_view(argv[1]) == homeGridChildArgument)
        return homeGridChild(argc, argv);
    if (argc > 1 && std::string_view(argv[1]) == itemListChildArgument)
        return itemListChild(argc, argv);
    QCoreApplication application(argc, argv);
    databaseRatios();
    derivationRatio();
    workerOverhead();
    inventoryPdfBench(argv[0]);
    csvImportRatio();
    // 100 files of 10 MB unless QUELBROOK_BENCH_BACKUP_FILES says otherwise.
    const int files = qEnvironmentVariableIsSet("QUELBROOK_BENCH_BACKUP_FILES")
                          ? qEnvironmentVariableIntValue("QUELBROOK_BENCH_BACKUP_FILES")
                          : 100;
    backupThroughput(files);
    estatePacketBench(argv[0]);
    liveCountTimes();
    homeGridBench(argv[0]);
    itemListBench(argv[0]);
    return 0;
}
