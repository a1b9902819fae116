#pragma once

#include "app/data/app_database.h"
#include "app/security/key_value_store.h"
#include "app/util/clock.h"

#include <QCoroTask>
#include <QDateTime>

#include <functional>
#include <memory>
#include <optional>

class ReminderWiring;

namespace services {
struct BackupStatus;
class CleaningService;
} // namespace services

// The reminder settings, kept in the secure key store: the cleaning reminders' switch and default
// interval, the backup reminder's switch and interval, and when a backup was last saved, which
// the backup reminder counts from. It hands its ReminderWiring what they decide: the cleaning
// reminders are followed again and the backup reminder planned again after every change. Every
// change that screens show ends in the changed callback.
class ReminderPreferences {
public:
    // cleaning gives the cleaning service of the open database (throws StateError while none is
    // open); wiring outlives this object.
    ReminderPreferences(std::shared_ptr<security::KeyValueStore> store, Clock clock, ReminderWiring& wiring,
                        std::function<services::CleaningService&()> cleaning, std::function<void()> changed);

    // Reads the five stored settings, asked for at once.
    QCoro::Task<> load();

    bool cleaningRemindersEnabled() const { return cleaningRemindersEnabled_; }
    int defaultCleaningDays() const { return defaultCleaningDays_; }
    const std::optional<QDateTime>& lastBackup() const { return lastBackup_; }
    int backupReminderDays() const { return backupReminderDays_; }
    bool backupNotify() const { return backupNotify_; }

    // Starts the notification service without waiting, follows the cleaning status and counts the
    // items of the database, planning the backup reminder again whenever the count changes.
    void start(data::AppDatabase& database);

    // Switching on first asks for notifications and answers false, changing nothing, when they
    // cannot be used on this computer.
    QCoro::Task<bool> setRemindersEnabled(bool on);
    // Clamped to 1 to 3650 days.
    QCoro::Task<> setDefaultCleaningDays(int days);
    QCoro::Task<bool> setBackupNotify(bool on);
    // Clamped to 0 (off) to 3650 days.
    QCoro::Task<> setBackupReminderDays(int days);
    // Records now as the time of the last saved backup.
    QCoro::Task<> markBackupSaved();
    services::BackupStatus backupState() const;

private:
    QCoro::Task<> write(const char* key, QString value);
    // Stores a reminder switch; turning one on first needs the notification permission (false
    // when refused, and nothing is stored).
    QCoro::Task<bool> storeReminderSwitch(bool on, bool& field, const char* key);
    // Stores a count of days, kept between fewest and ten years.
    QCoro::Task<> storeDays(int days, int fewest, int& field, const char* key);
    // (Re)subscribes the cleaning reminders to the cleaning status: one second after the last
    // change they are planned again (or cancelled while switched off).
    void followCleaning();
    // Schedules or cancels the backup reminder from the current settings.
    QCoro::Task<> planBackupNotification();

    std::shared_ptr<security::KeyValueStore> store_;
    Clock clock_;
    ReminderWiring& wiring_;
    std::function<services::CleaningService&()> cleaning_;
    std::function<void()> changed_;
    bool cleaningRemindersEnabled_ = false;
    int defaultCleaningDays_ = 30;
    std::optional<QDateTime> lastBackup_;
    int backupReminderDays_ = 30;
    bool backupNotify_ = false;
};
