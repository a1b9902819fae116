#pragma once

#include "app/platform/local_notifier.h"
#include "app/util/clock.h"
#include "app/util/scheduler.h"

#include <QDBusConnection>
#include <QHash>

#include <chrono>
#include <memory>

namespace platform {

// Scheduled notifications over the desktop's notification service (org.freedesktop.Notifications
// on the session bus). The desktop has no scheduler of its own, so the requests wait in the
// program: it looks at the wall clock at least once a minute while any request waits (a timer
// never spans a suspended machine) and shows each request once its instant has come. A click on
// a shown notification (its default action) hands back the request's payload.
class FreedesktopNotifier : public LocalNotifier {
    Q_OBJECT
public:
    static inline const QString service = QStringLiteral("org.freedesktop.Notifications");
    static inline const QString path = QStringLiteral("/org/freedesktop/Notifications");
    static inline const QString interface = QStringLiteral("org.freedesktop.Notifications");
    // The longest wait between two looks at the wall clock.
    static constexpr std::chrono::milliseconds checkInterval{60'000};

    explicit FreedesktopNotifier(QDBusConnection bus = QDBusConnection::sessionBus(), Clock clock = systemClock(),
                                 std::shared_ptr<Scheduler> scheduler = timerScheduler(), QObject* parent = nullptr);
    ~FreedesktopNotifier() override;

    // Asks the service for its capabilities; fails when there is no bus or no service.
    QCoro::Task<> initialize(NotifierSettings settings) override;
    // The desktop never launches the program from a notification: always none.
    QCoro::Task<std::optional<QString>> launchPayload() override;
    // Throws ArgumentError for an instant that is invalid or not in the future.
    QCoro::Task<> schedule(NotificationRequest request) override;
    QCoro::Task<> cancel(int id) override;
    QCoro::Task<std::vector<NotificationRequest>> pendingRequests() override;

private slots:
    void onActionInvoked(uint serverId, const QString& actionKey);
    void onNotificationClosed(uint serverId, uint reason);

private:
    struct Shown {
        int id;
        QString payload;
    };

    void add(NotificationRequest request);
    void remove(int id);
    void dropPending(int id);
    void arm();
    void check();
    void show(const NotificationRequest& request);
    void close(uint serverId);

    QDBusConnection bus_;
    Clock clock_;
    std::shared_ptr<Scheduler> scheduler_;
    NotifierSettings settings_;
    bool listening_ = false;
    // Waiting requests, earliest first.
    std::vector<NotificationRequest> pending_;
    std::unique_ptr<ScheduledCall> nextCheck_;
    // The desktop's ids of the notifications on show.
    QHash<uint, Shown> shown_;
};

} // namespace platform
