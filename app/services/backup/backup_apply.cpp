/*
 * Carries out an opened backup on the live database and photos folder, either replacing the
 * collection or only filling gaps among its files. Both paths run in the same order: settle
 * earlier installs, stage files on a worker, record the install's marker in a transaction, then
 * finish the install on the database worker. The transaction is the turning point: a failure there
 * discards the staged files, while after it the finish step reports the files it could not place.
 * The replace also writes and converts the backup's rows in that transaction; the repair starts
 * from the live rows' names.
 */
#include "app/services/backup/backup_apply.h"

#include "app/data/app_database.h"
#include "app/data/attachment_files.h"
#include "app/data/free_where_made.h"
#include "app/data/transaction.h"
#include "app/data/database_error.h"
#include "app/data/row_errors.h"
#include "app/diagnostics.h"
#include "app/services/backup/backup_exception.h"
#include "app/services/backup/backup_format.h"
#include "app/services/backup/backup_progress.h"
#include "app/services/backup/backup_snapshot.h"
#include "app/services/backup/file_install.h"
#include "app/services/backup/read_back.h"
#include "app/services/backup/referenced_files.h"
#include "app/services/backup/sqlite_file.h"
#include "app/services/backup/staging_folder.h"
#include "app/util/run_on_worker.h"

#include <QCoroFuture>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>

#include <sqlite3.h>

namespace services {

namespace {

const QString filesGoneSentence = QStringLiteral("The backup's files are no longer here. Open the backup again.");
const QString rowsRefusedSentence = QStringLiteral(
    "This backup holds records this version of the app cannot take in. Your existing data was not changed.");

// Inserts through one prepared statement that is bound afresh for each row. It opens no
// transaction, so a row that fails part way relies on the caller's to undo the rows before it.
void insertRows(data::Connection& connection, const QString& table, const TableRows& rows,
                const std::function<void()>& rowWritten)
{
    if (rows.rows.empty())
        return;
    data::Statement insert = connection.prepare(insertStatement(table, rows.columns));
    // A stored file's name is written as the name its file was extracted under.
    const qsizetype storedName = namesStoredFiles(table) ? rows.columns.indexOf(QStringLiteral("file_name")) : -1;
    for (const std::vector<SqlValue>& row : rows.rows) {
        checkBroughtRow(table, rows.columns, row);
        for (std::size_t column = 0; column < row.size(); ++column) {
            // For a table that names no files, or has no file_name column, storedName is -1 and no
            // column matches it. SQLite numbers parameters from 1, hence the + 1.
            if (qsizetype(column) == storedName)
                bindValue(insert, int(column) + 1, safeStoredNameValue(row[column]));
            else
                bindValue(insert, int(column) + 1, row[column]);
        }
        insert.run();
        // A statement that has run must be reset before SQLite lets new values be bound to it for
        // the next row.
        insert.reset();
        if (rowWritten)
            rowWritten();
    }
}

// The characters trim() removes for a trimmed name: blanks, tabs and line breaks.
const QString whitespace = QStringLiteral("' ' || char(9, 10, 11, 12, 13)");

// Moves each optic into accessories under its own id, or under "optic-" and that id when an
// accessory already has it: with an accessory "x7" present, optic "x7" becomes "optic-x7".
void opticsBecomeAccessories(data::Connection& connection)
{
    const QString clashes = QStringLiteral("EXISTS (SELECT 1 FROM accessories a WHERE a.id = %1)");
    // Photos and cleaning logs are repointed before the optics are copied. Afterwards each optic's
    // id would be found among the accessories, and the test would call every one a clash and send
    // these rows to ids that don't exist.
    for (const QString& table : {QStringLiteral("photos"), QStringLiteral("cleaning_logs")}) {
        connection.exec(QStringLiteral("UPDATE %1 SET item_type = 'accessory', item_id = CASE WHEN %2 THEN 'optic-' "
                                       "|| item_id ELSE item_id END WHERE item_type = 'optic';")
                            .arg(table, clashes.arg(QStringLiteral("%1.item_id").arg(table))));
    }
    // The name is the trimmed make and model with a blank between. The outer trim drops that blank
    // when one is missing, so " Acme " with no model gives "Acme", and when both are blank the
    // name is "Optic". The clash test is the one used above, so the ids agree with the repointed
    // rows.
    connection.exec(
        QStringLiteral("INSERT INTO accessories (id, created_at, updated_at, deleted, name, category, make, model, "
                       "serial_number, purchase_place, purchase_date, purchase_price_cents, notes, manufacture_year) "
                       "SELECT CASE WHEN %1 THEN 'optic-' || o.id ELSE o.id END, o.created_at, o.updated_at, "
                       "o.deleted, COALESCE(NULLIF(trim(trim(COALESCE(o.make, ''), %2) || ' ' || "
                       "trim(COALESCE(o.model, ''), %2), %2), ''), 'Optic'), 'Optic', o.make, o.model, o.serial_number, "
                       "o.purchase_place, o.purchase_date, o.purchase_price_cents, o.notes, o.manufacture_year "
                       "FROM optics o;")
            .arg(clashes.arg(QStringLiteral("o.id")), whitespace));
    connection.exec(QStringLiteral("DELETE FROM optics;"));
}

// Compares without regard to case or outer whitespace, so " AOW " becomes "Other". A null type is
// compared as an empty text, matches nothing and stays null.
void otherWeaponsBecomeOther(data::Connection& connection)
{
    connection.exec(QStringLiteral("UPDATE firearms SET firearm_type = 'Other' WHERE "
                                   "lower(trim(COALESCE(firearm_type, ''), %1)) IN "
                                   "('any other weapon (aow)', 'any other weapon', 'aow');")
                        .arg(whitespace));
}

// Gives each live lot without any history one opening change: a lot of 200 gets a delta of 200 and
// a quantity after of 200, dated by the lot's last update. A change row marked deleted still
// counts as history. The backup's own ammo_changes must be in place first, or every lot would seem
// to have none.
void addStartingCounts(data::Connection& connection)
{
    connection.exec(QStringLiteral(
        "INSERT INTO ammo_changes (id, created_at, updated_at, deleted, lot_id, changed_at, delta, quantity_after, "
        "reason) SELECT 'start-' || l.id, l.updated_at, l.updated_at, 0, l.id, l.updated_at, l.quantity, l.quantity, "
        "'Starting count' FROM ammo_lots l WHERE l.deleted = 0 AND NOT EXISTS "
        "(SELECT 1 FROM ammo_changes c WHERE c.lot_id = l.id);"));
}

// The files the replacing rows name that the staging folder holds. Without its own settings the
// backup leaves the device's home layout in force, so its tile pictures count too.
InstallSources filesToInstall(const TableMap& tables, const QString& stagingPath, const QStringList& deviceTilePictures)
{
    InstallSources sources = snapshotFiles(tables, stagingPath);
    if (!tables.contains(QStringLiteral("app_settings"))) {
        for (const QString& name : deviceTilePictures) {
            // isFile() follows links, so a link to a file would pass it; the second test keeps
            // links out.
            const QFileInfo staged(QDir(stagingPath).filePath(name));
            if (staged.isFile() && !staged.isSymLink())
                sources.emplace_back(name, staged.filePath());
        }
    }
    return sources;
}

// Without a home_layout row the step finds nothing, and the pictures are worked out from no layout
// at all.
QStringList tilePicturesOn(data::Connection& connection)
{
    data::Statement layout = connection.prepare(QStringLiteral("SELECT value FROM app_settings WHERE key = ?"));
    layout.bind(1, QStringLiteral("home_layout"));
    return homeTilePictures(layout.step() ? layout.optionalText(0) : std::nullopt);
}

// A table step the backup's rows themselves make fail: a column or table this program lacks, a
// value a constraint refuses, a value of the wrong kind or size.
bool backupRowsRefused(const data::DatabaseError& error)
{
    // Other codes, such as a full disk or a locked database, say nothing about the rows, so they
    // are not counted as a refusal.
    switch (primaryCode(error.code())) {
    case SQLITE_ERROR:
    case SQLITE_CONSTRAINT:
    case SQLITE_MISMATCH:
    case SQLITE_TOOBIG:
    case SQLITE_RANGE:
        return true;
    default:
        return false;
    }
}

// Rethrows the failure of the table step; one the backup's rows caused (SQLite refused them, or
// the program could not read them back) becomes the sentence, with the cause kept for the
// diagnostic log only.
[[noreturn]] void throwRefusalAsSentence(std::exception_ptr failure)
{
    try {
        std::rethrow_exception(failure);
    } catch (const data::DatabaseError& error) {
        // A bare throw passes the error on with its own type. Exceptions of types not caught here
        // leave the same way.
        if (!backupRowsRefused(error))
            throw;
        DiagnosticLog::record(error, DiagnosticLog::currentStack());
    } catch (const data::FormatError& error) {
        DiagnosticLog::record(error, DiagnosticLog::currentStack());
    } catch (const data::NullValueError& error) {
        DiagnosticLog::record(error, DiagnosticLog::currentStack());
    }
    throw BackupException(rowsRefusedSentence);
}

// A staged file of the name with content, or none.
std::optional<QString> stagedFileWithContent(const QString& stagingPath, const QString& name)
{
    const QFileInfo staged(QDir(stagingPath).filePath(name));
    if (staged.isFile() && !staged.isSymLink() && staged.size() > 0)
        return staged.filePath();
    return std::nullopt;
}

// A folder under that name counts as missing too, as it is not a file.
bool missingOrEmpty(const QString& photosDir, const QString& name)
{
    const QFileInfo here(QDir(photosDir).filePath(name));
    return !here.isFile() || here.size() == 0;
}

} // namespace

// Every step depends on the ones before it: the conversions look across tables that must all be
// filled, and the read-back must see the converted rows. Nothing is undone here when a step
// throws; the caller's transaction does that.
void replaceTables(data::Connection& connection, const TableMap& tables, const std::function<void()>& rowWritten)
{
    const QStringList& order = backupFormat::dataTables();
    // Emptying runs in the reverse of the filling order, so a table that refers to an earlier one
    // is emptied before it.
    for (auto table = order.rbegin(); table != order.rend(); ++table) {
        // Only the settings survive being absent from the backup. Any other table the backup lacks
        // is still emptied and stays so, apart from what the conversions add.
        if (*table == QLatin1String("app_settings") && !tables.contains(*table))
            continue;
        connection.exec(QStringLiteral("DELETE FROM %1;").arg(backupFormat::quoted(*table)));
    }
    for (const QString& table : order) {
        const auto found = tables.constFind(table);
        if (found != tables.constEnd())
            insertRows(connection, table, *found, rowWritten);
    }
    opticsBecomeAccessories(connection);
    otherWeaponsBecomeOther(connection);
    data::AppDatabase::convertArcheryToBows(connection);
    addStartingCounts(connection);
    // Settings the backup did not bring are left unread, so a value already on the device cannot
    // make the restore fail.
    for (const QString& table : order) {
        if (table != QLatin1String("app_settings") || tables.contains(table))
            readBackTable(connection, table);
    }
    for (const QString& table : order)
        connection.markUpdated(table);
}

// Names that safeStoredFileName gives no result for are left out, and a name used by several rows
// appears once.
QSet<QString> referencedAttachmentNames(data::Connection& connection)
{
    QSet<QString> names;
    for (const QString& sql : {QStringLiteral("SELECT file_name FROM photos WHERE deleted = 0"),
                               QStringLiteral("SELECT file_name FROM documents WHERE deleted = 0")}) {
        data::Statement select = connection.prepare(sql);
        while (select.step()) {
            if (const std::optional<QString> name = data::safeStoredFileName(select.text(0)))
                names.insert(*name);
        }
    }
    for (const QString& name : tilePicturesOn(connection))
        names.insert(name);
    return names;
}

// The parameters are taken by value because the coroutine outlives the call's arguments: a
// reference could dangle after the first suspension.
QCoro::Task<> applyBackup(data::SharedDatabase database, OpenedBackup opened, QString photosDir, ProgressRelay progress)
{
    if (!QFileInfo(opened.stagingPath).isDir())
        throw BackupException(filesGoneSentence);
    // The rows stay shared with the page that opened the backup: nothing changes them, so nothing
    // copies them (the stored names are made safe as each row is written). When they are the last
    // holder of the rows, they are let go of on a worker, however the replace ends.
    std::shared_ptr<const TableMap> tables = std::make_shared<const TableMap>(std::move(opened.tables));
    const auto release = qScopeGuard(
        [&tables] { data::freeWhereMade(std::move(tables), data::MadeOn::pool(), data::HeldSize::ordinary); });
    const QString stagingPath = opened.stagingPath;
    QFuture<QStringList> settling = settleBeforeInstall(*database, photosDir);
    const QStringList waiting = co_await settling;
    // Read before the tables are replaced, while the device's own layout is sure to be there.
    QFuture<QStringList> readingTiles = database->run(tilePicturesOn);
    const QStringList deviceTiles = co_await readingTiles;
    auto steps = std::make_shared<RestoreSteps>(std::move(progress));
    QFuture<FileInstall> staging = runOnWorker([photosDir, stagingPath, deviceTiles, tables, waiting, steps] {
        const InstallSources sources = filesToInstall(*tables, stagingPath, deviceTiles);
        qint64 rows = 0;
        for (const QString& table : backupFormat::dataTables()) {
            if (const auto found = tables->constFind(table); found != tables->constEnd())
                rows += qint64(found->rows.size());
        }
        // The total must match the calls to step(), one for each file staged and each row
        // inserted: 120 files and 3000 rows make 3120. Rows are counted over dataTables() alone,
        // as replaceTables inserts no others.
        steps->begin(qint64(sources.size()) + rows);
        return stageFileInstall(photosDir, sources, true, waiting, [steps] { steps->step(); });
    });
    const FileInstall install = co_await staging;

    // The exception is carried out of the handler because C++ does not allow co_await inside a
    // catch block, and discarding the staged files has to be awaited.
    std::exception_ptr failure;
    try {
        QFuture<void> replacing =
            database->run([tables, install, steps](data::Connection& connection) {
                // Rows and marker commit together, so the marker can't exist for rows that were
                // rolled back, nor the new rows without it.
                data::inTransaction(connection, [&] {
                    replaceTables(connection, *tables, [&steps] { steps->step(); });
                    recordFileInstall(connection, install);
                });
            });
        co_await replacing;
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        QFuture<void> discarding = runOnWorker([install] { discardFileInstall(install); });
        co_await discarding;
        throwRefusalAsSentence(failure);
    }

    // From here on the new rows are committed, so no later failure brings the old collection back.
    QFuture<std::vector<UnplacedFile>> finishing =
        database->run([install](data::Connection& connection) { return finishFileInstall(connection, install); });
    const std::vector<UnplacedFile> unplaced = co_await finishing;
    // The staging folder is moved aside and removed afterwards: a backup of many thousands of
    // files takes minutes to remove, which the replace need not wait for.
    QFuture<void> tidying = runOnWorker([stagingPath] { removeFolderTreeSoon(stagingPath); });
    co_await tidying;
    // Thrown last, so the staging folder is tidied away even when some files could not be placed.
    if (!unplaced.empty())
        throw BackupException(QStringLiteral("The collection was replaced, but ") + unplacedFilesSentence(unplaced));
}

// When the staging folder is gone no staged file is found, so unlike the replace this does not
// refuse. It also leaves the staging folder for the caller.
QCoro::Task<PhotoRepairResult> repairPhotosFromBackup(data::SharedDatabase database, OpenedBackup opened,
                                                      QString photosDir)
{
    QFuture<QStringList> settling = settleBeforeInstall(*database, photosDir);
    const QStringList waiting = co_await settling;
    QFuture<std::pair<int, QSet<QString>>> reading = database->run([](data::Connection& connection) {
        // The stored names are repaired before they are collected, so the files are looked up
        // under the names the rows now hold.
        const int repaired = data::repairStoredAttachmentPathsOn(connection);
        return std::pair(repaired, referencedAttachmentNames(connection));
    });
    const std::pair<int, QSet<QString>> read = co_await reading;
    const int repaired = read.first;
    const QSet<QString> names = read.second;
    const QString stagingPath = opened.stagingPath;
    QFuture<FileInstall> staging = runOnWorker([names, stagingPath, photosDir, waiting] {
        InstallSources sources;
        for (const QString& name : names) {
            // A file that is here with content is skipped, so the backup's copy doesn't replace
            // it.
            if (!missingOrEmpty(photosDir, name))
                continue;
            if (const std::optional<QString> staged = stagedFileWithContent(stagingPath, name))
                sources.emplace_back(name, *staged);
        }
        return stageFileInstall(photosDir, sources, false, waiting);
    });
    const FileInstall install = co_await staging;
    std::vector<UnplacedFile> unplaced;
    // With nothing to install, no marker is recorded and there is nothing to finish.
    if (!install.names.isEmpty()) {
        std::exception_ptr failure;
        try {
            QFuture<void> recording = database->run([install](data::Connection& connection) {
                data::inTransaction(connection, [&] { recordFileInstall(connection, install); });
            });
            co_await recording;
        } catch (...) {
            failure = std::current_exception();
        }
        if (failure) {
            QFuture<void> discarding = runOnWorker([install] { discardFileInstall(install); });
            co_await discarding;
            // Passed on unchanged: no backup rows are written here, so the sentence about refused
            // records would not fit.
            std::rethrow_exception(failure);
        }
        QFuture<std::vector<UnplacedFile>> finishing =
            database->run([install](data::Connection& connection) { return finishFileInstall(connection, install); });
        unplaced = co_await finishing;
    }
    // With five names in the install and one left unplaced, four were restored.
    const int restored = int(install.names.size() - unplaced.size());
    // Putting a file back changes no row, so the tables that can name files are marked by hand,
    // app_settings among them for the tile pictures. Repaired names alone are enough to mark them.
    if (!install.names.isEmpty() || repaired > 0) {
        QFuture<void> marking = database->run([](data::Connection& connection) {
            for (const QString& table :
                 {QStringLiteral("photos"), QStringLiteral("documents"), QStringLiteral("app_settings")})
                connection.markUpdated(table);
        });
        co_await marking;
    }
    co_return PhotoRepairResult{restored, unplaced};
}

QCoro::Task<int> countMissingAttachmentsInBackup(data::SharedDatabase database, OpenedBackup opened,
                                                 QString photosDir)
{
    // A missing staging folder means nothing can be put back, so the answer is 0 and not an error.
    if (!QFileInfo(opened.stagingPath).isDir())
        co_return 0;
    QFuture<QSet<QString>> reading = database->run(
        [](data::Connection& connection) { return referencedAttachmentNames(connection); });
    const QSet<QString> names = co_await reading;
    int count = 0;
    for (const QString& name : names) {
        // The same two tests choose the files in repairPhotosFromBackup; a change to one must be
        // made in the other for the count to keep its meaning.
        if (missingOrEmpty(photosDir, name) && stagedFileWithContent(opened.stagingPath, name))
            ++count;
    }
    co_return count;
}

} // namespace services
