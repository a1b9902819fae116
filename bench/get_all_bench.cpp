/*
 * Times two ways of reading a whole firearms table into record maps and measures the memory each
 * takes. The parent makes a temporary folder and a fresh key for each item count, has one child
 * fill the database there, then starts reading children for the two ways in turn. The children
 * share only the file and the key, so filling must succeed before a reader starts. Each reader
 * prints one line of three figures, which the parent collects by way and reduces to medians.
 */
#include "bench/get_all_bench.h"

#include "app/data/app_database.h"
#include "app/data/db_open.h"
#include "app/data/repository.h"
#include "app/data/table_writes.h"
#include "app/data/transaction.h"
#include "app/models/item_kind.h"
#include "app/security/database_key_manager.h"
#include "app/util/taken_result.h"
#include "bench/child_figures.h"
#include "bench/process_memory.h"
#include "bench/repeated.h"
#include "bench/task_result.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFuture>
#include <QLocale>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>

namespace {

// Each round reads once each way, so a count of items costs one filling child and six reading
// ones.
constexpr int kRounds = 3;
const QStringList kTypes{"Pistol", "Rifle", "Shotgun", "Revolver"};

// The firearms with the fields a collection fills, written in one transaction.
void fill(data::AppDatabase& database, int items)
{
    // The work runs on the database's worker and reaches the database through this pointer, which
    // stays valid because the result is waited for before returning.
    data::AppDatabase* written = &database;
    bench::finished(database.run([written, items](data::Connection& connection) {
        data::Transaction transaction(connection);
        const data::SyncRepository firearms = models::firearmKind().repo(*written);
        // The values depend on i alone, so equal counts give equal collections. Item 27, for
        // example, is Make 27, a Revolver (27 % 4 = 3) of 11 mm (5 + 27 % 7), bought 27 days after
        // item 0 and kept in Safe 0. Items 0, 25, 50 and so on are archived.
        for (int i = 0; i < items; ++i)
            firearms.saveOn(connection,
                            data::Record{{"make", QStringLiteral("Make %1").arg(i % 40)},
                                         {"model", QStringLiteral("Model %1").arg(i)},
                                         {"firearmType", kTypes[i % kTypes.size()]},
                                         {"caliber", QStringLiteral("%1 mm").arg(5 + i % 7)},
                                         {"serialNumber", QStringLiteral("SN%1").arg(i * 7919)},
                                         {"purchasePriceCents", qint64(10000 + i)},
                                         {"purchaseDate", qint64(1'600'000'000'000LL + i * 86'400'000LL)},
                                         {"notes", QStringLiteral("Bought at the spring show, cleaned after each outing.")},
                                         {"storageLocation", QStringLiteral("Safe %1").arg(i % 3)},
                                         {"archived", i % 25 == 0}});
        // Nothing saved above is kept without this commit, and a single transaction spares the
        // filling a commit per row.
        transaction.commit();
        return true;
    }));
}

// The reading getAll replaced: every row not deleted as a row object, then each as its map.
data::RecordList rowsThenMaps(data::Connection& connection, const data::TableDeclaration& table)
{
    // Runs on the database worker. The condition tests the deleted flag alone, so archived
    // firearms are read as well. The list from selectRows lives until the loop ends, so the row
    // objects and the growing list of maps are in memory together, which is part of what the peak
    // shows.
    data::RecordList records;
    for (const data::Row& row : data::selectRows(connection, table, QStringLiteral("WHERE \"deleted\" = 0")))
        records.push_back(row.toJson());
    return records;
}

// Arguments: "make" or "maps" or "rows", the number of items, the collection's file, its key.
// Reading prints the milliseconds, the peak megabytes above what the process held before and the
// number of records read.
int child(const QString& mode, int items, const QString& file, const QString& key)
{
    // Making and reading open the database the same way, so a reader needs exactly the file and
    // key that the making child was given.
    data::AppDatabase database(data::openEncryptedExecutor(file, key));
    if (mode == QLatin1String("make")) {
        // Filling ends the process here, so none of its memory or caches inside the process can
        // reach a measured read.
        fill(database, items);
        std::printf("made\n");
        return 0;
    }
    // Opened and its schema checked before the measured read.
    bench::finished(database.run([](data::Connection& connection) { return connection.prepare(QStringLiteral("SELECT 1")).step(); }));
    const data::SyncRepository repository = models::firearmKind().repo(database);
    // The worker's lambda uses this pointer, so the repository has to stay alive until the read
    // has finished.
    const data::TableDeclaration* table = &repository.table();
    // The peak is reset first and the resident size taken next, so that their difference covers
    // the read and not the opening of the database. The timer starts last, which keeps both memory
    // calls out of the time.
    bench::resetPeakMemory();
    const double beforeMb = bench::residentMegabytes();
    QElapsedTimer timer;
    timer.start();
    // Both handed back as getAll hands its records: moved out of the worker's future.
    const data::RecordList records =
        mode == QLatin1String("maps")
            ? bench::finished(repository.getAll())
            : bench::finished(takenResult(
                  database.run([table](data::Connection& connection) { return rowsThenMaps(connection, *table); })));
    // The time is taken before anything is printed. The records are still held at this point, and
    // their number goes out as the third figure.
    const double ms = double(timer.nsecsElapsed()) / 1e6;
    std::printf("%.1f %.1f %zu\n", ms, bench::peakMegabytes() - beforeMb, records.size());
    std::fflush(stdout);
    return 0;
}

} // namespace

int getAllChild(int argc, char** argv)
{
    // Six arguments are the program, the child flag, the mode, the count, the file and the key.
    // With fewer, the process ends with code 2 before argv[2] to argv[5] are touched.
    if (argc < 6)
        return 2;
    QCoreApplication application(argc, argv);
    // The path is decoded in the local 8-bit encoding because a temporary folder's name may hold
    // characters outside Latin-1, while the mode and the key are plain ASCII.
    return child(QString::fromLatin1(argv[2]), std::atoi(argv[3]), QString::fromLocal8Bit(argv[4]),
                 QString::fromLatin1(argv[5]));
}

void getAllBench(const char* program, const std::vector<int>& itemCounts)
{
    std::printf("A repository's getAll of every firearm not deleted, read straight into record maps / as a row object "
                "per record and then its map; median of %d runs each, taken in turn, each a process of its own\n",
                kRounds);
    for (const int items : itemCounts) {
        // Declared inside the loop, so each count gets an empty folder that is removed, with its
        // database, before the next count begins.
        QTemporaryDir folder;
        const QString file = QDir(folder.path()).filePath(QStringLiteral("collection.db"));
        const QString key = security::DatabaseKeyManager::generateHexKey();
        const QStringList common{QString::number(items), file, key};
        // Index 0 holds the figures of "maps" and index 1 those of "rows", the order in which the
        // printed line shows them.
        std::vector<double> ms[2], mb[2];
        QString count;
        try {
            // The same count, file and key follow the mode for making and for reading, which keeps
            // the argument positions the child expects.
            bench::childOutput(program, QStringList{QString::fromLatin1(getAllChildArgument), "make"} + common, 1'800'000);
            for (int round = 0; round < kRounds; ++round) {
                // Alternating the ways inside a round spreads a slow spell of the machine over
                // both instead of loading it on one.
                for (int way = 0; way < 2; ++way) {
                    const QStringList words = bench::childFigures(
                        program, QStringList{QString::fromLatin1(getAllChildArgument), way == 0 ? "maps" : "rows"} + common,
                        3, 1'800'000);
                    ms[way].push_back(words[0].toDouble());
                    mb[way].push_back(words[1].toDouble());
                    count = words[2].trimmed();
                }
            }
        } catch (const std::exception& error) {
            // A child that fails costs only this count: its message is printed, the figures
            // gathered so far are dropped and the next count is tried.
            std::printf("  at %d firearms: %s\n", items, error.what());
            continue;
        }
        std::printf("  %-24s %s / %s; memory at its peak %.0f MB / %.0f MB (%s records)\n",
                    qPrintable(QStringLiteral("getAll, %1 firearms").arg(QLocale(QLocale::English).toString(items))),
                    qPrintable(bench::describe(bench::spreadOf(ms[0]), "ms", 0)),
                    qPrintable(bench::describe(bench::spreadOf(ms[1]), "ms", 0)), bench::spreadOf(mb[0]).median,
                    bench::spreadOf(mb[1]).median, qPrintable(count));
        std::fflush(stdout);
    }
}
