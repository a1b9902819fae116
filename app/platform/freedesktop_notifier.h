#pragma once

#include "app/platform/scheduled_notifier.h"
#include "app/util/clock.h"
#include "app/util/scheduler.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QHash>

#include <chrono>
#include <memory>

namespace platform {

// Scheduled notifications over the desktop's notification service (org.freedesktop.Notifications
// on the session bus). The desktop has no scheduler of its own, so the requests wait in the
// program (ScheduledNotifier). A click on a shown notification (its default action) hands back
// the request's payload, with the activation token the desktop sends for the click where it
// sends one.
class FreedesktopNotifier : public ScheduledNotifier {
    Q_OBJECT
public:
    static inline const QString service = QStringLiteral("org.freedesktop.Notifications");
    static inline const QString path = QStringLiteral("/org/freedesktop/Notifications");
    static inline const QString interface = QStringLiteral("org.freedesktop.Notifications");
    // The action the desktop invokes when the notification itself is clicked.
    static inline const QString defaultAction = QStringLiteral("default");

    // The call that shows a notification of the program's: the title and the body, opened by a
    // click, under the program's name, with the program's own id of it among the hints, for the
    // desktop's own time; replacing the desktop's notification of the id given, unless 0.
    static QDBusMessage notifyCall(const QString& appName, uint replaces, int id, const QString& title,
                                   const QString& body);

    explicit FreedesktopNotifier(QDBusConnection bus = QDBusConnection::sessionBus(), Clock clock = systemClock(),
                                 std::shared_ptr<Scheduler> scheduler = timerScheduler(), QObject* parent = nullptr);

    // Asks the service for its capabilities; fails when there is no bus or no service.
    QCoro::Task<> initialize(NotifierSettings settings) override;

protected:
    void show(const NotificationRequest& request) override;
    void dismiss(int id) override;

private slots:
    void onActionInvoked(uint serverId, const QString& actionKey);
    void onActivationToken(uint serverId, const QString& token);
    void onNotificationClosed(uint serverId, uint reason);

private:
    struct Shown {
        int id;
        QString payload;
    };

    void close(uint serverId);

    QDBusConnection bus_;
    NotifierSettings settings_;
    bool listening_ = false;
    // The desktop's ids of the notifications on show.
    QHash<uint, Shown> shown_;
    // The activation token the desktop gave for a notification's action, which it sends just
    // before the action itself.
    QHash<uint, QString> activationTokens_;
};

} // namespace platform
