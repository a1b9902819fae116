/*
 * Saves a reviewed merge plan: validates the choices, lists the rows to write and the files they
 * name, stages those files, and writes the rows in one transaction. The transaction also records
 * the staged install, so the commit decides rows and files together. Until then a failure discards
 * the staged files and surfaces as one sentence for the user. After it the files are moved into
 * place, stored names are repaired and the tables are marked as updated. File and plan work runs
 * on workers, database work through the shared database.
 */
#include "app/services/backup/backup_merge_apply.h"

#include "app/data/app_database.h"
#include "app/data/attachment_files.h"
#include "app/data/transaction.h"
#include "app/diagnostics.h"
#include "app/services/backup/backup_apply.h"
#include "app/services/backup/backup_exception.h"
#include "app/services/backup/backup_format.h"
#include "app/services/backup/backup_progress.h"
#include "app/services/backup/file_install.h"
#include "app/services/backup/opened_backup.h"
#include "app/services/backup/read_back.h"
#include "app/services/backup/referenced_files.h"
#include "app/util/run_on_worker.h"
#include "app/util/taken_result.h"

#include <QCoroFuture>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>

namespace services {

namespace {

const QString fileNameColumn = QStringLiteral("file_name");
const QString homeLayoutKey = QStringLiteral("home_layout");

// False when the row names a file whose name has no safe form.
bool fileNameIsSafe(const MergeRow& row)
{
    // A row without the column, with a null or with empty text names no file and passes. Other
    // values are checked as text, even when they are not stored as text.
    const std::optional<SqlValue> value = row.value(fileNameColumn);
    if (!value || std::holds_alternative<std::monostate>(*value))
        return true;
    const QString text = mergeText(value);
    return text.isEmpty() || data::safeStoredFileName(text).has_value();
}

std::optional<QString> safeFileName(const MergeRow& row)
{
    const std::optional<SqlValue> value = row.value(fileNameColumn);
    if (!value || !std::holds_alternative<QString>(*value) || std::get<QString>(*value).isEmpty())
        return std::nullopt;
    return data::safeStoredFileName(std::get<QString>(*value));
}

std::vector<MergeWrite> writeList(const BackupMergePlan& plan, const MergeChoices& choices)
{
    // The plan's own writes come first, then the conflicts decided for the backup, marked to
    // replace the local row. Conflicts kept local add nothing.
    std::vector<MergeWrite> writes = plan.writes;
    for (const BackupConflict& conflict : plan.conflicts) {
        if (choices.value(mergeChoiceKey(conflict)) == MergeChoice::incoming)
            writes.push_back({true, conflict.table, conflict.incoming});
    }
    return writes;
}

// Names in the order first given, each once.
class NamesOnce {
public:
    void add(const QString& name)
    {
        if (seen_.contains(name))
            return;
        seen_.insert(name);
        names_.append(name);
    }
    const QStringList& names() const { return names_; }

private:
    QSet<QString> seen_;
    QStringList names_;
};

// The files the written rows name, in first-seen order.
NamesOnce filesOfWrites(const std::vector<MergeWrite>& writes)
{
    NamesOnce names;
    for (const MergeWrite& write : writes) {
        // A deleted row is still written, but its file is not asked for.
        if (namesStoredFiles(write.table) && !rowIsDeleted(write.row)) {
            if (const std::optional<QString> name = safeFileName(write.row))
                names.add(*name);
        }
        // The home layout setting names pictures inside its value instead of in a file_name
        // column, so it is read separately.
        if (write.table == QLatin1String("app_settings") &&
            mergeText(write.row.value(QStringLiteral("key"))) == homeLayoutKey) {
            const std::optional<SqlValue> value = write.row.value(QStringLiteral("value"));
            if (value && std::holds_alternative<QString>(*value)) {
                for (const QString& name : homeTilePictures(std::get<QString>(*value)))
                    names.add(name);
            }
        }
    }
    return names;
}

// The names the collection refers to whose file here is missing or empty.
QStringList missingLocalAttachments(data::Connection& connection, const QString& photosDir)
{
    QStringList missing;
    for (const QString& name : referencedAttachmentNames(connection)) {
        const QFileInfo file(QDir(photosDir).filePath(name));
        // An empty file counts as missing, so a copy from the backup can take its place.
        if (!file.isFile() || file.size() == 0)
            missing.append(name);
    }
    // Sorted so that the order does not depend on how the references were collected.
    missing.sort();
    return missing;
}

// Writes the record, then reads it back as the program reads it (see read_back.h).
void writeRow(data::Connection& connection, const MergeWrite& write)
{
    // Comes before the first statement, so a refused row has not yet touched its table.
    checkBroughtRow(write.table, write.row.columns, write.row.values);
    MergeRow row = write.row;
    if (namesStoredFiles(write.table)) {
        // A name was found, so the column exists and indexOf cannot give -1. Values stand at the
        // same positions as columns: with id and file_name, position 1 is replaced. The row then
        // carries the name its file is staged under.
        if (const std::optional<QString> name = safeFileName(row))
            row.values[std::size_t(row.columns.indexOf(fileNameColumn))] = *name;
    }
    const QString keyColumn = mergeKeyColumn(write.table);
    // The local row is deleted and not updated, so a column the backup row lacks does not keep its
    // old local value.
    if (write.replace) {
        data::Statement remove = connection.prepare(QStringLiteral("DELETE FROM %1 WHERE %2 = ?")
                                                        .arg(backupFormat::quoted(write.table),
                                                             backupFormat::quoted(keyColumn)));
        bindValue(remove, 1, row.value(keyColumn).value_or(SqlValue{}));
        remove.run();
    }
    data::Statement insert = connection.prepare(insertStatement(write.table, row.columns));
    // Parameters count from 1 and the vector from 0, so the value at position 0 is bound to
    // parameter 1.
    for (std::size_t column = 0; column < row.values.size(); ++column)
        bindValue(insert, int(column) + 1, row.values[column]);
    insert.run();
    // Runs inside the caller's transaction, so a row that cannot be read back undoes the rows
    // written before it as well.
    readBackRow(connection, write.table, keyColumn, row.value(keyColumn).value_or(SqlValue{}));
}

// What a merge writes: the rows, and the files they name.
struct MergeWork {
    std::vector<MergeWrite> writes;
    NamesOnce files;
};

// Rethrows a failure from the staging to the commit: a BackupException as it is, any other as
// the merge's own sentence, its cause kept for the diagnostic log.
[[noreturn]] void rethrowAsMergeSentence(std::exception_ptr failure)
{
    // Rethrown here only to sort the failure by type. The BackupException handler must stay first,
    // since the general one would replace its sentence.
    try {
        std::rethrow_exception(failure);
    } catch (const BackupException&) {
        throw;
    } catch (...) {
        DiagnosticLog::record(std::current_exception(), DiagnosticLog::currentStack());
        throw BackupException(QStringLiteral("The merge was not saved. This collection was not changed."));
    }
}

} // namespace

QString mergeChoiceKey(const BackupConflict& conflict)
{
    // The separator keeps pairs apart: without it, table "ab" with id "c" and table "a" with id
    // "bc" would share the key "abc".
    return conflict.table + QChar(0x1F) + conflict.id;
}

void validateBackupMerge(const BackupMergePlan& plan, const MergeChoices& choices)
{
    for (const BackupConflict& conflict : plan.conflicts) {
        // Asked with contains because value() gives MergeChoice::local for a missing key, so an
        // open choice would pass as a decision to keep the local row.
        if (!choices.contains(mergeChoiceKey(conflict)))
            throw BackupException(QStringLiteral("Choose what to keep for every difference before saving the merge."));
    }
    const QString unsafe = QStringLiteral("A backup attachment has an unsafe file name, so nothing was changed.");
    for (const MergeWrite& write : plan.writes) {
        if (!fileNameIsSafe(write.row))
            throw BackupException(unsafe);
    }
    // Only the rows that will be written matter: an unsafe name in a backup row the user declined
    // does not stop the merge.
    for (const BackupConflict& conflict : plan.conflicts) {
        if (choices.value(mergeChoiceKey(conflict)) == MergeChoice::incoming && !fileNameIsSafe(conflict.incoming))
            throw BackupException(unsafe);
    }
}

// The parameters are taken by value because the coroutine outlives the call: references could
// dangle after the first suspension.
QCoro::Task<MergeOutcome> applyBackupMerge(MergeChoices choices, data::SharedDatabase database, QString photosDir,
                                           std::shared_ptr<const BackupMergePlan> plan, QString stagingPath,
                                           ProgressRelay progress, InstallMoves moves)
{
    // Checked and listed on a worker: a plan of many thousands of records takes a while, and the
    // choices are let go of there.
    QFuture<MergeWork> preparing = runOnWorker([choices = std::move(choices), plan, photosDir] {
        // Runs before the attachment folder is created or anything is staged. A refusal here is
        // thrown outside the try block below and reaches the caller with its own sentence.
        validateBackupMerge(*plan, choices);
        MergeWork work{writeList(*plan, choices), {}};
        ensureAttachmentFolder(photosDir);
        work.files = filesOfWrites(work.writes);
        return work;
    });
    QCoro::Task<MergeWork> takingWork = takenResult(std::move(preparing));
    MergeWork work = co_await std::move(takingWork);
    QFuture<QStringList> findingMissing = database->run(
        [photosDir](data::Connection& connection) { return missingLocalAttachments(connection, photosDir); });
    const QStringList missing = co_await findingMissing;
    // Files the collection already lacked are added to those of the written rows, so a merge can
    // bring them back if the backup holds them. Names already listed are not added twice.
    for (const QString& name : missing)
        work.files.add(name);
    const QStringList needed = work.files.names();
    auto steps = std::make_shared<RestoreSteps>(std::move(progress));
    // Counted now, because the rows are moved into the writing step below.
    const qint64 rows = qint64(work.writes.size());

    // From here on the collection and the photos folder stay as they were unless the rows commit.
    std::optional<FileInstall> install;
    // C++ does not allow co_await inside a catch handler, so the failure is kept and the cleanup
    // runs after the block.
    std::exception_ptr failure;
    try {
        QFuture<QStringList> settling = settleBeforeInstall(*database, photosDir);
        const QStringList waiting = co_await settling;
        QFuture<FileInstall> staging = runOnWorker([needed, stagingPath, photosDir, waiting, steps, rows] {
            InstallSources sources;
            for (const QString& name : needed) {
                const QFileInfo source(QDir(stagingPath).filePath(name));
                // A needed name without a regular file in the staging folder is left out of the
                // install. Symbolic links are not followed.
                if (source.isFile() && !source.isSymLink())
                    sources.emplace_back(name, source.filePath());
            }
            // The total is known only once the sources are: 3 files and 40 rows give 43 steps.
            steps->begin(qint64(sources.size()) + rows);
            return stageFileInstall(photosDir, sources, false, waiting, [steps] { steps->step(); });
        });
        FileInstall staged = co_await staging;
        // Set only when staging has finished, so the cleanup below discards an install only if
        // there is a complete one.
        install = std::move(staged);
        QFuture<void> writing =
            database->run([writes = std::move(work.writes), staged = *install, steps](data::Connection& connection) {
                data::inTransaction(connection, [&] {
                    for (const MergeWrite& write : writes) {
                        writeRow(connection, write);
                        steps->step();
                    }
                    // Recorded in the same transaction as the rows: if they roll back, no record
                    // of the install remains.
                    recordFileInstall(connection, staged);
                });
            });
        co_await writing;
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        if (install) {
            QFuture<void> discarding = runOnWorker([staged = *install] { discardFileInstall(staged); });
            co_await discarding;
        }
        rethrowAsMergeSentence(failure);
    }

    // The rows are committed from here on, so the staged files are no longer discarded and a file
    // that cannot be moved is reported instead of failing the merge.
    QFuture<std::vector<UnplacedFile>> placing = database->run([staged = *install, moves](data::Connection& connection) {
        return finishFileInstall(connection, staged, moves);
    });
    const std::vector<UnplacedFile> unplaced = co_await placing;

    QFuture<void> finishing = database->run([](data::Connection& connection) {
        // The merge is already saved, so a failed repair is logged and the tables are still marked
        // below.
        try {
            data::repairStoredAttachmentPathsOn(connection);
        } catch (const std::exception&) {
            recordSwallowedFailure(QStringLiteral("repairing stored attachment names after a merge"));
        }
        // Marks all tables, including those the merge did not write to.
        for (const data::TableDeclaration* table : data::AppDatabase::allTables())
            connection.markUpdated(table->sqlName());
    });
    co_await finishing;
    co_return MergeOutcome{unplaced};
}

} // namespace services
