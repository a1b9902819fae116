// AppState's calls that its parts answer: the reminder settings, the backups, the device
// preferences and the automatic lock. Kept here so that app_state.h need not include the parts.
#include "app/app_state.h"

#include "app/services/backup_reminder.h"
#include "app/state/auto_lock.h"
#include "app/state/backup_hooks.h"
#include "app/state/device_preferences.h"
#include "app/state/reminder_preferences.h"
#include "app/state/reminder_wiring.h"

// --- Reminder settings and notifications ----------------------------------------------------

bool AppState::cleaningRemindersEnabled() const { return reminderPreferences_->cleaningRemindersEnabled(); }
int AppState::defaultCleaningDays() const { return reminderPreferences_->defaultCleaningDays(); }
// The reference is the one the part hands out, so copy the value before keeping it across a
// suspension or a change of the setting.
const std::optional<QDateTime>& AppState::lastBackup() const { return reminderPreferences_->lastBackup(); }
int AppState::backupReminderDays() const { return reminderPreferences_->backupReminderDays(); }
bool AppState::backupNotify() const { return reminderPreferences_->backupNotify(); }
// The count comes from the reminder wiring, not from the reminder preferences that answer the
// getters around it.
int AppState::itemCount() const { return reminderWiring_->itemCount(); }

// These setters are plain functions, not coroutines: the part's own task goes straight to the
// caller, so its result or exception reaches whoever awaits it, with no step added before or
// after.
QCoro::Task<bool> AppState::setRemindersEnabled(bool on) { return reminderPreferences_->setRemindersEnabled(on); }
QCoro::Task<> AppState::setDefaultCleaningDays(int days) { return reminderPreferences_->setDefaultCleaningDays(days); }
QCoro::Task<bool> AppState::setBackupNotify(bool on) { return reminderPreferences_->setBackupNotify(on); }
QCoro::Task<> AppState::setBackupReminderDays(int days) { return reminderPreferences_->setBackupReminderDays(days); }
QCoro::Task<> AppState::markBackupSaved() { return reminderPreferences_->markBackupSaved(); }

// --- Backups ---------------------------------------------------------------------------------

QCoro::Task<QString> AppState::createBackup(QString password, ProgressRelay progress, CancelToken cancel)
{
    // The arguments arrive by value and are moved on, so none of them may be read here after this
    // call.
    return backups_->createBackup(std::move(password), std::move(progress), std::move(cancel));
}
QCoro::Task<> AppState::writeSafetyCopy(CancelToken cancel) { return backups_->writeSafetyCopy(std::move(cancel)); }
QCoro::Task<> AppState::recoverSafetyCopy() { return backups_->recoverSafetyCopy(); }
// The backups part clears the image cache too; the call returns no task, so there is nothing to
// await.
void AppState::clearImageCache() { backups_->clearImageCache(); }

// --- Device preferences ----------------------------------------------------------------------

ThemeMode AppState::themeMode() const { return preferences_->themeMode(); }
bool AppState::crLicense() const { return preferences_->crLicense(); }
// This and the set below come back by reference, so a caller that iterates over the set must not
// let a dismissal happen meanwhile unless it works on a copy.
const std::optional<QString>& AppState::homeState() const { return preferences_->homeState(); }
const QSet<QString>& AppState::dismissedNotices() const { return preferences_->dismissedNotices(); }

QCoro::Task<> AppState::loadDismissedNotices() { return preferences_->loadDismissedNotices(); }
QCoro::Task<> AppState::dismissNotice(QString id) { return preferences_->dismissNotice(std::move(id)); }
QCoro::Task<> AppState::resetDismissedNotices() { return preferences_->resetDismissedNotices(); }
QCoro::Task<std::optional<QMap<QString, QString>>> AppState::loadSavedSeller()
{
    return preferences_->loadSavedSeller();
}
QCoro::Task<> AppState::saveSeller(QMap<QString, QString> seller)
{
    return preferences_->saveSeller(std::move(seller));
}
QCoro::Task<> AppState::forgetSeller() { return preferences_->forgetSeller(); }
QCoro::Task<> AppState::setHomeState(std::optional<QString> code)
{
    // The optional is passed on unopened, so the meaning of none is settled by the part, not here.
    return preferences_->setHomeState(std::move(code));
}
QCoro::Task<> AppState::setCrLicense(bool on) { return preferences_->setCrLicense(on); }
QCoro::Task<> AppState::setThemeMode(ThemeMode mode) { return preferences_->setThemeMode(mode); }

// --- Automatic lock --------------------------------------------------------------------------

bool AppState::lockOnMinimize() const { return autoLock_->lockOnMinimize(); }
bool AppState::lockOnSessionLock() const { return autoLock_->lockOnSessionLock(); }
int AppState::idleLockMinutes() const { return autoLock_->idleMinutes(); }
int AppState::autoLockHolds() const { return autoLock_->holds(); }
bool AppState::lockHeldUntilResume() const { return autoLock_->heldUntilResume(); }
bool AppState::idleLockActive() const { return autoLock_->idleActive(); }
void AppState::setIdleLockActive(bool on) { autoLock_->setIdleActive(on); }
bool AppState::idleTimerRunning() const { return autoLock_->idleTimerRunning(); }

// The events are passed on unconditionally. No setting such as lockOnMinimize() is looked at here,
// so a condition on locking belongs in the part.
void AppState::onLeftApp() { autoLock_->onLeftApp(); }
void AppState::onResumed() { autoLock_->onResumed(); }
void AppState::onMinimized() { autoLock_->onMinimized(); }
void AppState::onSessionLocked() { autoLock_->onSessionLocked(); }
void AppState::holdLockUntilResume() { autoLock_->holdUntilResume(); }
void AppState::noteActivity() { autoLock_->noteActivity(); }

// The hold lasts as long as the returned pointer or a copy of it, so a caller that drops the
// result at once holds nothing. The pointer to void spares callers the AutoLock type, and
// make_shared has stored the matching deleter, so the Hold is still destroyed as what it is.
std::shared_ptr<void> AppState::holdAutoLock() { return std::make_shared<AutoLock::Hold>(*autoLock_); }
