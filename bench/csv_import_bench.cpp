#include "bench/csv_import_bench.h"

#include "app/data/app_database.h"
#include "app/data/db_open.h"
#include "app/models/item_kind.h"
#include "app/security/database_key_manager.h"
#include "app/services/csv/csv_bytes.h"
#include "app/services/csv/csv_export.h"
#include "app/services/csv/csv_file.h"
#include "app/services/csv/import_applying.h"
#include "app/services/csv/import_planning.h"
#include "bench/repeated.h"

#include <QCoroFuture>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <cstdio>
#include <optional>

namespace {

using namespace services::csv;

constexpr int kLots = 10'000;
constexpr int kRuns = 5;

// Runs the event loop until the task is done and gives its result.
template <class T>
T finished(QCoro::Task<T>&& task)
{
    QEventLoop loop;
    std::optional<T> result;
    auto runner = [&]() -> QCoro::Task<> {
        result.emplace(co_await task);
        loop.quit();
    };
    auto running = runner();
    if (!result)
        loop.exec();
    return std::move(*result);
}

// Ten thousand distinct ammunition lots in the program's own export form.
QByteArray ammunitionFile()
{
    const QStringList calibers{"9mm", ".223 Rem", "5.56 NATO", ".308 Win", "12 ga", ".22 LR", ".45 ACP", "6.5 Creedmoor"};
    const QStringList brands{"Federal", "Hornady", "Winchester", "CCI", "PMC", "Remington"};
    data::RecordList lots;
    for (int i = 0; i < kLots; ++i) {
        lots.push_back({{"caliber", calibers[i % calibers.size()]},
                        {"brand", brands[i % brands.size()]},
                        {"load", QStringLiteral("FMJ")},
                        {"grain", qint64(55 + i % 180)},
                        {"quantity", qint64(i % 1000)},
                        {"lotNumber", QStringLiteral("L%1").arg(i, 5, 10, QChar(u'0'))},
                        {"packaging", QStringLiteral("box of 50")},
                        {"notes", QStringLiteral("Shelf %1, bought at \"the show\", row %2").arg(i % 12).arg(i)}});
    }
    return exportCsv(models::ammoKind(), lots, false).toUtf8();
}

double milliseconds(const QElapsedTimer& timer)
{
    return double(timer.nsecsElapsed()) / 1e6;
}

// Reading the file, decoding, matching, planning and writing it into a fresh encrypted collection.
double ours(const QString& csvPath, const QString& folder, int run)
{
    const QString file = folder + QStringLiteral("/collection-%1.db").arg(run);
    data::AppDatabase db(data::openEncryptedExecutor(file, security::DatabaseKeyManager::generateHexKey()));
    finished([](data::AppDatabase* d) -> QCoro::Task<int> { // the schema is created before the clock starts
        QFuture<int> opened = d->run([](data::Connection&) { return 0; });
        co_return co_await opened;
    }(&db));

    const models::TableItemKind& kind = models::ammoKind();
    QElapsedTimer timer;
    timer.start();
    QFile in(csvPath);
    if (!in.open(QIODevice::ReadOnly))
        return -1;
    const CsvRows rows = csvDecode(decodeCsvBytes(in.readAll()));
    const ColumnMapping mapping = autoMap(kind, rows.front());
    ImportPlan plan = planImport(kind, rows.mid(1), mapping, {}, defaultFillDown(mapping), true);
    const int written = finished(applyImport(kind.repo(db), std::move(plan)));
    const double elapsed = milliseconds(timer);
    if (written != kLots)
        std::printf("  (only %d of %d rows were written)\n", written, kLots);
    db.worker().close();
    return elapsed;
}

// The sqlite3 shell importing the same file into a plain table with one column per CSV column.
double shell(const QString& sqlite3, const QString& csvPath, const QString& folder, int run, int columns)
{
    QStringList names;
    for (int i = 1; i <= columns; ++i)
        names.append(QStringLiteral("c%1 TEXT").arg(i));
    const QString file = folder + QStringLiteral("/plain-%1.db").arg(run);
    QElapsedTimer timer;
    timer.start();
    QProcess process;
    process.start(sqlite3, {file, QStringLiteral("CREATE TABLE lots (%1);").arg(names.join(QStringLiteral(", "))),
                            QStringLiteral(".import --csv --skip 1 %1 lots").arg(csvPath)});
    if (!process.waitForFinished(120'000) || process.exitCode() != 0) {
        std::printf("  sqlite3 failed: %s\n", process.readAllStandardError().constData());
        return -1;
    }
    return milliseconds(timer);
}

} // namespace

void csvImportRatio()
{
    const QString sqlite3 = QStandardPaths::findExecutable(QStringLiteral("sqlite3"));
    QTemporaryDir folder;
    const QString csvPath = folder.filePath(QStringLiteral("ammo.csv"));
    const QByteArray bytes = ammunitionFile();
    QFile out(csvPath);
    if (!out.open(QIODevice::WriteOnly) || out.write(bytes) != bytes.size())
        return;
    out.close();

    std::printf("CSV import of %d ammunition lots (%.2f MiB, cap %.0f MiB) / sqlite3 shell .import (goal <= 3x)\n",
                kLots, double(bytes.size()) / (1024 * 1024), double(kMaxImportBytes) / (1024 * 1024));
    if (sqlite3.isEmpty()) {
        std::puts("  sqlite3 shell not found; install the Debian package sqlite3");
        return;
    }
    const int columns = int(csvHeaders(models::ammoKind()).size());
    int run = 0;
    const auto times = bench::alternating(kRuns, {[&] { return ours(csvPath, folder.path(), run); }, [&] {
        return shell(sqlite3, csvPath, folder.path(), run++, columns);
    }});
    std::printf("  %s / %s = %s\n", qPrintable(bench::describe(times[0], "ms", 0)),
                qPrintable(bench::describe(times[1], "ms", 0)), qPrintable(bench::describeRatio(times[0], times[1])));
}
