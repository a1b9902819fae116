// The backup engine beside what bounds it: a raw copy of the same bytes, and a bare write of the
// same bytes through the SQLite library in its SQLCipher 4 mode.
#include "backup_bench.h"

#include "app/services/backup/backup_format.h"
#include "app/services/backup/backup_reader.h"
#include "app/services/backup/backup_writer.h"
#include "app/services/backup/sqlite_file.h"
#include "app/util/flush_to_disk.h"
#include "app/util/read_file.h"
#include "bench/repeated.h"

#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <cstdio>

namespace {

const QString password = QStringLiteral("benchmark password");
constexpr qint64 fileBytes = 10 * 1000 * 1000;
constexpr int runs = 5;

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

void bareLibraryWrite(const services::BackupSnapshot& snapshot, const QString& target)
{
    services::SqliteFile file(target, services::SqliteFile::Mode::readWriteCreate);
    services::backupFormat::keyConnection(file, password);
    file.exec(QStringLiteral("PRAGMA journal_mode = OFF; PRAGMA synchronous = OFF; BEGIN;"));
    file.exec(QStringLiteral("CREATE TABLE files (name TEXT PRIMARY KEY, data BLOB NOT NULL);"));
    data::Statement insert = file.prepare(QStringLiteral("INSERT INTO files VALUES (?, ?);"));
    for (const auto& [name, path] : snapshot.files) {
        insert.bind(1, name).bindBlob(2, readWholeFile(path)).run();
        insert.reset();
    }
    file.exec(QStringLiteral("COMMIT;"));
}

} // namespace

void backupThroughput(int fileCount)
{
    QTemporaryDir dir;
    const QString sources = dir.filePath(QStringLiteral("photos"));
    QDir().mkpath(sources);
    services::BackupSnapshot snapshot;
    snapshot.schemaVersion = 14;
    QByteArray content(fileBytes, Qt::Uninitialized);
    for (int n = 0; n < fileCount; ++n) {
        QRandomGenerator::global()->fillRange(reinterpret_cast<quint32*>(content.data()), fileBytes / 4);
        const QString name = QStringLiteral("file-%1.jpg").arg(n);
        const QString path = QDir(sources).filePath(name);
        QFile out(path);
        if (!out.open(QIODevice::WriteOnly) || out.write(content) != content.size())
            throw std::runtime_error("could not make the benchmark files");
        snapshot.files.emplace_back(name, path);
    }
    const double megabytes = double(fileCount) * double(fileBytes) / 1e6;
    const auto rate = [&](const std::function<void()>& work) { return megabytes / bench::millisecondsOf(work) * 1e3; };

    const QString copies = dir.filePath(QStringLiteral("copies"));
    const QString bareFile = dir.filePath(QStringLiteral("bare.db"));
    const QString target = dir.filePath(QStringLiteral("bench.oxbackup"));
    const QString staging = dir.filePath(QStringLiteral("staging"));
    // The backup writer puts its file on the disk before naming it; the bare write is also timed
    // with the same flush, in the same run.
    std::vector<double> bareFlushedRuns;
    const auto rates = bench::alternating(runs, {[&] {
        QDir().mkpath(copies);
        const double copied = rate([&] {
            for (const auto& [name, path] : snapshot.files)
                rawCopy(path, QDir(copies).filePath(name));
        });
        QDir(copies).removeRecursively();
        return copied;
    }, [&] {
        QFile::remove(bareFile);
        const double written = bench::millisecondsOf([&] { bareLibraryWrite(snapshot, bareFile); });
        const double flushed = written + bench::millisecondsOf([&] { flushFileToDisk(bareFile); });
        QFile::remove(bareFile);
        bareFlushedRuns.push_back(megabytes / flushed * 1e3);
        return megabytes / written * 1e3;
    }, [&] {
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
