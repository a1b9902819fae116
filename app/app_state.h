#pragma once

#include "app/data/app_database.h"
#include "app/data/live_query.h"
#include "app/data/repository.h"
#include "app/security/database_key_manager.h"
#include "app/security/key_value_store.h"
#include "app/security/pin_service.h"
#include "app/state/theme_mode.h"
#include "app/util/cancel_token.h"
#include "app/util/clock.h"
#include "app/util/progress_relay.h"
#include "app/util/scheduler.h"

#include <QCoroTask>
#include <QDateTime>
#include <QHash>
#include <QMap>
#include <QObject>
#include <QSet>
#include <QString>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QWidget;

class AutoLock;
class BackupHooks;
class DevicePreferences;
class ReminderPreferences;
class ReminderWiring;

namespace data {
class DocumentRepository;
class PhotoRepository;
} // namespace data
namespace platform {
class LocalNotifier;
} // namespace platform
namespace services {
struct BackupStatus;
struct OpenedBackup;
struct PhotoRepairResult;
class CleaningService;
class CleaningWatch;
class ItemActions;
class ReminderNotifications;
class RoundLogService;
class TrustStore;
} // namespace services

// What fills the window, in this order.
enum class AppStatus { loading, needsPinSetup, locked, unlocked, error };
QString toString(AppStatus status); // "AppStatus." and the value's name

// The one root state object: the status that decides what the window shows, the start-up and the
// open database. Its other jobs are parts it composes (in app/state): the device preferences
// (DevicePreferences), the idle timer and window-event locks with their holds (AutoLock), the
// reminder settings (ReminderPreferences) and the reminder wiring they drive (ReminderWiring),
// and the backup work on the collection (BackupHooks). It lives for the whole process;
// every change that screens must see ends in one changed() signal.
class AppState : public QObject {
    Q_OBJECT
public:
    // The allowed idle-lock periods in minutes, in the order the settings offer them; 0 = off.
    static constexpr int idleLockChoices[] = {5, 10, 15, 30, 0};
    static constexpr int currentStartupNoticeVersion = 1;

    struct Options {
        // The secure key store; the user's own when none is given.
        std::shared_ptr<security::KeyValueStore> store;
        Clock clock = systemClock();
        // Runs the idle timer (and the lock screen's lockout timer); timers when none is given.
        std::shared_ptr<Scheduler> scheduler;
        int pinIterations = security::PinService::defaultIterations;
        // The notification service of the reminders; the desktop's when none is given.
        std::shared_ptr<platform::LocalNotifier> notifier{};
    };

    AppState();
    explicit AppState(Options options);
    ~AppState() override;

    // The AppState that a screen belongs to: the nearest one set on the widget or a parent.
    static AppState* of(const QWidget* widget);
    // Makes state the AppState of the widget and everything inside it.
    static void provide(QWidget* widget, AppState* state);

    // --- Application state -------------------------------------------------------------------
    security::KeyValueStore& store() const { return *store_; }
    security::PinService& pins() { return pins_; }
    security::DatabaseKeyManager& keys() { return keys_; }
    Scheduler& scheduler() const { return *scheduler_; }
    const Clock& clock() const { return clock_; }

    AppStatus status() const { return status_; }
    const std::optional<QString>& errorMessage() const { return errorMessage_; }
    bool keyMissing() const { return keyMissing_; }
    // The open database; none until init has opened it.
    data::SharedDatabase db() const { return database_; }
    const std::optional<QString>& dataDir() const { return dataDir_; }
    // The folder of the attachment files: "photos" in the data folder. Throws StateError while
    // the data folder is not known.
    QString photosDir() const;

    // --- Attachments and domain services -----------------------------------------------------
    // The photo and document stores over photosDir(); none until init has opened the database.
    data::PhotoRepository* photos() const { return photos_.get(); }
    data::DocumentRepository* documents() const { return documents_.get(); }
    // A fresh service over the open database (and the stores) at each call. Throw StateError
    // while the database is not open.
    services::ItemActions actions() const;
    services::TrustStore trusts() const;
    services::RoundLogService roundLogs() const;
    // The one cleaning service, made over the open database at first use. Throws StateError while
    // the database is not open.
    services::CleaningService& cleaning();

    // The start-up sequence. Never fails towards its caller: every failure ends in the status
    // error with a sentence for the error screen.
    QCoro::Task<> init();
    // Moves the unreadable data aside, forgets the database key and runs init again.
    QCoro::Task<> startFresh();

    std::optional<int> pendingTab() const { return pendingTab_; }
    // Asks the home screen to show the notifications tab.
    void requestTab();
    // Takes the pending tab and clears it without notifying.
    std::optional<int> takePendingTab();
    // The user opened one of the program's notifications, and a later start of the program handed
    // its payload and the desktop's activation token on: the window comes forward, and a cleaning
    // reminder asks for the notifications tab.
    void openedFromNotification(const QString& payload, const QString& activationToken);

    // Preferences read at start-up for the reminders and backups.
    bool cleaningRemindersEnabled() const;
    int defaultCleaningDays() const;
    const std::optional<QDateTime>& lastBackup() const;
    int backupReminderDays() const;
    bool backupNotify() const;

    // --- Reminder notifications --------------------------------------------------------------
    // The notification service, made at first use; opening a cleaning reminder asks for the
    // notifications tab.
    services::ReminderNotifications& reminders();
    // The number of active records of all item kinds, from a live count of each kind.
    int itemCount() const;
    // The reminder settings, as ReminderPreferences keeps them.
    QCoro::Task<bool> setRemindersEnabled(bool on);
    QCoro::Task<> setDefaultCleaningDays(int days);
    QCoro::Task<bool> setBackupNotify(bool on);
    QCoro::Task<> setBackupReminderDays(int days);

    // --- Backups (BackupHooks) ----------------------------------------------------------------
    QCoro::Task<QString> createBackup(QString password, ProgressRelay progress, CancelToken cancel = {});
    QCoro::Task<services::OpenedBackup> openBackupFile(QString path, QString password, ProgressRelay progress,
                                                       CancelToken cancel = {});
    QCoro::Task<> writeSafetyCopy(CancelToken cancel = {});
    QCoro::Task<> replaceEntireCollection(services::OpenedBackup opened, CancelToken cancel = {},
                                          std::function<void()> safetyCopyWritten = {}, ProgressRelay progress = {});
    QCoro::Task<> recoverSafetyCopy();
    QCoro::Task<services::PhotoRepairResult> repairMissingPhotos(services::OpenedBackup opened);
    void clearImageCache();
    QCoro::Task<> markBackupSaved();
    services::BackupStatus backupState() const;

    // --- Device preferences ------------------------------------------------------------------
    ThemeMode themeMode() const;
    bool crLicense() const;
    const std::optional<QString>& homeState() const;
    const QSet<QString>& dismissedNotices() const;

    QCoro::Task<> loadDismissedNotices();
    QCoro::Task<> dismissNotice(QString id);
    bool isNoticeDismissed(const QString& id) const { return dismissedNotices().contains(id); }
    QCoro::Task<> resetDismissedNotices();
    QCoro::Task<std::optional<QMap<QString, QString>>> loadSavedSeller();
    QCoro::Task<> saveSeller(QMap<QString, QString> seller);
    QCoro::Task<> forgetSeller();
    QCoro::Task<> setHomeState(std::optional<QString> code);
    QCoro::Task<> setCrLicense(bool on);
    QCoro::Task<> setThemeMode(ThemeMode mode);

    // --- Lock, idle timer and window events -------------------------------------------------
    bool lockOnMinimize() const;
    bool lockOnSessionLock() const;
    int idleLockMinutes() const;
    bool biometricsEnabled() const { return biometricsEnabled_; }
    bool biometricsAvailable() const { return biometricsAvailable_; }
    int autoLockHolds() const;
    bool lockHeldUntilResume() const;
    bool idleLockActive() const;
    void setIdleLockActive(bool on);
    bool idleTimerRunning() const;

    QCoro::Task<> loadLockSettings();
    void lock();
    void onLeftApp();
    void onResumed();
    void onMinimized();
    void onSessionLocked();
    void holdLockUntilResume();
    // Restarts the idle period; called on every pointer and key event and after every unlock.
    void noteActivity();

    // Runs action with the automatic lock held off; the hold ends whether it succeeds or fails.
    template <class T>
    QCoro::Task<T> withoutAutoLock(std::function<QCoro::Task<T>()> action)
    {
        const std::shared_ptr<void> hold = holdAutoLock();
        QCoro::Task<T> running = action();
        co_return co_await running;
    }
    QCoro::Task<> withoutAutoLock(std::function<QCoro::Task<>()> action)
    {
        return withoutAutoLock<void>(std::move(action));
    }

    QCoro::Task<security::PinResult> unlockWithPin(QString pin);
    QCoro::Task<> setInitialPin(QString pin);
    QCoro::Task<bool> authenticateBiometric(QString reason);
    QCoro::Task<bool> unlockWithBiometrics();
    QCoro::Task<bool> setBiometricsEnabled(bool on);
    QCoro::Task<> setIdleLockMinutes(int minutes);
    QCoro::Task<> setLockOnMinimize(bool on);
    QCoro::Task<> setLockOnSessionLock(bool on);

    // --- Startup notice ----------------------------------------------------------------------
    const std::optional<int>& startupNoticeVersion() const { return startupNoticeVersion_; }
    bool needsStartupNotice() const { return startupNoticeVersion_.value_or(0) < currentStartupNoticeVersion; }
    QCoro::Task<> loadStartupNotice();
    QCoro::Task<> acknowledgeStartupNotice();

signals:
    // Something that screens show has changed.
    void changed();
    // The user opened one of the program's notifications: the host brings its window to the
    // front, as for a second start, using the desktop's activation token where there is one.
    void comeForwardAsked(const QString& activationToken);

private:
    void notifyListeners() { emit changed(); }
    // Keeps the automatic lock off while the object it returns lives.
    std::shared_ptr<void> holdAutoLock();
    QCoro::Task<std::optional<QString>> read(const char* key);
    QCoro::Task<> write(const char* key, QString value);
    QCoro::Task<> remove(const char* key);
    QCoro::Task<> readPreferences();
    // Closes the open database (and everything made over it) so that its file can be opened
    // again or moved; work still holding it fails quietly.
    void closeDatabase();
    QCoro::Task<> openDatabase();
    // Has each kind's rows read for the lists, behind the reads of the screens an unlock makes,
    // so that a list opened soon after finds them read.
    void readListRowsAhead();
    // The photo and document stores, the repair of stored attachment paths (failure ignored), the
    // purge of attachments of deleted records (started, not awaited) and the sweep of copies
    // made for opening documents outside (now and at exit).
    QCoro::Task<> openAttachmentStores();
    void sweepOpenCopies();

    std::shared_ptr<security::KeyValueStore> store_;
    Clock clock_;
    std::shared_ptr<Scheduler> scheduler_;
    security::PinService pins_;
    security::DatabaseKeyManager keys_;

    AppStatus status_ = AppStatus::loading;
    std::optional<QString> errorMessage_;
    bool keyMissing_ = false;
    // The open database. Shared so that work started without being awaited (the attachment
    // purge) keeps it alive; its file is let go when init runs again and at the end.
    data::SharedDatabase database_;
    std::shared_ptr<data::PhotoRepository> photos_;
    std::shared_ptr<data::DocumentRepository> documents_;
    std::optional<QString> dataDir_;
    std::optional<int> pendingTab_;
    bool biometricsAvailable_ = false;
    bool biometricsEnabled_ = false;
    // The parts, behind pointers so that screens do not compile their headers.
    const std::unique_ptr<DevicePreferences> preferences_;
    const std::unique_ptr<AutoLock> autoLock_;
    std::optional<int> startupNoticeVersion_;
    std::optional<QDateTime> startupNoticeAckAt_;
    std::unique_ptr<services::CleaningService> cleaning_;
    const std::unique_ptr<ReminderWiring> reminderWiring_;
    const std::unique_ptr<ReminderPreferences> reminderPreferences_;
    const std::unique_ptr<BackupHooks> backups_;
};
