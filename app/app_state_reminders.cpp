// AppState: the reminder preferences, and what its ReminderWiring is handed from them.
#include "app/app_state.h"

#include "app/preference_keys.h"
#include "app/preference_values.h"
#include "app/services/backup_reminder.h"
#include "app/services/cleaning_service.h"
#include "app/services/reminders.h"
#include "app/services/round_log_service.h"
#include "app/util/errors.h"

#include <algorithm>

namespace {

constexpr int kMostDays = 3650;

} // namespace

services::ReminderNotifications& AppState::reminders()
{
    return reminderWiring_.notifications();
}

services::CleaningService& AppState::cleaning()
{
    if (!cleaning_) {
        if (!db())
            throw StateError("The database is not open.");
        cleaning_ = std::make_unique<services::CleaningService>(*db(), clock_);
    }
    return *cleaning_;
}

services::RoundLogService AppState::roundLogs() const
{
    if (!db())
        throw StateError("The database is not open.");
    return services::RoundLogService(*db(), clock_);
}

void AppState::startReminders()
{
    reminderWiring_.startNotifications();
    watchReminders();
    watchItemCount();
}

void AppState::watchReminders()
{
    reminderWiring_.followCleaning(cleaning(), defaultCleaningDays_, [this] { return cleaningRemindersEnabled_; });
}

void AppState::watchItemCount()
{
    reminderWiring_.countItems(*db(), [this](int) {
        notifyListeners();
        QCoro::Task<> planning = planBackupNotification();
    });
}

QCoro::Task<> AppState::planBackupNotification()
{
    const std::optional<QDateTime> time =
        backupNotify_ ? services::nextBackupNotification(backupReminderDays_, itemCount(), lastBackup_, clock_())
                      : std::nullopt;
    const QString body = lastBackup_ ? services::ReminderNotifications::backupOverdueBody
                                     : services::ReminderNotifications::neverBackedUpBody;
    QCoro::Task<> planning = reminderWiring_.planBackup(time, body);
    co_await planning;
}

QCoro::Task<bool> AppState::storeReminderSwitch(bool on, bool& field, const char* key)
{
    if (on) {
        QCoro::Task<bool> asking = reminders().requestPermission();
        const bool permitted = co_await asking;
        if (!permitted)
            co_return false;
    }
    field = on;
    const QString value = preferenceValues::flagText(on);
    QCoro::Task<> writing = write(key, value);
    co_await writing;
    notifyListeners();
    co_return true;
}

QCoro::Task<> AppState::storeDays(int days, int fewest, int& field, const char* key)
{
    field = std::clamp(days, fewest, kMostDays);
    const QString value = QString::number(field);
    QCoro::Task<> writing = write(key, value);
    co_await writing;
    notifyListeners();
}

QCoro::Task<bool> AppState::setRemindersEnabled(bool on)
{
    QCoro::Task<bool> storing = storeReminderSwitch(on, cleaningRemindersEnabled_, preferenceKeys::cleanReminders);
    const bool stored = co_await storing;
    if (stored)
        watchReminders();
    co_return stored;
}

QCoro::Task<> AppState::setDefaultCleaningDays(int days)
{
    QCoro::Task<> storing = storeDays(days, 1, defaultCleaningDays_, preferenceKeys::cleanDays);
    co_await storing;
    watchReminders();
}

QCoro::Task<bool> AppState::setBackupNotify(bool on)
{
    QCoro::Task<bool> storing = storeReminderSwitch(on, backupNotify_, preferenceKeys::backupNotify);
    const bool stored = co_await storing;
    if (stored) {
        QCoro::Task<> planning = planBackupNotification();
        co_await planning;
    }
    co_return stored;
}

QCoro::Task<> AppState::setBackupReminderDays(int days)
{
    QCoro::Task<> storing = storeDays(days, 0, backupReminderDays_, preferenceKeys::backupDays);
    co_await storing;
    QCoro::Task<> planning = planBackupNotification();
    co_await planning;
}
