// The CSV import bench's measuring child: reads one CSV file, plans it as ammunition lots and, in
// "import" mode, writes it into a fresh encrypted collection, as the import screen does. Arguments:
// the file, then "import" (read, plan, write) or "plan" (read and plan only). Prints the rows
// written, the milliseconds of opening the new collection, reading, planning and writing, and its
// peak memory in megabytes.
//
// A program of its own, linked only with what these steps reach (see this folder's CMakeLists.txt),
// so that its start costs what starting an import costs and not the whole program's libraries.

#include "app/data/app_database.h"
#include "app/data/db_open.h"
#include "app/file_dialogs/local_platform_file.h"
#include "app/models/item_kind.h"
#include "app/security/database_key_manager.h"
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

#include <cstdio>
#include <memory>
#include <string_view>

namespace {

using namespace services::csv;
using bench::finished;

double millisecondsSince(const QElapsedTimer& timer)
{
    return double(timer.nsecsElapsed()) / 1e6;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    if (argc < 3)
        return 2;
    const QString path = QString::fromLocal8Bit(argv[1]);
    const bool write = std::string_view(argv[2]) == "import";
    QTemporaryDir folder;
    const models::TableItemKind& kind = models::ammoKind();
    data::AppDatabase db(data::openEncryptedExecutor(folder.filePath(QStringLiteral("collection.db")),
                                                     security::DatabaseKeyManager::generateHexKey()));

    // The collection is opened (keyed, its tables made) before its records are read.
    QElapsedTimer timer;
    timer.start();
    finished([](data::AppDatabase* d) -> QCoro::Task<int> {
        QFuture<int> opened = d->run([](data::Connection&) { return 0; });
        co_return co_await opened;
    }(&db));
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
    db.worker().close();

    // The peak of this program's own memory: the peak the system keeps for the process also counts
    // what the parent held when it started the child.
    std::printf("%d %.3f %.3f %.3f %.3f %.1f\n", writtenRows, openMs, readMs, planMs, writeMs, bench::peakMegabytes());
    return 0;
}
