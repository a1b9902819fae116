#include "app/services/backup/file_install.h"

#include "app/data/app_database.h"
#include "app/data/database_error.h"
#include "app/data/schema_queries.h"
#include "app/data/transaction.h"
#include "app/diagnostics.h"
#include "app/platform/private_files.h"
#include "app/services/backup/backup_exception.h"
#include "app/services/backup/sqlite_file.h"
#include "app/util/atomic_file.h"
#include "app/util/errors.h"
#include "app/util/file_system_error.h"
#include "app/util/flush_to_disk.h"
#include "app/util/stream_copy.h"
#include "app/util/system_reason.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>

#include <nlohmann/json.hpp>
#include <sqlite3.h>

#include <optional>

namespace services {

namespace {

const QString markerTable = QStringLiteral("file_install");

const QString collectionHeldSentence =
    QStringLiteral("Another program is using this collection. Close it, then try once more.");

QString placeOf(const FileInstall& install, const QString& name)
{
    return QDir(install.photosDir).filePath(name);
}

QStringList incomingFilesIn(const QString& photosDir)
{
    QStringList found;
    for (const QString& name : QDir(photosDir).entryList({QStringLiteral(".*")}, QDir::Files | QDir::Hidden | QDir::System)) {
        if (isIncomingFileName(name))
            found.append(name);
    }
    return found;
}

// The marker's file names: a JSON array of strings.
QString namesToJson(const QStringList& names)
{
    nlohmann::json array = nlohmann::json::array();
    for (const QString& name : names)
        array.push_back(name.toStdString());
    return QString::fromStdString(array.dump());
}

// The names of such an array; none when the text is not one. An entry that is not a string reads
// as an empty name.
std::optional<QStringList> namesFromJson(const QString& text)
{
    const nlohmann::json array = nlohmann::json::parse(text.toStdString(), nullptr, false);
    if (!array.is_array())
        return std::nullopt;
    QStringList names;
    for (const nlohmann::json& name : array)
        names.append(name.is_string() ? QString::fromStdString(name.get<std::string>()) : QString());
    return names;
}

// The marker's install; the names of the incoming files present when the marker cannot be read
// (they are placed, and nothing else is removed).
FileInstall readMarker(data::Connection& connection, const QString& photosDir)
{
    FileInstall install{photosDir, {}, false, {}};
    data::Statement select =
        connection.prepare(QStringLiteral("SELECT replaces_folder, file_names FROM file_install LIMIT 1"));
    if (select.step()) {
        if (const std::optional<QStringList> names = namesFromJson(select.text(1))) {
            install.replacesFolder = select.int64(0) != 0;
            install.names = *names;
            return install;
        }
    }
    for (const QString& incoming : incomingFilesIn(photosDir)) {
        if (incoming.endsWith(QLatin1String(".incoming")))
            install.names.append(incoming.mid(1, incoming.size() - 1 - int(qstrlen(".incoming"))));
    }
    return install;
}

void forgetMarker(data::Connection& connection)
{
    data::inTransaction(connection, [&] { connection.exec(QStringLiteral("DROP TABLE IF EXISTS file_install")); });
}

// Puts the files of the folder named, and its own entries, on the disk; throws FileSystemError
// with the system's reason when that fails.
void flushInstalled(const QString& photosDir, const QStringList& names, const char* failed)
{
    if (!flushFilesToDisk(photosDir, names))
        throw FileSystemError(withReason(failed, lastSystemReason()));
}

// Removes every file of the folder that the install does not bring, except the incoming copies
// of its own files that still wait.
void removeFilesNotInstalled(const FileInstall& install)
{
    const QSet<QString> kept(install.names.cbegin(), install.names.cend());
    const QDir folder(install.photosDir);
    for (const QString& name : folder.entryList(QDir::Files | QDir::Hidden | QDir::System)) {
        if (kept.contains(name))
            continue;
        if (name.endsWith(QLatin1String(".incoming")) && name.startsWith(u'.') &&
            kept.contains(name.mid(1, name.size() - 1 - int(qstrlen(".incoming")))))
            continue;
        QFile::remove(folder.filePath(name));
    }
}

// Takes the collection's exclusive lock and keeps it until the connection closes; false when
// another connection holds it. The lock outlives the COMMIT only because the connection runs in
// locking_mode = EXCLUSIVE, set when the collection is opened (data::applyKey): in the normal mode
// SQLite gives it back at the COMMIT, and another copy of the program could take the files
// meanwhile. A connection in the normal mode is refused rather than trusted.
bool lockCollection(data::Connection& connection)
{
    data::Statement mode = connection.prepare(QStringLiteral("PRAGMA locking_mode"));
    if (!mode.step() || mode.text(0).compare(QLatin1String("exclusive"), Qt::CaseInsensitive) != 0)
        throw StateError("Settling an install needs a connection in exclusive locking mode");
    try {
        connection.exec(QStringLiteral("BEGIN EXCLUSIVE"));
        connection.exec(QStringLiteral("COMMIT"));
        return true;
    } catch (const data::DatabaseError& error) {
        const int code = primaryCode(error.code());
        if (code == SQLITE_BUSY || code == SQLITE_LOCKED)
            return false;
        throw;
    }
}

} // namespace

void ensureAttachmentFolder(const QString& photosDir)
{
    QString reason;
    if (!platform::ensurePrivateFolder(photosDir, &reason))
        throw FileSystemError(withReason("The attachment folder could not be created", reason));
}

FileInstall stageFileInstall(const QString& photosDir, const InstallSources& sources, bool replacesFolder,
                             const QStringList& earlierWaiting, const std::function<void()>& fileStaged)
{
    ensureAttachmentFolder(photosDir);
    FileInstall install{photosDir, {}, replacesFolder, earlierWaiting};
    const QSet<QString> waiting(earlierWaiting.cbegin(), earlierWaiting.cend());
    QSet<QString> seen;
    QStringList staged; // the incoming copies this install wrote
    try {
        for (const auto& [name, source] : sources) {
            if (!seen.contains(name)) {
                seen.insert(name);
                install.names.append(name);
                const QString incoming = incomingFileFor(placeOf(install, name));
                if (waiting.contains(name)) {
                    // The waiting copy is replaced whole or not at all.
                    const QString unfinished = unfinishedIncomingFileFor(placeOf(install, name));
                    copyFileInPlace(source, unfinished, CopyFlush::byCaller);
                    replaceByRename(unfinished, incoming);
                } else {
                    copyFileInPlace(source, incoming, CopyFlush::byCaller);
                }
                staged.append(QFileInfo(incoming).fileName());
            }
            if (fileStaged)
                fileStaged();
        }
        if (!replacesFolder) {
            for (const QString& name : earlierWaiting) {
                if (!seen.contains(name))
                    install.names.append(name);
            }
        }
        flushInstalled(photosDir, staged, "The staged files could not be put on the disk");
    } catch (...) {
        discardFileInstall(install);
        throw;
    }
    return install;
}

void discardFileInstall(const FileInstall& install)
{
    const QSet<QString> waiting(install.earlierWaiting.cbegin(), install.earlierWaiting.cend());
    for (const QString& name : install.names) {
        if (!waiting.contains(name))
            QFile::remove(incomingFileFor(placeOf(install, name)));
        QFile::remove(unfinishedIncomingFileFor(placeOf(install, name)));
    }
}

void recordFileInstall(data::Connection& connection, const FileInstall& install)
{
    connection.exec(QStringLiteral("DROP TABLE IF EXISTS file_install"));
    connection.exec(QStringLiteral("CREATE TABLE file_install (replaces_folder INTEGER NOT NULL, file_names TEXT NOT NULL)"));
    data::Statement insert = connection.prepare(QStringLiteral("INSERT INTO file_install VALUES (?, ?)"));
    insert.bind(1, install.replacesFolder)
        .bind(2, namesToJson(install.names))
        .run();
}

std::vector<UnplacedFile> finishFileInstall(data::Connection& connection, const FileInstall& install,
                                            const InstallMoves& moves)
{
    std::vector<UnplacedFile> unplaced;
    try {
        // A folder removed meanwhile took the waiting copies with it: nothing is left to place.
        ensureAttachmentFolder(install.photosDir);
        for (const QString& name : install.names) {
            const QString target = placeOf(install, name);
            const QString incoming = incomingFileFor(target);
            if (!QFileInfo::exists(incoming))
                continue; // placed before an interruption
            try {
                moveIncomingIntoPlace(incoming, target, moves);
            } catch (const std::exception& error) {
                recordSwallowedFailure(QStringLiteral("placing a restored file"));
                unplaced.push_back({name, whyNotPlaced(target, error)});
            }
        }
        if (install.replacesFolder)
            removeFilesNotInstalled(install);
        // The placed files' content went to the disk when they were staged (or copied, when no
        // rename worked); what is left is the folder's names.
        flushInstalled(install.photosDir, {}, "The placed files could not be put on the disk");
        if (unplaced.empty())
            forgetMarker(connection);
    } catch (const std::exception&) {
        // The marker stays: the next start finishes again, each step of it repeatable.
        recordSwallowedFailure(QStringLiteral("finishing a restore's files"));
    }
    return unplaced;
}

namespace {

// How settling ended, and the names of the files that still wait.
struct Settling {
    InstallState state = InstallState::settled;
    QStringList waiting;
};

Settling settle(data::Connection& connection, const QString& photosDir, const InstallMoves& moves)
{
    const bool marked = data::tableExists(connection, markerTable);
    if (!marked && incomingFilesIn(photosDir).isEmpty())
        return {};
    if (!lockCollection(connection))
        return {InstallState::pending, {}};
    if (marked) {
        const FileInstall install = readMarker(connection, photosDir);
        finishFileInstall(connection, install, moves);
        if (!data::tableExists(connection, markerTable))
            return {};
        Settling left{InstallState::waiting, {}};
        for (const QString& name : install.names) {
            if (QFileInfo::exists(incomingFileFor(placeOf(install, name))))
                left.waiting.append(name);
        }
        return left;
    }
    for (const QString& incoming : incomingFilesIn(photosDir))
        QFile::remove(QDir(photosDir).filePath(incoming));
    return {};
}

} // namespace

InstallState settleInterruptedInstall(data::Connection& connection, const QString& photosDir, const InstallMoves& moves)
{
    return settle(connection, photosDir, moves).state;
}

QFuture<QStringList> settleBeforeInstall(data::AppDatabase& database, const QString& photosDir)
{
    return database.run([photosDir](data::Connection& connection) {
        const Settling settled = settle(connection, photosDir, InstallMoves::standard());
        if (settled.state == InstallState::pending)
            throw BackupException(collectionHeldSentence);
        return settled.waiting;
    });
}

} // namespace services
