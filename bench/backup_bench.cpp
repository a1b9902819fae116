// The backup engine beside what bounds it: a raw copy of the same bytes, and a bare write of the
// same bytes through the SQLite library in its SQLCipher 4 mode.
#include "backup_bench.h"

#include "app/services/backup/backup_format.h"
#include "app/services/backup/backup_reader.h"
#include "app/services/backup/backup_writer.h"
#include "app/services/backup/sqlite_file.h"
#include "app/util/flush_to_disk.h"
#include "app/util/read_file.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <cstdio>

namespace {

const QString password = QStringLiteral("benchmark password");
constexpr qint64 fileBytes = 10 * 1000 * 1000;

double secondsOf(const std::function<void()>& work)
{
    QElapsedTimer timer;
    timer.start();
    work();
    return double(timer.nsecsElapsed()) / 1e9;
}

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

    const QString copies = dir.filePath(QStringLiteral("copies"));
    QDir().mkpath(copies);
    const double raw = secondsOf([&] {
        for (const auto& [name, path] : snapshot.files)
            rawCopy(path, QDir(copies).filePath(name));
    });
    QDir(copies).removeRecursively();
    const QString bareFile = dir.filePath(QStringLiteral("bare.db"));
    const double bare = secondsOf([&] { bareLibraryWrite(snapshot, bareFile); });
    // The backup writer puts its file on the disk before naming it; the bare write is given the same.
    const double bareFlushed = bare + secondsOf([&] { flushFileToDisk(bareFile); });
    QFile::remove(bareFile);
    const QString target = dir.filePath(QStringLiteral("bench.oxbackup"));
    const double write =
        secondsOf([&] { services::writeBackupFile(snapshot, password, target, std::nullopt, {}, nullptr); });
    const double open = secondsOf([&] {
        services::readBackupFile(target, password, dir.filePath(QStringLiteral("staging")), 14, std::nullopt, {},
                                 nullptr);
    });

    const auto rate = [&](double seconds) { return megabytes / seconds; };
    std::printf("\nBackup of %d files of 10 MB (%.0f MB)\n", fileCount, megabytes);
    std::printf("  raw copy              %8.1f MB/s\n", rate(raw));
    std::printf("  bare library write    %8.1f MB/s  (%.2fx raw copy); flushed to disk %.1f MB/s\n", rate(bare),
                raw / bare, rate(bareFlushed));
    std::printf("  backup write          %8.1f MB/s  (%.2fx raw copy, %.2fx bare write, %.2fx flushed bare write;"
                " goals 0.7x, 0.9x)\n",
                rate(write), raw / write, bare / write, bareFlushed / write);
    std::printf("  open with extraction  %8.1f MB/s  (%.2fx raw copy, %.2fx bare write, %.2fx flushed bare write;"
                " goals 0.7x, 0.9x)\n",
                rate(open), raw / open, bare / open, bareFlushed / open);
}
