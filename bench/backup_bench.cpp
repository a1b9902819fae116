// The backup engine beside what bounds it: a raw copy of the same bytes, and a bare write of the
// same bytes through the SQLite library in its SQLCipher 4 mode.
#include "backup_bench.h"

#include "app/data/app_database.h"
#include "app/data/db_open.h"
#include "app/data/transaction.h"
#include "app/security/database_key_manager.h"
#include "app/services/backup/backup_apply.h"
#include "app/services/backup/backup_format.h"
#include "app/services/backup/file_install.h"
#include "app/services/backup/backup_reader.h"
#include "app/services/backup/backup_snapshot.h"
#include "app/services/backup/backup_writer.h"
#include "app/services/backup/sqlite_file.h"
#include "app/util/flush_to_disk.h"
#include "app/util/read_file.h"
#include "bench/repeated.h"

#include <QCoroTask>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QThreadPool>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <thread>

#include <fcntl.h>
#include <unistd.h>

namespace {

// The bare write, the backup writer and the openings share this one password; an opening can only
// read what the writer made while both use the same one.
const QString password = QStringLiteral("benchmark password");

// One flush of the whole file system the folder lies on.
void syncFileSystemOf(const QString& folder)
{
    // syncfs takes any descriptor on the file system it is to flush, so the folder opened
    // read-only is enough. O_DIRECTORY makes the open fail when the path is not a folder.
    const int handle = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (handle < 0 || ::syncfs(handle) != 0)
        throw std::runtime_error("the file system could not be flushed");
    ::close(handle);
}
// Has to be a multiple of 4, since the random content is filled in as 32-bit words: 10,000,000
// bytes are 2,500,000 words. The megabytes of the rates are decimal too, so one file counts as
// exactly 10 MB.
constexpr qint64 fileBytes = 10 * 1000 * 1000;
constexpr int throughputRuns = 5;
constexpr int smallFileRuns = 3;

// Copies in pieces of 1 MiB, so a file of 10,000,000 bytes takes nine full pieces and one of
// 562,816 bytes. The loop ends at the first read that gives 0 or less. Nothing is flushed here, so
// the time may leave data in the system's cache.
void rawCopy(const QString& from, const QString& to)
{
    QFile in(from);
    QFile out(to);
    if (!in.open(QIODevice::ReadOnly) || !out.open(QIODevice::WriteOnly))
        throw std::runtime_error("raw copy failed");
    QByteArray chunk(1024 * 1024, Qt::Uninitialized);
    for (qint64 read; (read = in.read(chunk.data(), chunk.size())) > 0;)
        out.write(chunk.constData(), read);
}

// The same files through the library alone, committed in the same batches as the backup writer's.
void bareLibraryWrite(const services::BackupSnapshot& snapshot, const QString& target)
{
    services::SqliteFile file(target, services::SqliteFile::Mode::readWriteCreate);
    // The key has to be set before the first statement that touches the database; SQLCipher can
    // neither read nor create encrypted pages without it.
    services::backupFormat::keyConnection(file, password);
    // With no rollback journal and no syncs, what remains is the library's own work of encrypting
    // and writing pages. The wait for the disk is left out, which is why the caller times a flush
    // separately.
    file.exec(QStringLiteral("PRAGMA journal_mode = OFF; PRAGMA synchronous = OFF;"));
    file.exec(QStringLiteral("CREATE TABLE files (name TEXT PRIMARY KEY, data BLOB NOT NULL);"));
    // Prepared once and used for every file. The reset after each run is needed because SQLite
    // refuses new bindings on a statement that has run and not been reset.
    data::Statement insert = file.prepare(QStringLiteral("INSERT INTO files VALUES (?, ?);"));
    file.exec(QStringLiteral("BEGIN;"));
    int filesSinceCommit = 0;
    qint64 bytesSinceCommit = 0;
    for (const auto& [name, path] : snapshot.files) {
        const QByteArray bytes = readWholeFile(path);
        insert.bind(1, name).bindBlob(2, bytes).run();
        insert.reset();
        ++filesSinceCommit;
        bytesSinceCommit += bytes.size();
        // Checked after the file is added, so a batch closes with the file that reaches either
        // limit and can exceed the byte limit by part of that file.
        if (filesSinceCommit >= services::backupFilesPerCommit || bytesSinceCommit >= services::backupBytesPerCommit) {
            file.exec(QStringLiteral("COMMIT; BEGIN;"));
            filesSinceCommit = 0;
            bytesSinceCommit = 0;
        }
    }
    // Commits the last, partly filled batch. When the last file has just closed a batch, the BEGIN
    // after it opened an empty transaction, and this ends that one.
    file.exec(QStringLiteral("COMMIT;"));
}

} // namespace

// Makes the source files once, then times four works on them: raw copy, bare library write, backup
// write and opening. Each work returns its rate in MB/s, and the rates come back in the order of
// the works, which the indexes 0 to 3 below rely on.
void backupThroughput(int fileCount)
{
    QTemporaryDir dir;
    const QString sources = dir.filePath(QStringLiteral("photos"));
    QDir().mkpath(sources);
    services::BackupSnapshot snapshot;
    // The openings below pass the same number to the reader. Only the files are added to this
    // snapshot, so the figures are about file content and not about table rows.
    snapshot.schemaVersion = 14;
    QByteArray content(fileBytes, Qt::Uninitialized);
    for (int n = 0; n < fileCount; ++n) {
        // Random bytes cannot be compressed, and refilling the buffer on each pass gives every
        // file different content, so no work can gain from repeated data.
        QRandomGenerator::global()->fillRange(reinterpret_cast<quint32*>(content.data()), fileBytes / 4);
        const QString name = QStringLiteral("file-%1.jpg").arg(n);
        const QString path = QDir(sources).filePath(name);
        QFile out(path);
        if (!out.open(QIODevice::WriteOnly) || out.write(content) != content.size())
            throw std::runtime_error("could not make the benchmark files");
        snapshot.files.emplace_back(name, path);
    }
    const double megabytes = double(fileCount) * double(fileBytes) / 1e6;
    // Megabytes over milliseconds, times 1,000, gives MB/s: 10 files are 100 MB, and 500 ms for
    // them is 100 / 500 * 1,000 = 200 MB/s.
    const auto rate = [&](const std::function<void()>& work) { return megabytes / bench::millisecondsOf(work) * 1e3; };

    const QString copies = dir.filePath(QStringLiteral("copies"));
    const QString bareFile = dir.filePath(QStringLiteral("bare.db"));
    const QString target = dir.filePath(QStringLiteral("bench.oxbackup"));
    const QString staging = dir.filePath(QStringLiteral("staging"));
    // The backup writer puts its file on the disk before naming it; the bare write is also timed
    // with the same flush, in the same run.
    std::vector<double> bareFlushedRuns;
    const auto rates = bench::alternating(throughputRuns, {[&] {
        QDir().mkpath(copies);
        // Only the copying is inside the timed call; making the folder before it and removing the
        // copies after it are not counted.
        const double copied = rate([&] {
            for (const auto& [name, path] : snapshot.files)
                rawCopy(path, QDir(copies).filePath(name));
        });
        QDir(copies).removeRecursively();
        return copied;
    }, [&] {
        // A file left from an earlier run would already hold the table, and CREATE TABLE would
        // fail on it.
        QFile::remove(bareFile);
        const double written = bench::millisecondsOf([&] { bareLibraryWrite(snapshot, bareFile); });
        // The flush is timed on its own and added, so one write gives both figures: 100 MB written
        // in 400 ms and flushed in another 100 ms is 250 MB/s bare and 200 MB/s flushed. A work
        // can return one number only, so the flushed rate is collected on the side.
        const double flushed = written + bench::millisecondsOf([&] { flushFileToDisk(bareFile); });
        QFile::remove(bareFile);
        bareFlushedRuns.push_back(megabytes / flushed * 1e3);
        return megabytes / written * 1e3;
    }, [&] {
        // The new backup is left in place after the timing because the opening, the next work,
        // reads it.
        QFile::remove(target);
        return rate([&] {
            services::writeBackupFile(snapshot, password, target, std::nullopt, {}, {});
        });
    }, [&] {
        QDir(staging).removeRecursively();
        const double opened = rate([&] {
            services::readBackupFile(target, password, staging, 14, std::nullopt, {}, {});
        });
        QDir(staging).removeRecursively();
        return opened;
    }});
    const bench::Spread& raw = rates[0];
    const bench::Spread& bare = rates[1];
    const bench::Spread bareFlushed = bench::spreadOf(bareFlushedRuns);
    const auto ratios = [&](const bench::Spread& ours) {
        return QStringLiteral("%1 raw copy, %2 bare write, %3 flushed bare write")
            .arg(bench::describeRatio(ours, raw), bench::describeRatio(ours, bare), bench::describeRatio(ours, bareFlushed));
    };
    std::printf("\nBackup of %d files of 10 MB (%.0f MB; MB/s)\n", fileCount, megabytes);
    std::printf("  raw copy              %s\n", qPrintable(bench::describe(raw, "MB/s", 0)));
    std::printf("  bare library write    %s (%s raw copy); flushed to disk %s\n", qPrintable(bench::describe(bare, "MB/s", 0)),
                qPrintable(bench::describeRatio(bare, raw)), qPrintable(bench::describe(bareFlushed, "MB/s", 0)));
    std::printf("  backup write          %s\n    (%s; goals 0.7x, 0.9x)\n", qPrintable(bench::describe(rates[2], "MB/s", 0)),
                qPrintable(ratios(rates[2])));
    std::printf("  open with extraction  %s\n    (%s; goals 0.7x, 0.9x)\n", qPrintable(bench::describe(rates[3], "MB/s", 0)),
                qPrintable(ratios(rates[3])));
}

namespace {

// A collection of photo rows, each naming a file of the given size, and its backup.
struct BackupOfFiles {
    // The collection's file and the backup both lie in the folder the caller gave. Callers declare
    // their temporary folder first, so this is destroyed, and its hold on the database released,
    // before the folder is removed.
    std::shared_ptr<data::AppDatabase> database;
    QString backup;
};

// Rows and files are tied together by name alone: for three files the rows p0 to p2 name f0, f1
// and f2, and the loop further down writes files of just those names and adds them to the
// snapshot.
BackupOfFiles backupOfFiles(const QString& folder, int fileCount, int bytesPerFile)
{
    const QString sources = QDir(folder).filePath(QStringLiteral("photos"));
    QDir().mkpath(sources);
    // A collection whose photo rows name the files, so that a replace takes them all.
    const auto database = std::make_shared<data::AppDatabase>(data::openEncryptedExecutor(
        QDir(folder).filePath(QStringLiteral("collection.db")), security::DatabaseKeyManager::generateHexKey()));
    QFuture<services::BackupSnapshot> reading = database->run([fileCount](data::Connection& connection) {
        data::Statement insert = connection.prepare(QStringLiteral(
            "INSERT INTO photos (id, created_at, updated_at, deleted, item_type, item_id, file_name, is_cover, "
            "is_serial, in_report) VALUES (?, '2024-01-01T00:00:00.000Z', '2024-01-01T00:00:00.000Z', 0, 'firearm', "
            "'f', ?, 0, 0, 1)"));
        // One transaction for all the rows, so that they cost a single commit instead of one each.
        // It has ended by the time the tables are read for the snapshot.
        data::inTransaction(connection, [&] {
            for (int n = 0; n < fileCount; ++n) {
                insert.bind(1, QStringLiteral("p%1").arg(n)).bind(2, QStringLiteral("f%1").arg(n)).run();
                insert.reset();
            }
        });
        return services::readSnapshotTables(connection);
    });
    reading.waitForFinished();
    services::BackupSnapshot snapshot = reading.result();
    const QByteArray content(bytesPerFile, 'x');
    for (int n = 0; n < fileCount; ++n) {
        const QString name = QStringLiteral("f%1").arg(n);
        const QString path = QDir(sources).filePath(name);
        QFile out(path);
        if (!out.open(QIODevice::WriteOnly) || out.write(content) != content.size())
            throw std::runtime_error("could not make the benchmark files");
        snapshot.files.emplace_back(name, path);
    }
    const QString target = QDir(folder).filePath(QStringLiteral("files.oxbackup"));
    services::writeBackupFile(snapshot, password, target, std::nullopt, {}, {});
    return {database, target};
}

} // namespace

// Works in two parts. The first times four steps in turn: plain write, opening, install and whole
// replace. The second opens the backup once more and compares looking up every file with flushing
// files one by one. The steps share the staging folder, so their order matters: the install takes
// its files from where the opening before it put them.
void smallFilesOpening(int fileCount)
{
    QTemporaryDir dir;
    const BackupOfFiles made = backupOfFiles(dir.path(), fileCount, 1);
    const auto& database = made.database;
    const QString& target = made.backup;

    const QString staging = dir.filePath(QStringLiteral("staging"));
    const QString plain = dir.filePath(QStringLiteral("plain"));
    const QString photos = dir.filePath(QStringLiteral("installed"));
    // Pairs each file name with its path in the staging folder, such as f0 with staging/f0. These
    // are only paths; the files are there once an opening has run.
    services::InstallSources installed;
    for (int n = 0; n < fileCount; ++n)
        installed.emplace_back(QStringLiteral("f%1").arg(n), QDir(staging).filePath(QStringLiteral("f%1").arg(n)));
    const auto seconds = [](const std::function<void()>& work) { return bench::millisecondsOf(work) / 1000; };
    const auto open = [&] { return services::readBackupFile(target, password, staging, 14, std::nullopt, {}, {}); };
    // Each timed step starts with nothing of the steps before it left to write back (removing
    // 100,000 files leaves a minute of it on a busy disk), and no removal still running.
    const auto settled = [&] {
        // The wait comes first: a removal still running after the flush would go on making changes
        // that the next timed step would have to share the disk with.
        QThreadPool::globalInstance()->waitForDone();
        syncFileSystemOf(dir.path());
    };
    const std::vector<bench::Spread> times = bench::alternating(smallFileRuns, {[&] {
        // What the disk allows: the same number of files of one byte written, then put on the disk
        // with one flush of their file system.
        QDir(plain).removeRecursively();
        QDir().mkpath(plain);
        settled();
        const double taken = seconds([&] {
            for (int n = 0; n < fileCount; ++n) {
                // The file is closed at the end of each pass, so its byte has reached the system
                // before the one flush after the loop, which is part of the time taken.
                QFile out(QDir(plain).filePath(QStringLiteral("f%1").arg(n)));
                if (!out.open(QIODevice::WriteOnly) || out.write("x", 1) != 1)
                    throw std::runtime_error("a plain file could not be written");
            }
            syncFileSystemOf(plain);
        });
        QDir(plain).removeRecursively();
        return taken;
    }, [&] {
        QDir(staging).removeRecursively();
        // Called after the old folder is removed, so that writing back the removal is not charged
        // to the opening.
        settled();
        return seconds(open);
    }, [&] {
        // The opened files installed into an empty photos folder as a replace installs them.
        QDir(photos).removeRecursively();
        settled();
        // The time covers all three stages of an install: staging it, recording it in a
        // transaction, and finishing it once that transaction has ended. The last stage answers
        // with the files it could not place, and one such file stops the benchmark.
        const double taken = seconds([&] {
            const services::FileInstall install = services::stageFileInstall(photos, installed, true);
            QFuture<std::vector<services::UnplacedFile>> finishing = database->run([install](data::Connection& connection) {
                data::inTransaction(connection, [&] { services::recordFileInstall(connection, install); });
                return services::finishFileInstall(connection, install);
            });
            finishing.waitForFinished();
            if (!finishing.result().empty())
                throw std::runtime_error("the files were not all installed");
        });
        QDir(photos).removeRecursively();
        return taken;
    }, [&] {
        // The whole replace of the collection by the opened backup, rows and files, until it
        // answers; the opening before it is not timed.
        QDir(staging).removeRecursively();
        services::OpenedBackup opened = open();
        QDir(photos).removeRecursively();
        // Settles after the opening as well as the removal, so that the files just extracted are
        // not still being written back while the replace is timed.
        settled();
        std::exception_ptr failure;
        const double taken = seconds([&] {
            // waitFor runs an event loop until the coroutine ends, so this plain function can wait
            // for it without blocking the events it may need. The lambda is a temporary, but it
            // lives until waitFor has returned, which keeps its captured references valid
            // throughout.
            QCoro::waitFor([&]() -> QCoro::Task<> {
                try {
                    QCoro::Task<> replacing = services::applyBackup(database, std::move(opened), photos);
                    co_await std::move(replacing);
                } catch (...) {
                    // Kept and thrown again after the timing, so that a failed replace ends the
                    // benchmark instead of passing for a fast one.
                    failure = std::current_exception();
                }
            }());
        });
        if (failure)
            std::rethrow_exception(failure);
        if (QFileInfo::exists(staging) || QDir(photos).count() < uint(fileCount))
            throw std::runtime_error("the replace did not take every file");
        QDir(photos).removeRecursively();
        return taken;
    }});
    std::printf("\nBackup of %d files of 1 byte (s)\n", fileCount);
    std::printf("  plain write, one flush  %s\n", qPrintable(bench::describe(times[0], "s", 1)));
    std::printf("  open with extraction    %s (%s plain write; goal under 60 s)\n", qPrintable(bench::describe(times[1], "s", 1)),
                qPrintable(bench::describeRatio(times[1], times[0])));
    std::printf("  install into photos     %s (%s plain write)\n", qPrintable(bench::describe(times[2], "s", 1)),
                qPrintable(bench::describeRatio(times[2], times[0])));
    std::printf("  replace, rows and files %s (%s plain write)\n", qPrintable(bench::describe(times[3], "s", 1)),
                qPrintable(bench::describeRatio(times[3], times[0])));

    // The one flush of the file system opens none of the files; each is looked up instead, so that
    // one gone is noticed. That look-up of every file, beside the flush of each on its own that
    // the one flush replaces (timed over its first 1,000 files).
    constexpr int flushedAlone = 1'000;
    QDir(staging).removeRecursively();
    // The replace step ends with the staging folder gone, so the files are extracted again for the
    // look-up and flush comparison.
    open();
    settled();
    QStringList names;
    for (int n = 0; n < fileCount; ++n)
        names.append(QStringLiteral("f%1").arg(n));
    DiskFlushCalls lookUpOnly = DiskFlushCalls::system();
    // Replaces just the call that flushes the file system with one that reports success at once.
    // What is left to time is the look-up of the names.
    lookUpOnly.fileSystem = [](const QString&) { return true; };
    const std::vector<bench::Spread> flushes = bench::alternating(smallFileRuns, {[&] {
        return bench::millisecondsOf([&] {
            if (!flushFilesToDisk(staging, names, {}, lookUpOnly))
                throw std::runtime_error("a named file was not found");
        });
    }, [&] {
        // Written afresh, as the opening leaves them, so that each flush has its file to write.
        const int flushed = std::min(flushedAlone, fileCount);
        for (int n = 0; n < flushed; ++n) {
            QFile out(QDir(staging).filePath(names[n]));
            if (!out.open(QIODevice::WriteOnly) || out.write("y", 1) != 1)
                throw std::runtime_error("a file could not be written again");
        }
        // Only the flushes are timed, not the rewriting above, and the sum is divided by the
        // number of files: 1,000 files in 2,500 ms give 2.5 ms each. The printed line scales that
        // up, so for 100,000 files it shows 250 s.
        return bench::millisecondsOf([&] {
            for (int n = 0; n < flushed; ++n) {
                if (!flushFileToDisk(QDir(staging).filePath(names[n])))
                    throw std::runtime_error("a file could not be flushed");
            }
        }) / flushed;
    }});
    std::printf("  every file looked up    %s, beside %s a file flushed on its own (%.0f s for %d)\n",
                qPrintable(bench::describe(flushes[0], "ms", 0)), qPrintable(bench::describe(flushes[1], "ms", 2)),
                flushes[1].median * fileCount / 1000, fileCount);
    QDir(staging).removeRecursively();
}

namespace {

// One opening on a thread of its own, as the program's worker runs it, cancelled from this thread
// once `stopWhen` says so (given the files written so far and the milliseconds since the start).
struct OpeningRun {
    // This and the other times count from the clock's start, just before the thread is started, so
    // they can be subtracted from one another.
    double endMs = 0;
    double requestedMs = -1; // below 0: no cancel was requested
    double tablesReadMs = 0; // the first progress report comes once the tables are read
    double filesWrittenMs = 0; // the last one once every file is written
    bool cancelled = false;
};

// The opening's thread fills in every field of the result but requestedMs, which the calling
// thread sets while it polls. The two share the counts through atomics, and the result is returned
// only after the join, when no thread writes to it any more.
OpeningRun runOpening(const QString& backup, const QString& staging,
                      const std::function<bool(qint64 done, qint64 total, double ms)>& stopWhen)
{
    const CancelToken cancel;
    QElapsedTimer clock;
    // Stays at -1 until the first progress report, which is how the callback recognises that
    // report and notes the time for the tables.
    std::atomic<qint64> done{-1};
    std::atomic<qint64> total{0};
    std::atomic<bool> ended{false};
    OpeningRun run;
    const auto ms = [&] { return double(clock.nsecsElapsed()) / 1e6; };
    clock.start();
    std::thread opening([&] {
        const ProgressCallback progress = [&](const services::BackupProgress& at) {
            if (done.load() < 0)
                run.tablesReadMs = ms();
            if (at.done == at.total)
                run.filesWrittenMs = ms();
            // The total is stored before the count, so it is in place by the time the count leaves
            // -1.
            total.store(at.total);
            done.store(at.done);
        };
        try {
            services::readBackupFile(backup, password, staging, 14, std::nullopt, progress, cancel);
        } catch (const Cancelled&) {
            run.cancelled = true;
        }
        // Taken on the opening's own thread, so the polling pause of the other thread is not added
        // to it.
        run.endMs = ms();
        ended.store(true);
    });
    while (!ended.load()) {
        // A negative requestedMs means no request yet, so the cancel is asked for once at most.
        // The time is noted before the request, so the measured answer includes the request
        // itself.
        if (run.requestedMs < 0 && stopWhen(done.load(), total.load(), ms())) {
            run.requestedMs = ms();
            cancel.request();
        }
        // Keeps the polling from occupying a core beside the opening, while a stop condition is
        // still noticed within a fraction of a millisecond or so.
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    opening.join();
    return run;
}

} // namespace

// For each file count, openings that run to their end come first. Their median time for the tables
// sets the moment of the first kind of cancel; the other two kinds go by the reported file counts.
void openingCancel(const std::vector<int>& fileCounts)
{
    constexpr int bytesPerFile = 2048;
    constexpr int cancelRuns = 3;
    for (const int fileCount : fileCounts) {
        QTemporaryDir dir;
        const BackupOfFiles made = backupOfFiles(dir.path(), fileCount, bytesPerFile);
        const QString staging = dir.filePath(QStringLiteral("staging"));
        // Each run starts with no removal still running and nothing of the run before left to write.
        const auto settled = [&] {
            QThreadPool::globalInstance()->waitForDone();
            QDir(staging).removeRecursively();
            // Folders beside the staging folder named staging.something are removed too, hidden
            // ones included; removing the staging folder alone would leave them on the disk for
            // the next run.
            for (const QString& aside : QDir(dir.path()).entryList({QStringLiteral("staging.*")}, QDir::Dirs | QDir::Hidden))
                QDir(dir.filePath(aside)).removeRecursively();
            syncFileSystemOf(dir.path());
        };
        std::vector<double> totals;
        std::vector<double> tablesRead;
        std::vector<double> filesWritten;
        for (int n = 0; n < cancelRuns; ++n) {
            settled();
            // A condition that is never true gives a full opening with no cancel, and requestedMs
            // stays at -1.
            const OpeningRun run = runOpening(made.backup, staging, [](qint64, qint64, double) { return false; });
            totals.push_back(run.endMs / 1000);
            tablesRead.push_back(run.tablesReadMs / 1000);
            filesWritten.push_back(run.filesWrittenMs / 1000);
        }
        // The times were stored in seconds, and the stop condition compares milliseconds. With a
        // median of 0.8 s this is 800, and the first kind of cancel comes at 400 ms.
        const double tablesMs = bench::spreadOf(tablesRead).median * 1000;
        struct Stop {
            const char* name;
            std::function<bool(qint64, qint64, double)> when;
        };
        // The conditions on the files need a total above 0, so they cannot hold before a report
        // has given one. With 1,000 files the second holds from 500 on.
        const Stop stops[] = {
            {"while the tables are read", [&](qint64, qint64, double ms) { return ms >= tablesMs / 2; }},
            {"halfway through the files", [](qint64 done, qint64 total, double) { return total > 0 && done >= total / 2; }},
            {"once every file is written", [](qint64 done, qint64 total, double) { return total > 0 && done >= total; }},
        };
        std::printf("\nCancel of opening a backup of %d files of 2 KB (from Cancel to the end of the opening; goal "
                    "within 500 ms)\n",
                    fileCount);
        std::printf("  the opening, not cancelled   %s; tables read at %s, files written at %s\n",
                    qPrintable(bench::describe(bench::spreadOf(totals), "s", 2)),
                    qPrintable(bench::describe(bench::spreadOf(tablesRead), "s", 2)),
                    qPrintable(bench::describe(bench::spreadOf(filesWritten), "s", 2)));
        for (const Stop& stop : stops) {
            std::vector<double> answers;
            int notCancelled = 0;
            for (int n = 0; n < cancelRuns; ++n) {
                settled();
                const OpeningRun run = runOpening(made.backup, staging, stop.when);
                // An opening can end before the condition is noticed, or finish in spite of the
                // request. Such a run has no answer time, so it is counted and printed apart
                // instead of distorting the spread.
                if (run.requestedMs < 0 || !run.cancelled)
                    ++notCancelled;
                else
                    answers.push_back(run.endMs - run.requestedMs);
            }
            std::printf("  Cancel %-26s %s%s\n", stop.name, qPrintable(bench::describe(bench::spreadOf(answers), "ms", 0)),
                        notCancelled ? qPrintable(QStringLiteral("; %1 runs ended opened").arg(notCancelled)) : "");
            // Shows each line as soon as it is known, even when the output goes to a pipe or a
            // file, since the runs for the next one follow.
            std::fflush(stdout);
        }
        // Clears up after the last run, so that its leftovers do not weigh on making the backup
        // for the next file count.
        settled();
    }
}
