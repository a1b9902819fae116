#include "app/app_state.h"

#include "app/data/db_open.h"
#include "app/data/jurisdictions.h"
#include "app/diagnostics.h"
#include "app/platform/data_folder.h"
#include "app/platform/host_capabilities.h"
#include "app/platform/local_notifier.h"
#include "app/platform/private_files.h"
#include "app/preference_keys.h"
#include "app/preference_values.h"
#include "app/security/read_all.h"
#include "app/security/secure_key_value_store.h"
#include "app/services/backup/opened_backup.h"
#include "app/services/backup/backup_apply.h"
#include "app/services/backup_reminder.h"
#include "app/services/cleaning_service.h"
#include "app/services/reminders.h"
#include "app/state/auto_lock.h"
#include "app/state/backup_hooks.h"
#include "app/state/device_preferences.h"
#include "app/state/reminder_preferences.h"
#include "app/state/reminder_wiring.h"
#include "app/util/errors.h"
#include "app/util/file_system_error.h"

#include <QCoroFuture>
#include <QDir>
#include <QFileInfo>
#include <QVariant>
#include <QWidget>
#include <QtDebug>

#include <exception>
#include <initializer_list>

namespace {

const QString databaseFileName = QStringLiteral("collection.db");
const QString attachmentFolderName = QStringLiteral("photos");
// What startFresh moves aside: the database with every file SQLite keeps beside it, and the
// attachment folder. An old journal must never be paired with the new database.
const QStringList unreadableNames = {databaseFileName, databaseFileName + QStringLiteral("-journal"),
                                     databaseFileName + QStringLiteral("-wal"),
                                     databaseFileName + QStringLiteral("-shm"), attachmentFolderName};
constexpr char appStateProperty[] = "quelbrookAppState";

const QString missingKeySentence = QStringLiteral(
    "The encryption key for your saved collection could not be found on this device, so the "
    "existing data cannot be opened.");
const QString keyStoreRefusedSentence = QStringLiteral(
    "The system's key store did not answer, so your collection was not opened. Nothing is lost: "
    "choose Try again, and allow the key store if your desktop asks.");
const QString openFailedSentence = QStringLiteral(
    "Your collection could not be opened. Close the app completely and open it again. If this "
    "keeps happening, restore a backup from Settings after reinstalling.");

} // namespace

QString toString(AppStatus status)
{
    switch (status) {
    case AppStatus::loading:
        return QStringLiteral("AppStatus.loading");
    case AppStatus::needsPinSetup:
        return QStringLiteral("AppStatus.needsPinSetup");
    case AppStatus::locked:
        return QStringLiteral("AppStatus.locked");
    case AppStatus::unlocked:
        return QStringLiteral("AppStatus.unlocked");
    case AppStatus::error:
        return QStringLiteral("AppStatus.error");
    }
    return {};
}

AppState::AppState() : AppState(Options{}) {}

AppState::AppState(Options options)
    : store_(options.store ? std::move(options.store)
                           : std::make_shared<security::SecureKeyValueStore>()),
      clock_(std::move(options.clock)),
      scheduler_(options.scheduler ? std::move(options.scheduler) : timerScheduler()),
      pins_(*store_, options.pinIterations, clock_),
      keys_(*store_),
      preferences_(std::make_unique<DevicePreferences>(store_, [this] { notifyListeners(); })),
      autoLock_(std::make_unique<AutoLock>(scheduler_, [this] { return status_ == AppStatus::unlocked; },
                                           [this] { lock(); })),
      reminderWiring_(std::make_unique<ReminderWiring>(clock_, scheduler_, std::move(options.notifier),
                                                       [this] { requestTab(); })),
      reminderPreferences_(std::make_unique<ReminderPreferences>(
          store_, clock_, *reminderWiring_, [this]() -> services::CleaningService& { return cleaning(); },
          [this] { notifyListeners(); })),
      backups_(std::make_unique<BackupHooks>(store_, clock_,
                                             BackupHooks::Owner{
                                                 .database = [this] { return database_; },
                                                 .dataDir = [this] { return dataDir_; },
                                                 .photosDir = [this] { return photosDir(); },
                                                 .exportsHeld = [this] { return lockHeldUntilResume(); },
                                                 .changed = [this] { notifyListeners(); },
                                             }))
{
    connect(reminderWiring_.get(), &ReminderWiring::comeForwardAsked, this, &AppState::comeForwardAsked);
}

AppState::~AppState()
{
    autoLock_->stopIdleTimer();
    closeDatabase();
}

QCoro::Task<services::OpenedBackup> AppState::openBackupFile(QString path, QString password, ProgressRelay progress,
                                                            CancelToken cancel)
{
    return backups_->openBackupFile(std::move(path), std::move(password), std::move(progress), std::move(cancel));
}

QCoro::Task<> AppState::replaceEntireCollection(services::OpenedBackup opened, CancelToken cancel,
                                                std::function<void()> safetyCopyWritten, ProgressRelay progress)
{
    return backups_->replaceEntireCollection(std::move(opened), std::move(cancel), std::move(safetyCopyWritten),
                                             std::move(progress));
}

QCoro::Task<services::PhotoRepairResult> AppState::repairMissingPhotos(services::OpenedBackup opened)
{
    return backups_->repairMissingPhotos(std::move(opened));
}

services::BackupStatus AppState::backupState() const
{
    return reminderPreferences_->backupState();
}

void AppState::closeDatabase()
{
    reminderWiring_->stopFollowing();
    cleaning_.reset();
    photos_.reset();
    documents_.reset();
    // Work started without being awaited (the attachment purge) may still hold the database; its
    // file is let go now, and that work's later steps fail quietly.
    if (database_)
        database_->worker().close();
    database_.reset();
}

AppState* AppState::of(const QWidget* widget)
{
    for (const QWidget* at = widget; at; at = at->parentWidget()) {
        const QVariant value = at->property(appStateProperty);
        if (value.isValid())
            return qobject_cast<AppState*>(value.value<QObject*>());
    }
    return nullptr;
}

void AppState::provide(QWidget* widget, AppState* state)
{
    widget->setProperty(appStateProperty, QVariant::fromValue(static_cast<QObject*>(state)));
}

QCoro::Task<std::optional<QString>> AppState::read(const char* key)
{
    return preferences_->read(key);
}

QCoro::Task<> AppState::write(const char* key, QString value)
{
    return preferences_->write(key, std::move(value));
}

QCoro::Task<> AppState::remove(const char* key)
{
    return preferences_->remove(key);
}

QString AppState::photosDir() const
{
    // The photo store, once it exists, names this same folder.
    if (!dataDir_)
        throw StateError("The data folder is not known yet.");
    return QDir(*dataDir_).filePath(attachmentFolderName);
}

void AppState::requestTab()
{
    pendingTab_ = 1;
    notifyListeners();
}

std::optional<int> AppState::takePendingTab()
{
    return std::exchange(pendingTab_, std::nullopt);
}

QCoro::Task<> AppState::readPreferences()
{
    namespace key = preferenceKeys;
    // Every preference is asked for before any answer is awaited: the store then answers them one
    // after the other with no wait between. Every read is awaited before a failure is raised.
    QCoro::Task<> device = preferences_->load();
    QCoro::Task<> lockSettings = loadLockSettings();
    QCoro::Task<> notice = loadStartupNotice();
    QCoro::Task<> reminders = reminderPreferences_->load();
    QCoro::Task<QHash<QString, std::optional<QString>>> reading =
        security::readAll(store_, {QString::fromLatin1(key::biometrics)});

    std::exception_ptr failure;
    for (QCoro::Task<>* started : {&device, &lockSettings, &notice, &reminders}) {
        try {
            co_await std::move(*started);
        } catch (...) {
            if (!failure)
                failure = std::current_exception();
        }
    }
    QHash<QString, std::optional<QString>> texts;
    try {
        texts = co_await std::move(reading);
    } catch (...) {
        if (!failure)
            failure = std::current_exception();
    }
    if (failure)
        std::rethrow_exception(failure);

    const auto text = [&texts](const char* name) { return texts.value(QString::fromLatin1(name)); };
    biometricsEnabled_ = preferenceValues::isFlagOn(text(key::biometrics));
}

QCoro::Task<> AppState::openDatabase()
{
    // A database left open by an earlier run (which failed at a later step) holds the file's
    // exclusive lock: a new connection could not read it.
    closeDatabase();
    const QString file = QDir(*dataDir_).filePath(databaseFileName);
    const bool exists = QFileInfo::exists(file);
    const QString key = co_await keys_.obtainKey(exists);
    // SQLite gives its journals the database file's permissions: start the file private.
    if (!exists && !platform::ensurePrivateFile(file))
        throw FileSystemError("The database file could not be created.");
    // The first statement opens the file, applies and proves the key, and creates or upgrades
    // the schema. A failed open closes this worker and its connection when it goes out of scope.
    auto database = std::make_shared<data::AppDatabase>(data::openEncryptedExecutor(file, key));
    QFuture<void> opening = database->run([](data::Connection& connection) {
        data::Statement select = connection.prepare(QStringLiteral("SELECT 1"));
        while (select.step()) {
        }
    });
    co_await opening;
    database_ = std::move(database);
}

QCoro::Task<> AppState::init()
{
    status_ = AppStatus::loading;
    errorMessage_.reset();
    keyMissing_ = false;
    notifyListeners();

    try {
        QCoro::Task<> preferences = readPreferences();
        // Whether a PIN exists is asked right behind the preferences, so that the answer is in by
        // the time the collection is open rather than one more key-store round trip after it.
        QCoro::Task<bool> asking = pins_.hasPin();
        co_await preferences;
        dataDir_ = platform::ensureDataFolder();
        co_await openDatabase();
        co_await backups_->finishInterruptedInstalls();

        co_await openAttachmentStores();

        // No host of this build offers biometrics.
        if (!platform::capabilitiesFor().hasBiometrics) {
            biometricsAvailable_ = false;
            biometricsEnabled_ = false;
        }

        reminderPreferences_->start(*database_);

        const bool hasPin = co_await asking;
        status_ = hasPin ? AppStatus::locked : AppStatus::needsPinSetup;
    } catch (const security::MissingDatabaseKeyError&) {
        // Not recorded: a missing key is a state of the machine, which the error screen tells.
        keyMissing_ = true;
        status_ = AppStatus::error;
        errorMessage_ = missingKeySentence;
    } catch (const security::KeyStoreError& error) {
        // Refused, cancelled or unreachable: nothing of the collection was touched, and the
        // same start succeeds once the store answers.
        qWarning().noquote() << QStringLiteral("Key store failed: ") + QString::fromUtf8(error.what());
        recordSwallowedFailure(QStringLiteral("asking the key store while opening the collection"));
        status_ = AppStatus::error;
        errorMessage_ = keyStoreRefusedSentence;
    } catch (const std::exception& error) {
        qWarning().noquote() << QStringLiteral("Database open failed: ") + QString::fromUtf8(error.what());
        recordSwallowedFailure(QStringLiteral("opening the collection"));
        status_ = AppStatus::error;
        errorMessage_ = openFailedSentence;
    } catch (...) {
        qWarning().noquote() << QStringLiteral("Database open failed: unknown error");
        recordSwallowedFailure(QStringLiteral("opening the collection"));
        status_ = AppStatus::error;
        errorMessage_ = openFailedSentence;
    }
    notifyListeners();
    // What earlier runs left (old exports, staging folders of thousands of files) is removed once
    // the collection is open, on a worker; nothing waits for it.
    if (status_ != AppStatus::error) {
        QCoro::Task<> cleaning = backups_->cleanOldExports();
    }
}

QCoro::Task<> AppState::startFresh()
{
    closeDatabase();
    const QString folder = platform::ensureDataFolder();
    const QString suffix = QStringLiteral(".unreadable-") + QString::number(clock_().toMSecsSinceEpoch());
    for (const QString& name : unreadableNames) {
        const QString path = QDir(folder).filePath(name);
        if (QFileInfo::exists(path) && !QDir().rename(path, path + suffix))
            throw FileSystemError("The unreadable data could not be moved aside.");
    }
    co_await keys_.forgetKey();
    co_await init();
}

#include "moc_app_state.cpp"
