/*
 * Carries out backup, restore, the safety copy and photo repair for an owner that supplies the
 * folders, the database and the change notice. The longer operations are chains of coroutine steps
 * that wait for a clean-up under way, measure free space and then hand the work to the backup
 * services. The future cleaning_ is the shared state: operations wait on it because the clean-up
 * deletes from the same folders they write to. Replace, recovery and photo repair finish through
 * collectionChanged, so that thumbnails and the owner follow the new data.
 */
#include "app/state/backup_hooks.h"

#include "app/data/app_database.h"
#include "app/diagnostics.h"
#include "app/media/thumbnails.h"
#include "app/platform/export_folder.h"
#include "app/platform/private_files.h"
#include "app/services/backup/file_install.h"
#include "app/services/backup/backup_apply.h"
#include "app/services/backup/backup_exception.h"
#include "app/services/backup/backup_reader.h"
#include "app/services/backup/backup_snapshot.h"
#include "app/services/backup/backup_writer.h"
#include "app/services/backup/free_space.h"
#include "app/services/backup/old_exports.h"
#include "app/services/backup/opened_backup.h"
#include "app/services/backup/safety_password.h"
#include "app/services/backup/staging_folder.h"
#include "app/services/backup_reminder.h"
#include "app/util/atomic_file.h"
#include "app/util/errors.h"
#include "app/util/file_system_error.h"
#include "app/util/run_on_worker.h"

#include <QCoroFuture>
#include <QDir>
#include <QFileInfo>

namespace {

// The secure-store key of the safety copy's password.
constexpr char safetyPasswordKey[] = "safety_backup_password_v1";
// safetyPassword treats a shorter stored password as missing: one of 7 characters is replaced, one
// of 8 is kept.
constexpr int shortestSafetyPassword = 8;

const QString outgoingFolderName = QStringLiteral("exports");
const QString restoreStagingName = QStringLiteral("restore-staging");
const QString safetyFolderName = QStringLiteral("safety");
const QString safetyStagingName = QStringLiteral("safety-staging");
const QString safetyFileName = QStringLiteral("safety-before-replace.oxbackup");

const QString noSafetyCopySentence = QStringLiteral("No safety copy from a previous replace was found on this device.");

QString knownDataDir(const std::optional<QString>& dataDir)
{
    if (!dataDir)
        throw StateError("The data folder is not known yet.");
    return *dataDir;
}

QString privateFolderIn(const QString& parent, const QString& name)
{
    const QString folder = QDir(parent).filePath(name);
    // Runs on every call, so a folder that was removed in the meantime is made again before its
    // path is used.
    if (!platform::ensurePrivateFolder(folder))
        throw FileSystemError("A working folder could not be created.");
    return folder;
}

} // namespace

BackupHooks::BackupHooks(std::shared_ptr<security::KeyValueStore> store, Clock clock, Owner owner)
    : store_(std::move(store)), clock_(std::move(clock)), owner_(std::move(owner))
{
}

QString BackupHooks::outgoingBackupDir() const
{
    return privateFolderIn(knownDataDir(owner_.dataDir()), outgoingFolderName);
}

// Asking for the path also creates the safety folder, and so can throw; the file itself need not
// exist.
QString BackupHooks::safetyFile() const
{
    return QDir(privateFolderIn(knownDataDir(owner_.dataDir()), safetyFolderName)).filePath(safetyFileName);
}

QCoro::Task<> BackupHooks::cleanOldExports(std::chrono::milliseconds maxAge)
{
    // A clean-up under way ends first, even when this one is skipped: it deletes unfinished and old
    // backups, and a backup begun beside it would lose its file.
    co_await cleaningFinished();
    // While exports are held the whole clean-up is skipped, staging folders included.
    if (owner_.exportsHeld())
        co_return;
    // An age of zero means no cut-off at all, not a cut-off of now. Otherwise the cut-off lies
    // that far back: one hour at 12:00 gives 11:00.
    const std::optional<QDateTime> cutOff =
        maxAge.count() == 0 ? std::nullopt : std::optional(clock_().addMSecs(-maxAge.count()));
    std::optional<QString> outgoing;
    std::optional<QString> dataDir = owner_.dataDir();
    try {
        // Without a data folder outgoing stays empty, and only the shared files in exportDir are
        // cleaned.
        if (dataDir)
            outgoing = outgoingBackupDir();
    } catch (...) {
        // The rest waits for the next clean-up.
        recordSwallowedFailure(QStringLiteral("finding the backup folder to clean up"));
        co_return;
    }
    // Deleting many files, or a whole staging tree, runs on a worker thread. Each step is tried on
    // its own: one that fails is recorded in the diagnostic log, leaves the others to do theirs,
    // and waits for the next clean-up.
    cleaning_ = runOnWorker([cutOff, outgoing, dataDir] {
        // Exceptions from a step end here, so they do not travel through cleaning_ to an operation
        // that merely waits for the clean-up.
        const auto attempt = [](const QString& what, const auto& step) {
            try {
                step();
            } catch (...) {
                recordSwallowedFailure(what);
            }
        };
        const auto removeTree = [](const QString& path) {
            // removeFolderTree reports failure by its result; throwing turns that into something
            // attempt can record.
            if (!services::removeFolderTree(path))
                throw FileSystemError("The folder could not be removed.");
        };
        attempt(QStringLiteral("deleting old shared files"), [&] { services::deleteOldFilesIn(platform::exportDir(), cutOff); });
        if (outgoing) {
            attempt(QStringLiteral("deleting old backups"), [&] { services::deleteOldFilesIn(*outgoing, cutOff); });
            attempt(QStringLiteral("deleting unfinished backups"), [&] { services::deleteUnfinishedFilesIn(*outgoing); });
        }
        if (dataDir) {
            for (const auto& [name, what] : {std::pair(restoreStagingName, QStringLiteral("a restore's staging folder")),
                                             std::pair(safetyStagingName, QStringLiteral("a safety copy's staging folder"))}) {
                const QString staging = QDir(*dataDir).filePath(name);
                attempt(QStringLiteral("removing ") + what, [&] { removeTree(staging); });
                // A cancelled opening and a replace move the staging folder aside to remove it;
                // a program stopped before that ended leaves it there.
                attempt(QStringLiteral("removing ") + what + QStringLiteral(" moved aside"), [&] {
                    if (!services::removeFoldersMovedAsideFrom(staging))
                        throw FileSystemError("A folder moved aside could not be removed.");
                });
            }
            // The path is put together here because safetyFile would create the folder. No
            // deletion by age runs on it, so a finished safety copy is not removed for being old.
            attempt(QStringLiteral("deleting unfinished safety copies"),
                    [&] { services::deleteUnfinishedFilesIn(QDir(*dataDir).filePath(safetyFolderName)); });
        }
    });
    co_await cleaningFinished();
}

QCoro::Task<> BackupHooks::cleaningFinished()
{
    // A copy: a clean-up started meanwhile replaces the member.
    QFuture<void> cleaning = cleaning_;
    // Before the first clean-up the future is default-made and not valid, and there is nothing to
    // wait for.
    if (cleaning.isValid())
        co_await cleaning;
}

QCoro::Task<> BackupHooks::finishInterruptedInstalls()
{
    // The try also covers openDb, so a database that is not open is recorded like any other
    // failure and the caller carries on.
    try {
        const QString folder = owner_.photosDir();
        QFuture<void> settling = openDb()->run(
            [folder](data::Connection& connection) { services::settleInterruptedInstall(connection, folder); });
        co_await settling;
    } catch (...) {
        recordSwallowedFailure(QStringLiteral("finishing an interrupted restore"));
    }
}

QCoro::Task<QString> BackupHooks::createBackup(QString password, ProgressRelay progress, CancelToken cancel)
{
    // Age zero clears earlier exports whatever their age, unless exports are held. Free space is
    // measured only afterwards, so the room they gave back counts for the new backup.
    QCoro::Task<> cleaning = cleanOldExports(std::chrono::milliseconds(0));
    co_await std::move(cleaning);
    const QString folder = outgoingBackupDir();
    QCoro::Task<std::optional<qint64>> measuring = services::getAvailableSpaceBytes();
    const std::optional<qint64> available = co_await std::move(measuring);
    QCoro::Task<services::BackupSnapshot> snapshotting = services::takeSnapshot(openDb(), owner_.photosDir());
    services::BackupSnapshot snapshot = co_await std::move(snapshotting);
    const QString target = QDir(folder).filePath(services::defaultBackupFileName(clock_().toLocalTime()));
    QCoro::Task<QString> writing = services::writeBackup(std::move(snapshot), std::move(password), target, available,
                                                         std::move(progress), std::move(cancel));
    co_return co_await std::move(writing);
}

QCoro::Task<services::OpenedBackup> BackupHooks::openBackupFile(QString path, QString password,
                                                               ProgressRelay progress, CancelToken cancel)
{
    // Worked out first, so an unknown data folder fails before anything is waited for or opened.
    const QString staging = QDir(knownDataDir(owner_.dataDir())).filePath(restoreStagingName);
    // The clean-up removes this very staging folder; opening a backup beside it could lose the
    // files just unpacked.
    co_await cleaningFinished();
    QCoro::Task<std::optional<qint64>> measuring = services::getAvailableSpaceBytes();
    const std::optional<qint64> available = co_await std::move(measuring);
    QCoro::Task<services::OpenedBackup> opening = services::openBackup(
        std::move(path), std::move(password), staging, available, std::move(progress), std::move(cancel));
    co_return co_await std::move(opening);
}

QCoro::Task<QString> BackupHooks::safetyPassword()
{
    QCoro::Task<std::optional<QString>> reading = store_->read(QString::fromLatin1(safetyPasswordKey));
    const std::optional<QString> stored = co_await std::move(reading);
    // The same password is used again for later safety copies, because recoverSafetyCopy can only
    // open the file with the one in the store.
    if (stored && stored->size() >= shortestSafetyPassword)
        co_return *stored;
    const QString password = services::newSafetyPassword();
    QCoro::Task<> writing = store_->write(QString::fromLatin1(safetyPasswordKey), password);
    // The password is stored before it is handed out. If storing fails, the exception stops
    // writeSafetyCopy before it writes a copy whose password would be lost.
    co_await std::move(writing);
    co_return password;
}

QCoro::Task<> BackupHooks::writeSafetyCopy(CancelToken cancel, ProgressRelay progress)
{
    const QString password = co_await safetyPassword();
    // The clean-up deletes unfinished files in the safety folder, which would include the ".part"
    // file written below.
    co_await cleaningFinished();
    const QString final = safetyFile();
    // The unfinished file lies in the same folder as the final one, so the rename stays within one
    // file system.
    const QString part = final + QStringLiteral(".part");
    // A part file left by a run that was stopped is removed first; if that fails, the operation
    // ends here with the older safety copy untouched.
    if (QFileInfo(part).exists() && !QFile::remove(part))
        throw FileSystemError("An unfinished safety copy could not be removed.");
    QCoro::Task<std::optional<qint64>> measuring = services::getAvailableSpaceBytes();
    const std::optional<qint64> available = co_await std::move(measuring);
    // Written straight from the database: a replace holds the backup's rows meanwhile, and the
    // collection is not held beside them.
    QCoro::Task<QString> writing =
        services::writeCollectionBackup(openDb(), owner_.photosDir(), password, part, available, progress, std::move(cancel));
    // A failure or a cancel thrown here skips the rename, so the older safety copy stays in place.
    co_await std::move(writing);
    // One rename replaces the older copy: at every moment one whole safety copy is on disk.
    replaceByRename(part, final);
}

QCoro::Task<> BackupHooks::replaceEntireCollection(services::OpenedBackup opened, CancelToken cancel,
                                                   std::function<void()> safetyCopyWritten, ProgressRelay progress)
{
    // The safety copy must be complete before any row is replaced; if it throws, the collection is
    // unchanged. The cancel token is used up here and applyBackup gets none, so cancelling has no
    // effect on the replace itself.
    QCoro::Task<> saving = writeSafetyCopy(std::move(cancel), progress);
    co_await std::move(saving);
    // Marks the point after which the cancel token no longer counts. The callback may be empty.
    if (safetyCopyWritten)
        safetyCopyWritten();
    // openDb can throw here, outside the try: nothing has been replaced yet, so no change is
    // announced. A failure while applying surfaces at the co_await inside it.
    QCoro::Task<> applying = services::applyBackup(openDb(), std::move(opened), owner_.photosDir(), progress);
    try {
        co_await std::move(applying);
    } catch (...) {
        // Pictures may have changed when the rows were replaced and some files wait.
        collectionChanged();
        // The change is announced and the failure still reaches the caller.
        throw;
    }
    collectionChanged();
}

QCoro::Task<> BackupHooks::recoverSafetyCopy()
{
    // Reads the store directly instead of calling safetyPassword, which would make a new password
    // when none is stored, and a new one could not open the existing file.
    QCoro::Task<std::optional<QString>> reading = store_->read(QString::fromLatin1(safetyPasswordKey));
    const std::optional<QString> password = co_await std::move(reading);
    const QString file = safetyFile();
    // A missing password and a missing file give the same message, since either one alone makes
    // the copy unusable.
    if (!password || !QFileInfo(file).isFile())
        throw services::BackupException(noSafetyCopySentence);
    // A staging folder of its own, so recovery does not disturb a backup that openBackupFile has
    // unpacked in the other one.
    const QString staging = QDir(knownDataDir(owner_.dataDir())).filePath(safetyStagingName);
    co_await cleaningFinished();
    QCoro::Task<services::OpenedBackup> opening = services::openBackup(file, *password, staging);
    services::OpenedBackup opened = co_await std::move(opening);
    // Applied without writing a new safety copy first, which would replace the very file being
    // recovered.
    QCoro::Task<> applying = services::applyBackup(openDb(), std::move(opened), owner_.photosDir());
    co_await std::move(applying);
    collectionChanged();
}

QCoro::Task<services::PhotoRepairResult> BackupHooks::repairMissingPhotos(services::OpenedBackup opened)
{
    QCoro::Task<services::PhotoRepairResult> repairing =
        services::repairPhotosFromBackup(openDb(), std::move(opened), owner_.photosDir());
    const services::PhotoRepairResult result = co_await std::move(repairing);
    // Announced whatever the result reports; only an exception skips it.
    collectionChanged();
    co_return result;
}

void BackupHooks::clearImageCache()
{
    // The thumbnails are one shared instance, so this clears them for every user of it.
    media::Thumbnails::shared().clear();
}

void BackupHooks::collectionChanged()
{
    // The cache is emptied before the owner is told, so pictures it loads in response do not come
    // from old thumbnails.
    clearImageCache();
    owner_.changed();
}

data::SharedDatabase BackupHooks::openDb() const
{
    // Asked of the owner each time and not kept, so an operation works with the database that is
    // open when it gets here.
    data::SharedDatabase database = owner_.database();
    if (!database)
        throw StateError("The database is not open.");
    return database;
}
