#include "app/services/backup/backup_snapshot.h"

#include "app/data/app_database.h"
#include "app/data/attachment_files.h"
#include "app/data/row_errors.h"
#include "app/models/home_layout.h"
#include "app/services/backup/attachment_install.h"
#include "app/services/backup/backup_format.h"
#include "app/services/backup/referenced_files.h"
#include "app/util/run_on_worker.h"
#include "app/util/taken_result.h"

#include <QCoroFuture>
#include <QDir>
#include <QFileInfo>
#include <QHash>

namespace services {

namespace {

// The files found so far, in the order of first finding, with an index by name: a collection of
// tens of thousands of files is listed in linear time.
class FoundFiles {
public:
    // Adds or replaces the path recorded for the name, keeping the order of first finding.
    void record(const QString& name, const QString& path)
    {
        if (const auto at = indexByName_.constFind(name); at != indexByName_.cend()) {
            files_[*at].second = path;
            return;
        }
        indexByName_.insert(name, files_.size());
        files_.emplace_back(name, path);
    }
    StoredFiles take() { return std::move(files_); }

private:
    StoredFiles files_;
    QHash<QString, std::size_t> indexByName_;
};

// A stored name kept as a full path by older versions counts only when it names a regular file
// inside the photos folder: a row must not make the backup take any other file of the computer.
std::optional<QString> storedPathInside(const QString& storedName, const QString& photosDir)
{
    const QFileInfo file(storedName);
    if (!file.isAbsolute() || !file.isFile())
        return std::nullopt;
    const QString folder = QFileInfo(photosDir).canonicalFilePath();
    const QString canonical = file.canonicalFilePath();
    if (folder.isEmpty() || !canonical.startsWith(folder + u'/'))
        return std::nullopt;
    return canonical;
}

// The file whose content is backed up under the bare name: the one in the photos folder, or, while
// a restore's copy of it still waits beside its place, that copy.
std::optional<QString> storedFile(const QString& photosDir, const QString& name)
{
    const QString inFolder = QDir(photosDir).filePath(name);
    if (QFileInfo(inFolder).isFile())
        return inFolder;
    const QString waiting = incomingFileFor(inFolder);
    if (QFileInfo(waiting).isFile())
        return waiting;
    return std::nullopt;
}

void addAttachments(FoundFiles& files, const TableRows& table, const QString& photosDir)
{
    for (std::size_t row = 0; row < table.rows.size(); ++row) {
        const auto deleted = table.value(row, QStringLiteral("deleted"));
        if (deleted && std::holds_alternative<qint64>(*deleted) && std::get<qint64>(*deleted) == 1)
            continue;
        const auto stored = table.value(row, QStringLiteral("file_name"));
        if (!stored || !std::holds_alternative<QString>(*stored))
            continue;
        const QString& storedName = std::get<QString>(*stored);
        const std::optional<QString> name = data::safeStoredFileName(storedName);
        if (!name)
            continue;
        if (const std::optional<QString> file = storedFile(photosDir, *name))
            files.record(*name, *file);
        else if (const std::optional<QString> path = storedPathInside(storedName, photosDir))
            files.record(*name, *path);
    }
}

} // namespace

QString storedTableDefinition(data::Connection& connection, const QString& table)
{
    data::Statement create =
        connection.prepare(QStringLiteral("SELECT sql FROM sqlite_master WHERE type = 'table' AND name = ?"));
    create.bind(1, table);
    if (!create.step() || create.storedType(0) != data::Statement::StoredType::Text)
        throw data::InvalidDataError("A table of the collection has no stored definition.");
    QString definition = create.text(0);
    if (create.step())
        throw data::InvalidDataError("A table of the collection has more than one definition.");
    return definition;
}

BackupSnapshot readSnapshotTables(data::Connection& connection)
{
    BackupSnapshot snapshot;
    snapshot.schemaVersion = data::AppDatabase::schemaVersion;
    for (const QString& table : backupFormat::dataTables()) {
        snapshot.createSql.insert(table, storedTableDefinition(connection, table));
        data::Statement select = connection.prepare(selectAllStatement(table));
        snapshot.tables.insert(table, readRows(select));
    }
    return snapshot;
}

TableMap readFileNamingColumns(data::Connection& connection)
{
    TableMap tables;
    for (const auto& [table, columns] : {std::pair(QStringLiteral("photos"), QStringLiteral("file_name, deleted")),
                                         std::pair(QStringLiteral("documents"), QStringLiteral("file_name, deleted")),
                                         std::pair(QStringLiteral("app_settings"), QStringLiteral("key, value"))}) {
        data::Statement select = connection.prepare(QStringLiteral("SELECT %1 FROM %2;").arg(columns, table));
        tables.insert(table, readRows(select));
    }
    return tables;
}

StoredFiles snapshotFiles(const TableMap& tables, const QString& photosDir)
{
    FoundFiles files;
    addAttachments(files, tables.value(QStringLiteral("photos")), photosDir);
    addAttachments(files, tables.value(QStringLiteral("documents")), photosDir);
    for (const QString& name : homeTilePictures(tables.value(QStringLiteral("app_settings")))) {
        if (const std::optional<QString> file = storedFile(photosDir, name))
            files.record(name, *file);
    }
    return files.take();
}

QCoro::Task<BackupSnapshot> takeSnapshot(data::SharedDatabase database, QString photosDir)
{
    QFuture<BackupSnapshot> reading = database->run([](data::Connection& connection) {
        return readSnapshotTables(connection);
    });
    QCoro::Task<BackupSnapshot> taking = takenResult(std::move(reading));
    BackupSnapshot snapshot = co_await std::move(taking);
    QFuture<StoredFiles> listing =
        runOnWorker([tables = snapshot.tables, photosDir] { return snapshotFiles(tables, photosDir); });
    snapshot.files = co_await listing;
    co_return snapshot;
}

qint64 estimateBackupInputBytes(const StoredFiles& files)
{
    qint64 total = 1024 * 1024;
    for (const auto& [name, path] : files) {
        const QFileInfo file(path);
        if (file.exists())
            total += file.size();
    }
    return total;
}

} // namespace services
