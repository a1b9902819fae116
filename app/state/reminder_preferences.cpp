/*
 * Holds the reminder settings in memory over the key store and turns each change into new
 * planning. The switch and day setters go through storeReminderSwitch or storeDays, which set the
 * member, write its text and call changed_; afterwards the cleaning status is followed again or
 * the backup reminder planned again. load() belongs before start(), because start() hands on the
 * cleaning interval held at that moment. The backup reminder also depends on the item count, so a
 * new count plans it again too.
 */
#include "app/state/reminder_preferences.h"

#include "app/preference_keys.h"
#include "app/preference_values.h"
#include "app/security/read_all.h"
#include "app/services/backup_reminder.h"
#include "app/services/reminders.h"
#include "app/state/reminder_wiring.h"

#include <QStringList>

#include <algorithm>

namespace {

// The upper limit for both intervals: ten years of 365 days.
constexpr int kMostDays = 3650;

} // namespace

ReminderPreferences::ReminderPreferences(std::shared_ptr<security::KeyValueStore> store, Clock clock,
                                         ReminderWiring& wiring, std::function<services::CleaningService&()> cleaning,
                                         std::function<void()> changed)
    : store_(std::move(store)), clock_(std::move(clock)), wiring_(wiring), cleaning_(std::move(cleaning)),
      changed_(std::move(changed))
{
}

QCoro::Task<> ReminderPreferences::load()
{
    namespace key = preferenceKeys;
    QStringList keys;
    for (const char* name : {key::cleanReminders, key::cleanDays, key::lastBackup, key::backupDays, key::backupNotify})
        keys << QString::fromLatin1(name);
    QCoro::Task<QHash<QString, std::optional<QString>>> reading = security::readAll(store_, keys);
    const QHash<QString, std::optional<QString>> texts = co_await std::move(reading);
    const auto text = [&texts](const char* name) { return texts.value(QString::fromLatin1(name)); };
    cleaningRemindersEnabled_ = preferenceValues::isFlagOn(text(key::cleanReminders));
    // Without a usable number the interval is 30 days, the same as the member's initial value.
    defaultCleaningDays_ = preferenceValues::wholeNumber(text(key::cleanDays)).value_or(30);
    // A missing time becomes an empty string, which parses to an invalid date and so to no last
    // backup, as does text that is not an ISO date.
    const QDateTime backupAt = QDateTime::fromString(text(key::lastBackup).value_or(QString()), Qt::ISODateWithMs);
    lastBackup_ = backupAt.isValid() ? std::optional(backupAt.toLocalTime()) : std::nullopt;
    backupReminderDays_ = preferenceValues::wholeNumber(text(key::backupDays)).value_or(30);
    backupNotify_ = preferenceValues::isFlagOn(text(key::backupNotify));
}

void ReminderPreferences::start(data::AppDatabase& database)
{
    wiring_.startNotifications();
    followCleaning();
    wiring_.countItems(database, [this](int) {
        changed_();
        // Not awaited: a QCoro coroutine runs on after its Task object is gone, so the planning
        // finishes after this callback has returned.
        QCoro::Task<> planning = planBackupNotification();
    });
}

void ReminderPreferences::followCleaning()
{
    // The interval is passed as a number, so a new one takes effect only through another call. The
    // switch is passed as a function and asked when the reminders are planned.
    wiring_.followCleaning(cleaning_(), defaultCleaningDays_, [this] { return cleaningRemindersEnabled_; });
}

QCoro::Task<> ReminderPreferences::planBackupNotification()
{
    // No time tells planBackup to cancel: either the switch is off or there is nothing to
    // announce.
    const std::optional<QDateTime> time =
        backupNotify_ ? services::nextBackupNotification(backupReminderDays_, wiring_.itemCount(), lastBackup_, clock_())
                      : std::nullopt;
    const QString body = lastBackup_ ? services::ReminderNotifications::backupOverdueBody
                                     : services::ReminderNotifications::neverBackedUpBody;
    QCoro::Task<> planning = wiring_.planBackup(time, body);
    co_await planning;
}

QCoro::Task<> ReminderPreferences::write(const char* key, QString value)
{
    co_await store_->write(QString::fromLatin1(key), std::move(value));
}

// Outlives the task: field is a member of this object, which AppState holds for the whole process.
QCoro::Task<bool> ReminderPreferences::storeReminderSwitch(bool on, bool& field, const char* key)
{
    // Asked before field is touched, so a refusal has nothing to undo. Switching off skips the
    // question.
    if (on) {
        QCoro::Task<bool> asking = wiring_.notifications().requestPermission();
        const bool permitted = co_await asking;
        if (!permitted)
            co_return false;
    }
    field = on;
    const QString value = preferenceValues::flagText(on);
    QCoro::Task<> writing = write(key, value);
    co_await writing;
    changed_();
    co_return true;
}

// Outlives the task: field is a member of this object, which AppState holds for the whole process.
QCoro::Task<> ReminderPreferences::storeDays(int days, int fewest, int& field, const char* key)
{
    // With fewest 1, a 0 becomes 1 and 5000 becomes 3650; with fewest 0, a 0 stays and -4 becomes
    // 0. The clamped number is what gets stored.
    field = std::clamp(days, fewest, kMostDays);
    const QString value = QString::number(field);
    QCoro::Task<> writing = write(key, value);
    co_await writing;
    changed_();
}

QCoro::Task<bool> ReminderPreferences::setRemindersEnabled(bool on)
{
    QCoro::Task<bool> storing = storeReminderSwitch(on, cleaningRemindersEnabled_, preferenceKeys::cleanReminders);
    const bool stored = co_await storing;
    // After a refusal nothing has changed, and the present subscription stays as it is.
    if (stored)
        followCleaning();
    co_return stored;
}

QCoro::Task<> ReminderPreferences::setDefaultCleaningDays(int days)
{
    QCoro::Task<> storing = storeDays(days, 1, defaultCleaningDays_, preferenceKeys::cleanDays);
    co_await storing;
    // The watch is chosen by its interval, so the new number needs a new subscription.
    followCleaning();
}

QCoro::Task<bool> ReminderPreferences::setBackupNotify(bool on)
{
    QCoro::Task<bool> storing = storeReminderSwitch(on, backupNotify_, preferenceKeys::backupNotify);
    const bool stored = co_await storing;
    if (stored) {
        QCoro::Task<> planning = planBackupNotification();
        co_await planning;
    }
    co_return stored;
}

QCoro::Task<> ReminderPreferences::setBackupReminderDays(int days)
{
    // The lowest value is 0 here, unlike the cleaning interval, because 0 turns the backup
    // reminder off.
    QCoro::Task<> storing = storeDays(days, 0, backupReminderDays_, preferenceKeys::backupDays);
    co_await storing;
    QCoro::Task<> planning = planBackupNotification();
    co_await planning;
}

QCoro::Task<> ReminderPreferences::markBackupSaved()
{
    // Set before the write is awaited, so backupState() counts from the new time at once.
    lastBackup_ = clock_().toLocalTime();
    // Qt writes a local time without an offset, and load() reads such a text back as local time;
    // the two must keep the same format.
    QCoro::Task<> writing = write(preferenceKeys::lastBackup, lastBackup_->toString(Qt::ISODateWithMs));
    co_await writing;
    changed_();
    QCoro::Task<> planning = planBackupNotification();
    co_await planning;
}

services::BackupStatus ReminderPreferences::backupState() const
{
    // Worked out anew at each call, since the passing of time alone can change the answer.
    return services::backupStatus(backupReminderDays_, wiring_.itemCount(), lastBackup_, clock_());
}
