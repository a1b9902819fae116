#pragma once

#include "app/platform/local_notifier.h"
#include "app/services/reminder_plan.h"

#include <QCoroTask>
#include <QDateTime>
#include <QObject>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace services {

// The cleaning and backup reminders, shown through the host's notification service. The cleaning
// reminders have ids from 1000 upward in plan order (renumbered at every reschedule) and the
// payload "cleaning"; the one backup reminder has id 900 and the payload "backup". None of the
// operations fails towards its caller: a service that cannot be initialised leaves ready() false
// (and the next operation tries again), and a failed schedule or cancel is skipped.
class ReminderNotifications : public QObject {
    Q_OBJECT
public:
    static constexpr int backupReminderId = 900;
    static constexpr int firstCleaningReminderId = 1000;
    static inline const QString cleaningPayload = QStringLiteral("cleaning");
    static inline const QString backupPayload = QStringLiteral("backup");
    static inline const QString cleaningTitle = QStringLiteral("Quelbrook: cleaning reminder");
    static inline const QString backupTitle = QStringLiteral("Quelbrook: time to back up");
    // The backup reminder's body when no backup was ever saved, and when one was.
    static inline const QString neverBackedUpBody = QStringLiteral("You have not saved a backup of your collection yet.");
    static inline const QString backupOverdueBody =
        QStringLiteral("It has been a while since your last backup. Open the app to save one.");
    // The application user model id, given to the notification service and set by the Windows
    // program for its process as it starts.
    static inline const QString appUserModelId = QStringLiteral("com.oxvale.app");
    static const platform::NotificationChannel cleaningChannel;
    static const platform::NotificationChannel backupChannel;
    static const platform::NotifierSettings notifierSettings;

    // "1 item is due for cleaning." or the count and " items are due for cleaning.".
    static QString cleaningBody(int dueCount);

    ReminderNotifications(std::function<void()> onCleaningTap, std::shared_ptr<platform::LocalNotifier> notifier,
                          QObject* parent = nullptr);

    // The notification service has been initialised.
    bool ready() const { return ready_; }
    // The sentence with which the host last refused to start the notification service, when it
    // gave one the user can act on (NotifierRefusal); none once the service has started.
    const std::optional<QString>& refusal() const { return refusal_; }

    // Initialises the service once; when the application was launched from a cleaning reminder,
    // runs the cleaning tap.
    QCoro::Task<> init();
    // Whether notifications can be used on this computer (runs init).
    QCoro::Task<bool> requestPermission();
    // Replaces every pending cleaning reminder by one per plan, in plan order.
    QCoro::Task<> schedule(std::vector<ReminderPlan> plans);
    // Cancels every pending cleaning reminder (ids 1000 and above).
    QCoro::Task<> cancelAll();
    // Replaces the backup reminder by one at the local time with the body.
    QCoro::Task<> scheduleBackupReminder(QDateTime time, QString body);
    QCoro::Task<> cancelBackupReminder();

    // The user opened one of the notifications while the application runs: a cleaning reminder
    // runs the cleaning tap.
    void opened(const QString& payload);

private:
    std::function<void()> onCleaningTap_;
    std::shared_ptr<platform::LocalNotifier> notifier_;
    bool ready_ = false;
    std::optional<QString> refusal_;
};

} // namespace services
