// AppState: the cleaning and backup reminders, the item counts that drive the backup reminder,
// and the reminder preferences.
#include "app/app_state.h"

#include "app/models/item_kind.h"
#include "app/platform/notifier_factory.h"
#include "app/preference_keys.h"
#include "app/preference_values.h"
#include "app/services/backup_reminder.h"
#include "app/services/cleaning_service.h"
#include "app/services/reminder_plan.h"
#include "app/services/reminders.h"
#include "app/services/round_log_service.h"
#include "app/util/errors.h"

#include <QPointer>

#include <algorithm>

using namespace std::chrono_literals;

namespace {

// The wait after the last change of the cleaning status before the reminders are planned again.
constexpr auto kReminderDebounce = 1s;
constexpr int kMostDays = 3650;

// Runs one operation of the notification service without being awaited. The task holds the
// service, so it may outlive the AppState that started it.
QCoro::Task<> detached(std::shared_ptr<services::ReminderNotifications> reminders,
                       std::function<QCoro::Task<>(services::ReminderNotifications&)> operation)
{
    QCoro::Task<> running = operation(*reminders);
    co_await running;
}

} // namespace

services::ReminderNotifications& AppState::reminders()
{
    if (!reminders_) {
        std::shared_ptr<platform::LocalNotifier> notifier = notifier_;
        if (!notifier)
            notifier = platform::makeNotifier(clock_, scheduler_);
        QPointer<AppState> state(this);
        reminders_ = std::make_shared<services::ReminderNotifications>(
            [state] {
                if (state)
                    state->requestTab();
            },
            std::move(notifier));
    }
    return *reminders_;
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
    reminders();
    QCoro::Task<> initializing =
        detached(reminders_, [](services::ReminderNotifications& service) { return service.init(); });
    watchReminders();
    watchItemCount();
}

void AppState::watchReminders()
{
    reminderSubscription_.reset();
    reminderSubscription_ = cleaning().watchAll(defaultCleaningDays_);
    services::CleaningWatch* watch = reminderSubscription_.get();
    connect(watch, &services::CleaningWatch::updated, this, [this, watch] {
        // A subscription replaced since then no longer counts; its timer already running does.
        std::vector<services::CleaningEntry> entries = *watch->value();
        reminderDebounce_ = scheduler_->schedule(kReminderDebounce, [this, entries = std::move(entries)] {
            if (cleaningRemindersEnabled_) {
                std::vector<services::ReminderPlan> plans = services::planReminders(entries, clock_());
                QCoro::Task<> scheduling = detached(reminders_, [plans = std::move(plans)](services::ReminderNotifications& service) {
                    return service.schedule(plans);
                });
            } else {
                QCoro::Task<> cancelling =
                    detached(reminders_, [](services::ReminderNotifications& service) { return service.cancelAll(); });
            }
        });
    });
}

void AppState::watchItemCount()
{
    itemCountSubscriptions_.clear();
    countsByKind_.clear();
    for (const models::TableItemKind* kind : models::allKinds()) {
        itemCountSubscriptions_.push_back(kind->repo(*db(), clock_).watchActiveCount());
        data::LiveQuery<int>* query = itemCountSubscriptions_.back().get();
        connect(query, &data::LiveQueryBase::updated, this, [this, query, id = kind->id()] {
            countsByKind_.insert(id, *query->value());
            int sum = 0;
            for (const int count : std::as_const(countsByKind_))
                sum += count;
            if (sum == itemCount_)
                return;
            itemCount_ = sum;
            notifyListeners();
            QCoro::Task<> planning = planBackupNotification();
        });
    }
}

QCoro::Task<> AppState::planBackupNotification()
{
    reminders();
    const std::shared_ptr<services::ReminderNotifications> service = reminders_;
    const std::optional<QDateTime> time =
        backupNotify_ ? services::nextBackupNotification(backupReminderDays_, itemCount_, lastBackup_, clock_())
                      : std::nullopt;
    if (time) {
        const QString body = lastBackup_ ? services::ReminderNotifications::backupOverdueBody
                                         : services::ReminderNotifications::neverBackedUpBody;
        QCoro::Task<> scheduling = service->scheduleBackupReminder(*time, body);
        co_await scheduling;
    } else {
        QCoro::Task<> cancelling = service->cancelBackupReminder();
        co_await cancelling;
    }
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
