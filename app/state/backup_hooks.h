#pragma once

#include "app/data/shared_database.h"
#include "app/security/key_value_store.h"
#include "app/util/cancel_token.h"
#include "app/util/clock.h"
#include "app/util/progress_relay.h"

#include <QCoroTask>
#include <QFuture>
#include <QString>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

namespace services {
struct OpenedBackup;
struct PhotoRepairResult;
} // namespace services

// What the backup screens do to the collection through the backup engine: writing a backup,
// opening one, putting one in place of the collection behind a safety copy, recovering that copy
// and repairing missing photos from a backup; and the clean-up of the folders this work leaves
// behind. Every change of the collection ends in the changed callback.
class BackupHooks {
public:
    // What the owner gives of its own state, asked for at each use.
    struct Owner {
        // The open database; none while it is closed.
        std::function<data::SharedDatabase()> database;
        // The data folder; none while it is not known.
        std::function<std::optional<QString>()> dataDir;
        // The folder of the attachment files; throws StateError while the data folder is not known.
        std::function<QString()> photosDir;
        // True while an exported file is being shared and must stay where it is.
        std::function<bool()> exportsHeld;
        std::function<void()> changed;
    };

    BackupHooks(std::shared_ptr<security::KeyValueStore> store, Clock clock, Owner owner);

    // Empties the export folders, then writes the collection into the outgoing folder under the
    // default name for now. The written file; throws Cancelled when cancelled.
    QCoro::Task<QString> createBackup(QString password, ProgressRelay progress, CancelToken cancel);
    // Opens the backup into the folder "restore-staging"; throws Cancelled when cancelled.
    QCoro::Task<services::OpenedBackup> openBackupFile(QString path, QString password, ProgressRelay progress,
                                                       CancelToken cancel);
    // Writes the safety copy of the collection; an older one stays whole until the new one is.
    // Throws Cancelled when cancelled: the older copy stays and nothing of the new one is left.
    QCoro::Task<> writeSafetyCopy(CancelToken cancel, ProgressRelay progress = {});
    // Writes the safety copy, then puts the whole backup in place of the collection. Throws
    // Cancelled when cancelled while the safety copy was written: nothing has changed then. Once
    // the copy is written, safetyCopyWritten is called and the cancel is no longer heard. The
    // progress reports the copy's files, then the steps of putting the backup in place.
    QCoro::Task<> replaceEntireCollection(services::OpenedBackup opened, CancelToken cancel,
                                          std::function<void()> safetyCopyWritten, ProgressRelay progress);
    QCoro::Task<> recoverSafetyCopy();
    QCoro::Task<services::PhotoRepairResult> repairMissingPhotos(services::OpenedBackup opened);
    void clearImageCache();

    // Deletes export files older than maxAge (all for zero), any restore or safety staging and
    // the unfinished (".part") files an interrupted backup or safety copy left, unless the share
    // hold is in force; failures end it silently. The work that writes into those folders waits
    // for a clean-up still running (the one started with the collection, unawaited).
    QCoro::Task<> cleanOldExports(std::chrono::milliseconds maxAge = std::chrono::hours(1));
    // Finishes a restore whose rows were committed before it was interrupted (its files are put
    // in place), or removes the files staged by one whose rows were not. Before anything else
    // uses the photos folder; a failure is recorded and left for the next start.
    QCoro::Task<> finishInterruptedInstalls();

private:
    QString outgoingBackupDir() const;
    QString safetyFile() const;
    QCoro::Task<QString> safetyPassword();
    // Returns once the last clean-up has finished.
    QCoro::Task<> cleaningFinished();
    // The open database; throws StateError while there is none.
    data::SharedDatabase openDb() const;
    // The collection changed under the screens: cached pictures are dropped and screens told.
    void collectionChanged();

    std::shared_ptr<security::KeyValueStore> store_;
    Clock clock_;
    Owner owner_;
    QFuture<void> cleaning_;
};
