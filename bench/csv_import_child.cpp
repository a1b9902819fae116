// The CSV import bench's measuring child: reads one CSV file, plans it as ammunition lots and, in
// "import" mode, writes it into a fresh encrypted collection, as the import screen does. Arguments:
// the file, then "import" (read, plan, write), "plan" (read and plan only) or "storage" (import,
// then time the storage's own share: a second fresh collection opened, and the rows the import
// wrote copied into it as they stand, through one prepared statement per table and nothing else).
// Prints the rows written, the milliseconds of opening the new collection, reading, planning and
// writing, and its peak memory in megabytes; "storage" prints the second collection's opening and
// copy in place of the import's opening and writing, and no reading or planning.
//
// A program of its own, linked only with what these steps reach (see this folder's CMakeLists.txt),
// so that its start costs what starting an import costs and not the whole program's libraries.

#include "app/data/app_database.h"
#include "app/data/connection.h"
#include "app/data/db_open.h"
#include "app/data/statement.h"
#include "app/data/tables/ammo_changes.h"
#include "app/data/tables/ammo_lots.h"
#include "app/data/transaction.h"
#include "app/file_dialogs/local_platform_file.h"
#include "app/models/item_kind.h"
#include "app/security/database_key_manager.h"
#include "app/services/backup/table_rows.h"
#include "app/services/csv/csv_file.h"
#include "app/services/csv/import_applying.h"
#include "app/services/csv/import_planning.h"
#include "app/services/trust_store.h"
#include "bench/process_memory.h"
#include "bench/task_result.h"

#include <QCoreApplication>
#include <QCoroFuture>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <string_view>
#include <type_traits>
#include <vector>

namespace {

using namespace services::csv;
using bench::finished;

double millisecondsSince(const QElapsedTimer& timer)
{
    return double(timer.nsecsElapsed()) / 1e6;
}

template <class Job>
QCoro::Task<std::invoke_result_t<Job, data::Connection&>> onWorker(data::AppDatabase* database, Job job)
{
    auto future = database->run(std::move(job));
    co_return co_await future;
}

// Waits for the database worker to open the collection: keyed, its tables made.
void opened(data::AppDatabase& database)
{
    finished(onWorker(&database, [](data::Connection&) { return 0; }));
}

// The tables an import of lots writes: the lots and their history rows.
QStringList writtenTables()
{
    return {data::ammoLotsTable().sqlName(), data::ammoChangesTable().sqlName()};
}

// The rows the import wrote, in the order of writtenTables(), as SQLite stored them.
std::vector<services::TableRows> storedRows(data::Connection& connection)
{
    std::vector<services::TableRows> tables;
    for (const QString& table : writtenTables()) {
        data::Statement select = connection.prepare(services::selectAllStatement(table));
        tables.push_back(services::readRows(select));
    }
    return tables;
}

// Writes the rows again in one transaction, a lot and its history row in turn as an import
// writes them.
void copyRows(data::Connection& connection, const std::vector<services::TableRows>& tables)
{
    const QStringList names = writtenTables();
    data::Transaction whole(connection);
    std::vector<data::Statement> inserts;
    size_t most = 0;
    for (size_t t = 0; t < tables.size(); ++t) {
        inserts.push_back(connection.prepare(services::insertStatement(names[qsizetype(t)], tables[t].columns)));
        most = std::max(most, tables[t].rows.size());
    }
    for (size_t row = 0; row < most; ++row) {
        for (size_t t = 0; t < tables.size(); ++t) {
            if (row >= tables[t].rows.size())
                continue;
            data::Statement& insert = inserts[t];
            insert.reset();
            int index = 1;
            for (const services::SqlValue& value : tables[t].rows[row])
                services::bindValue(insert, index++, value);
            insert.run();
        }
    }
    whole.commit();
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    if (argc < 3)
        return 2;
    const QString path = QString::fromLocal8Bit(argv[1]);
    const std::string_view mode(argv[2]);
    const bool write = mode == "import" || mode == "storage";
    QTemporaryDir folder;
    const models::TableItemKind& kind = models::ammoKind();
    data::AppDatabase db(data::openEncryptedExecutor(folder.filePath(QStringLiteral("collection.db")),
                                                     security::DatabaseKeyManager::generateHexKey()));

    // The collection is opened (keyed, its tables made) before its records are read.
    QElapsedTimer timer;
    timer.start();
    opened(db);
    const double openMs = millisecondsSince(timer);

    timer.restart();
    const CsvFile read = finished(readCsvFile(file_dialogs::LocalPlatformFile::fromPath(path)));
    if (read.problem != CsvFileProblem::none || read.rows.size() < 2)
        return 3;
    const double readMs = millisecondsSince(timer);

    // The records of the kind, as the CSV screen hands them to the import screen.
    timer.restart();
    const QMap<QString, QString> trustNames = finished(services::TrustStore(db).names());
    auto existing = std::make_shared<data::RecordList>();
    for (const data::Record& record : finished(kind.repo(db).getAllIncludingDeleted()))
        existing->push_back(services::withTrustName(record, trustNames));
    const ColumnMapping mapping = autoMap(kind, read.rows.front());
    ImportPlan plan = planImport(kind, read.rows.mid(1), mapping, std::move(existing), defaultFillDown(mapping), true);
    const double planMs = millisecondsSince(timer);

    timer.restart();
    const int writtenRows = write ? finished(applyImport(kind.repo(db), std::move(plan))) : 0;
    const double writeMs = millisecondsSince(timer);
    if (mode == "storage") {
        const std::vector<services::TableRows> tables = finished(onWorker(&db, &storedRows));
        db.worker().close();
        QTemporaryDir otherFolder;
        timer.restart();
        data::AppDatabase other(data::openEncryptedExecutor(otherFolder.filePath(QStringLiteral("collection.db")),
                                                            security::DatabaseKeyManager::generateHexKey()));
        opened(other);
        const double otherOpenMs = millisecondsSince(timer);
        timer.restart();
        finished(onWorker(&other, [&tables](data::Connection& connection) {
            copyRows(connection, tables);
            return 0;
        }));
        const double copyMs = millisecondsSince(timer);
        other.worker().close();
        std::printf("%d %.3f 0 0 %.3f %.1f\n", int(tables.front().rows.size()), otherOpenMs, copyMs,
                    bench::peakMegabytes());
        return 0;
    }
    db.worker().close();

    // The peak of this program's own memory: the peak the system keeps for the process also counts
    // what the parent held when it started the child.
    std::printf("%d %.3f %.3f %.3f %.3f %.1f\n", writtenRows, openMs, readMs, planMs, writeMs, bench::peakMegabytes());
    return 0;
}
