// Side-by-side measurements of the costs the program adds on top of the libraries it uses.
// Prints each figure as the median of repeated runs with their spread, figures side by side measured
// in alternating runs; run it from a Release or RelWithDebInfo build. A measurement's name as the
// argument (item-list, home-grid, ...) runs that one alone; numbers after it are the item counts of
// the measurements over a collection (item-list, picker, get-all, home-grid, live-count; 1,000, 10,000
// and 50,000 when none are given; bulk, 15,000 and 30,000; estate-window, backup-window, report-jobs and
// report-print, 30,000; the sweep's two, 3,000 and 30,000 by default, after the screen it sweeps alone when one is
// named: "sweep list" names them), or the file count of backup-small-files (100,000 when none is given)
// and of backup-cancel (10,000 and 100,000).

#include "bench/backup_window_bench.h"
#include "bench/estate_packet_bench.h"
#include "bench/estate_window_bench.h"
#include "bench/inventory_pdf_bench.h"
#include "bench/csv_import_bench.h"
#include "bench/get_all_bench.h"
#include "bench/backup_bench.h"
#include "bench/home_grid_bench.h"
#include "bench/item_list_bench.h"
#include "bench/list_sections_bench.h"
#include "bench/picker_bench.h"
#include "bench/report_job_bench.h"
#include "bench/responsiveness_attention.h"
#include "bench/responsiveness_bench.h"
#include "bench/responsiveness_bulk.h"
#include "bench/sweep_bench.h"
#include "bench/sweep_check.h"

#include "app/data/connection.h"
#include "app/data/db_open.h"
#include "app/data/transaction.h"
#include "app/security/database_key_manager.h"
#include "app/security/pbkdf2.h"
#include "bench/live_count.h"
#include "bench/repeated.h"

#include <QCoreApplication>
#include <QFile>
#include <QCoroFuture>
#include <QCoroTask>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTemporaryDir>
#include <QUuid>

#include <openssl/evp.h>

#include <condition_variable>
#include <cstdlib>
#include <cstdio>
#include <deque>
#include <functional>
#include <mutex>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

namespace {

constexpr int rowCount = 10'000;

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

// One database file of the measured table, keyed or plain, with the ids of its rows.
struct MeasuredDatabase {
    QString file;
    QString key;
    const std::vector<QString>* ids = nullptr;

    // Milliseconds to write every row into a new file in one transaction.
    double insert() const
    {
        QFile::remove(file);
        data::Connection c;
        openAsTheProgramDoes(c, file, key);
        c.exec(QStringLiteral("CREATE TABLE items (id TEXT NOT NULL, make TEXT NOT NULL, model TEXT NULL, "
                              "serial_number TEXT NULL, notes TEXT NULL, price_cents INTEGER NULL, PRIMARY KEY (id))"));
        return bench::millisecondsOf([&] { data::inTransaction(c, [&] {
            auto s = c.prepare(QStringLiteral("INSERT INTO items VALUES (?, ?, ?, ?, ?, ?)"));
            for (int i = 0; i < rowCount; ++i) {
                s.reset();
                s.bind(1, (*ids)[size_t(i)]).bind(2, QStringLiteral("Maker %1").arg(i % 40));
                s.bind(3, QStringLiteral("Model %1").arg(i)).bind(4, QStringLiteral("SN-%1-XY").arg(i * 7919));
                s.bind(5, QStringLiteral("Bought at the spring show, kept in the safe, cleaned after each outing."));
                s.bind(6, qint64(i) * 100);
                s.run();
            }
        }); });
    }

    double open() const
    {
        return bench::millisecondsOf([&] {
            data::Connection c;
            openAsTheProgramDoes(c, file, key);
        });
    }

    // A full read on a freshly opened connection: every page is read (and decrypted) once.
    double coldRead() const
    {
        data::Connection c;
        openAsTheProgramDoes(c, file, key);
        return bench::millisecondsOf([&] { readEveryRow(c); });
    }

    double lookups(data::Connection& c) const
    {
        return bench::millisecondsOf([&] {
            auto s = c.prepare(QStringLiteral("SELECT make FROM items WHERE id = ?"));
            for (int i = 0; i < rowCount; ++i) {
                s.reset();
                s.bind(1, (*ids)[size_t((i * 7) % rowCount)]);
                s.step();
            }
        });
    }
};

void databaseRatios()
{
    std::vector<QString> ids;
    for (int i = 0; i < rowCount; ++i)
        ids.push_back(QUuid::createUuid().toString(QUuid::WithoutBraces));
    QTemporaryDir plainDir, encryptedDir;
    const MeasuredDatabase plain{plainDir.filePath(QStringLiteral("measured.db")), QString(), &ids};
    const MeasuredDatabase encrypted{encryptedDir.filePath(QStringLiteral("measured.db")),
                                     security::DatabaseKeyManager::generateHexKey(), &ids};

    std::printf("Encrypted / plain database (%d rows, goal <= 1.15x)\n", rowCount);
    auto line = [](const char* what, const std::vector<bench::Spread>& times) {
        std::printf("  %-33s: %s / %s = %s\n", what, qPrintable(bench::describe(times[0], "ms", 2)),
                    qPrintable(bench::describe(times[1], "ms", 2)), qPrintable(bench::describeRatio(times[0], times[1])));
    };
    line("inserts in one transaction",
         bench::alternating(7, {[&] { return encrypted.insert(); }, [&] { return plain.insert(); }}));
    {
        // The program keeps its one connection open, so later reads find the pages in its cache.
        data::Connection e, p;
        openAsTheProgramDoes(e, encrypted.file, encrypted.key);
        openAsTheProgramDoes(p, plain.file, plain.key);
        readEveryRow(e);
        readEveryRow(p);
        line("read all back (open connection)",
             bench::alternating(15, {[&] { return bench::millisecondsOf([&] { readEveryRow(e); }); },
                                     [&] { return bench::millisecondsOf([&] { readEveryRow(p); }); }}));
        line("primary-key lookups",
             bench::alternating(9, {[&] { return encrypted.lookups(e); }, [&] { return plain.lookups(p); }}));
    }
    line("read all back (fresh connection)",
         bench::alternating(9, {[&] { return encrypted.coldRead(); }, [&] { return plain.coldRead(); }}));
    const auto opening = bench::alternating(9, {[&] { return encrypted.open(); }, [&] { return plain.open(); }});
    std::printf("  opening with the key (once per start): %s, plain %s\n", qPrintable(bench::describe(opening[0])),
                qPrintable(bench::describe(opening[1])));
}

void derivationRatio()
{
    const QByteArray pin = "48151623";
    const QByteArray salt = QByteArray::fromHex("00112233445566778899aabbccddeeff");
    constexpr int iterations = 60000;
    const auto times = bench::alternating(
        9, {[&] { return bench::millisecondsOf([&] { security::pbkdf2Sha256(pin, salt, iterations); }); },
            [&] {
                return bench::millisecondsOf([&] {
                    unsigned char out[32];
                    PKCS5_PBKDF2_HMAC(pin.constData(), int(pin.size()),
                                      reinterpret_cast<const unsigned char*>(salt.constData()), int(salt.size()),
                                      iterations, EVP_sha256(), 32, out);
                });
            }});
    std::printf("PIN derivation / OpenSSL PKCS5_PBKDF2_HMAC at %d iterations (goal <= 1.1x)\n", iterations);
    std::printf("  %s / %s = %s\n", qPrintable(bench::describe(times[0])), qPrintable(bench::describe(times[1])),
                qPrintable(bench::describeRatio(times[0], times[1])));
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

    // Microseconds per call of each way, in alternating rounds: through the worker, the statement
    // called on the worker's thread directly, and a bare hand-off to a thread and back.
    const auto perCall = bench::alternating(7, {[&] {
        return bench::millisecondsOf([&] {
            QCoro::waitFor([&]() -> QCoro::Task<> {
                for (int i = 0; i < calls; ++i) {
                    QFuture<qint64> call = worker->run(statement);
                    co_await call;
                }
            }());
        }) * 1e3 / calls;
    }, [&] {
        return bench::millisecondsOf([&] {
            QCoro::waitFor([&]() -> QCoro::Task<> {
                QFuture<void> batch = worker->run([&](data::Connection& c) {
                    for (int i = 0; i < calls; ++i)
                        statement(c);
                });
                co_await batch;
            }());
        }) * 1e3 / calls;
    }, [] { return bareHandOff(workerCalls); }});
    // What the worker adds over the statement itself and the unavoidable thread hop, per round.
    std::vector<double> addedOverHop;
    for (std::size_t round = 0; round < perCall[0].samples.size(); ++round)
        addedOverHop.push_back(perCall[0].samples[round] - perCall[1].samples[round] - perCall[2].samples[round]);
    std::printf("One statement through the database worker (goal <= 30 us added per call)\n");
    std::printf("  added over the statement and a bare thread hop: %s\n",
                qPrintable(bench::describe(bench::spreadOf(addedOverHop), "us")));
    std::printf("  (through the worker %s; the statement called directly %s; a bare hop to a thread and back %s)\n",
                qPrintable(bench::describe(perCall[0], "us")), qPrintable(bench::describe(perCall[1], "us")),
                qPrintable(bench::describe(perCall[2], "us")));
}

} // namespace

int main(int argc, char** argv)
{
    if (argc > 1 && std::string_view(argv[1]) == inventoryPdfChildArgument)
        return inventoryPdfChild(argc, argv);
    if (argc > 1 && std::string_view(argv[1]) == estatePacketChildArgument)
        return estatePacketChild(argc, argv);
    if (argc > 1 && std::string_view(argv[1]) == estateWindowChildArgument)
        return estateWindowChild(argc, argv);
    if (argc > 1 && std::string_view(argv[1]) == backupWindowChildArgument)
        return backupWindowChild(argc, argv);
    if (argc > 1 && std::string_view(argv[1]) == homeGridChildArgument)
        return homeGridChild(argc, argv);
    if (argc > 1 && std::string_view(argv[1]) == itemListChildArgument)
        return itemListChild(argc, argv);
    if (argc > 1 && std::string_view(argv[1]) == listSectionsChildArgument)
        return listSectionsChild(argc, argv);
    if (argc > 1 && std::string_view(argv[1]) == pickerChildArgument)
        return pickerChild(argc, argv);
    if (argc > 1 && std::string_view(argv[1]) == responsivenessChildArgument)
        return responsivenessChild(argc, argv);
    if (argc > 1 && std::string_view(argv[1]) == attentionChildArgument)
        return attentionChild(argc, argv);
    if (argc > 1 && std::string_view(argv[1]) == getAllChildArgument)
        return getAllChild(argc, argv);
    if (argc > 1 && std::string_view(argv[1]) == bulkChildArgument)
        return bulkChild(argc, argv);
    if (argc > 1 && std::string_view(argv[1]) == sweepChildArgument)
        return sweepChild(argc, argv);
    if (argc > 1 && std::string_view(argv[1]) == reportJobsChildArgument)
        return reportJobsChild(argc, argv);
    if (argc > 1 && std::string_view(argv[1]) == sweepCheckArgument)
        return sweepCheck(argc, argv);
    QCoreApplication application(argc, argv);
    const char* program = argv[0];
    // 100 files of 10 MB unless QUELBROOK_BENCH_BACKUP_FILES says otherwise.
    const int files = qEnvironmentVariableIsSet("QUELBROOK_BENCH_BACKUP_FILES")
                          ? qEnvironmentVariableIntValue("QUELBROOK_BENCH_BACKUP_FILES")
                          : 100;
    // Numbers after the measurement's name are the item counts of the measurements that take them.
    std::vector<int> counts;
    for (int i = 2; i < argc; ++i)
        if (const int count = std::atoi(argv[i]); count > 0)
            counts.push_back(count);
    const auto itemCounts = [&counts] { return counts.empty() ? std::vector<int>{1'000, 10'000, 50'000} : counts; };
    // Every measurement by the name that runs it alone, in the order of a whole run.
    const std::vector<std::pair<std::string_view, std::function<void()>>> measurements{
        {"database", databaseRatios},
        {"pin", derivationRatio},
        {"worker", workerOverhead},
        {"inventory-pdf", [program] { inventoryPdfBench(program); }},
        {"csv-import", csvImportBench},
        {"backup", [files] { backupThroughput(files); }},
        {"backup-small-files", [&] { smallFilesOpening(counts.empty() ? 100'000 : counts.front()); }},
        {"backup-cancel", [&] { openingCancel(counts.empty() ? std::vector<int>{10'000, 100'000} : counts); }},
        {"estate-packet", [program] { estatePacketBench(program); }},
        {"estate-window", [&] { estateWindowBench(program, counts.empty() ? 30'000 : counts.front()); }},
        {"backup-window", [&] { backupWindowBench(program, counts.empty() ? 30'000 : counts.front()); }},
        {"report-jobs", [&] { reportJobsBench(program, counts.empty() ? 30'000 : counts.front()); }},
        {"report-print", [&] { reportPrintBench(program, counts.empty() ? 30'000 : counts.front()); }},
        {"live-count", [&] { liveCountTimes(itemCounts()); }},
        {"home-grid", [&] { homeGridBench(program, itemCounts()); }},
        {"item-list", [&] { itemListBench(program, itemCounts()); }},
        {"list-sections", [&] { listSectionsBench(program, itemCounts()); }},
        {"picker", [&] { pickerBench(program, itemCounts()); }},
        {"get-all", [&] { getAllBench(program, itemCounts()); }},
        {"responsiveness", [program, argc, argv] { responsivenessBench(program, argc > 2 ? argv[2] : nullptr); }},
        {"bulk", [&] { bulkResponsiveness(program, counts.empty() ? std::vector<int>{15'000, 30'000} : counts); }},
        {"sweep", [program, argc, argv, &counts] {
             // A word after the name is the one screen to sweep; numbers are the two item counts.
             const bool screenGiven = argc > 2 && std::atoi(argv[2]) <= 0;
             sweepBench(program, screenGiven ? QString::fromLocal8Bit(argv[2]) : QString(), counts);
         }},
    };
    const std::string_view chosen = argc > 1 ? std::string_view(argv[1]) : std::string_view();
    bool ran = false;
    for (const auto& [name, measure] : measurements) {
        if (chosen.empty() || chosen == name) {
            measure();
            ran = true;
        }
    }
    if (!ran) {
        std::printf("No measurement is called %s; the names are:", argv[1]);
        for (const auto& [name, measure] : measurements)
            std::printf(" %.*s", int(name.size()), name.data());
        std::printf("\n");
        return 2;
    }
    return 0;
}
