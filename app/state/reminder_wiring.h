#pragma once

#include "app/data/app_database.h"
#include "app/data/live_query.h"
#include "app/platform/local_notifier.h"
#include "app/services/cleaning_watch.h"
#include "app/services/reminder_plan.h"
#include "app/util/clock.h"
#include "app/util/scheduler.h"

#include <QCoroTask>
#include <QDateTime>
#include <QHash>
#include <QObject>
#include <QPointer>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace services {
class CleaningService;
class CleaningWatch;
class ReminderNotifications;
} // namespace services

// What ties the reminders to the collection: the notification service (made at first use), the
// cleaning reminders planned again one second after the last change of the cleaning status, and
// the live count of active items that the backup reminder depends on. The settings themselves
// stay with their owner, who hands in what each step needs.
class ReminderWiring : public QObject {
    Q_OBJECT
public:
    // notifier: the notification service; this system's own when none is given. openTab: what
    // opening a cleaning reminder does.
    ReminderWiring(Clock clock, std::shared_ptr<Scheduler> scheduler, std::shared_ptr<platform::LocalNotifier> notifier,
                   std::function<void()> openTab, QObject* parent = nullptr);
    ~ReminderWiring() override;

    services::ReminderNotifications& notifications();
    // Starts the notification service without waiting.
    void startNotifications();

    // (Re)follows the cleaning status: one second after its last change the cleaning reminders
    // are planned again when enabled() says so, cancelled otherwise.
    void followCleaning(services::CleaningService& cleaning, int defaultDays, std::function<bool()> enabled);
    // (Re)counts the active items of every kind of the database; onChange gets each new total.
    void countItems(data::AppDatabase& database, std::function<void(int)> onChange);
    int itemCount() const { return itemCount_; }
    // Drops what follows the database, before it closes.
    void stopFollowing();

    // Schedules the backup reminder at the time with the body, or cancels it when there is none.
    QCoro::Task<> planBackup(std::optional<QDateTime> time, QString body);

    // The user opened one of the program's notifications while it runs, and another start of the
    // program handed that on: as for a click the notification service reports itself.
    void notificationOpened(const QString& payload, const QString& activationToken);

signals:
    // The user opened one of the program's notifications: its window comes to the front, as a
    // second start of the program brings it, with the desktop's activation token for that click.
    void comeForwardAsked(const QString& activationToken);

private:
    // Runs one operation of the notification service without being awaited; the task holds the
    // service, so it may outlive this object.
    void detached(std::function<QCoro::Task<>(services::ReminderNotifications&)> operation);
    // Works out the cleaning reminders of the entries at now and schedules them, unless a later
    // plan has been asked for meanwhile.
    static QCoro::Task<> planCleaning(QPointer<ReminderWiring> self, int plan, services::CleaningEntries entries,
                                      QDateTime now);

    Clock clock_;
    std::shared_ptr<Scheduler> scheduler_;
    std::shared_ptr<platform::LocalNotifier> notifier_;
    std::function<void()> openTab_;
    std::shared_ptr<services::ReminderNotifications> notifications_;
    // The cleaning watch followed, shared with its other listeners, and what listens to it here.
    std::shared_ptr<services::CleaningWatch> cleaningSubscription_;
    QMetaObject::Connection cleaningListener_;
    std::unique_ptr<ScheduledCall> cleaningDebounce_;
    // The number of the latest cleaning plan asked for.
    int cleaningPlans_ = 0;
    std::vector<std::unique_ptr<data::LiveQuery<int>>> countSubscriptions_;
    QHash<QString, int> countsByKind_;
    int itemCount_ = 0;
};
