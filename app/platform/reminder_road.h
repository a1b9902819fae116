#pragma once

#include "app/platform/reminder_launch.h"
#include "app/platform/reminder_timers.h"

#include <QDBusConnection>
#include <QDBusPendingCall>
#include <QEventLoop>
#include <QObject>
#include <QString>
#include <QTimer>

#include <chrono>
#include <memory>
#include <optional>

class QDBusServiceWatcher;

namespace platform {

// What the program does when the service manager runs it for a due reminder: it shows the
// reminder on the desktop's notification service and waits for the user, without the window, the
// collection or the key store. When the user opens it (its default action), it starts the
// program with openedReminderArguments and the activation token the desktop gave for that click
// (XDG_ACTIVATION_TOKEN and DESKTOP_STARTUP_ID), which opens the collection or hands the payload
// to the running copy. When that is done, or the notification is closed, or the manager stops it
// (stop: the program took the reminder back), or a day has passed, it removes the reminder's units
// and ends. A notification service that is not there yet, or that the bus cannot start yet (a missed
// reminder comes as the user logs in, maybe before the desktop and its display), is waited for a
// while and asked again. A reminder never shown keeps its units, which the program replaces when
// it plans its reminders again.
class DueReminderRoad : public QObject {
    Q_OBJECT
public:
    static constexpr std::chrono::minutes serverPatience{10};
    // How soon a notification service that could not be started is asked again.
    static constexpr std::chrono::seconds askAgainAfter{3};
    static constexpr std::chrono::hours longestShow{24};

    DueReminderRoad(DueReminder reminder, QDBusConnection bus, ReminderTimers timers, QString program);
    ~DueReminderRoad() override;

    // Shows the reminder and runs the event loop until the road has ended. The exit code: 0 when
    // the reminder was shown, 1 when it could not be.
    int run();
    // What the manager asks when it stops the reminder's service (SIGTERM): the notification on
    // show is taken away, then the road ends. From the event loop that run runs.
    void stop();

private slots:
    void onActionInvoked(uint serverId, const QString& actionKey);
    void onActivationToken(uint serverId, const QString& token);
    void onNotificationClosed(uint serverId, uint reason);

private:
    void show();
    void waitForServer();
    // Whether the reminder has been on show.
    bool shown() const { return serverId_ != 0; }
    // The program's process number, once started.
    std::optional<qint64> startProgram();
    void closeNotification();
    // Ends the road with the exit code, once the program it started (if any) is on its own.
    void end(int code, std::optional<qint64> started = std::nullopt);
    void finishRoad();

    DueReminder reminder_;
    QDBusConnection bus_;
    ReminderTimers timers_;
    QString program_;
    QEventLoop loop_;
    QTimer patience_;
    QTimer showing_;
    QTimer askAgain_;
    QDBusServiceWatcher* serverWatch_ = nullptr;
    // A call to show the reminder waits for its answer.
    bool asking_ = false;
    // The desktop's id of the notification on show; 0 before it is shown.
    uint serverId_ = 0;
    QString activationToken_;
    bool ending_ = false;
    // How the road ends: its exit code and the program it started.
    int code_ = 0;
    std::optional<qint64> started_;
    // The request to take the notification away, once made.
    std::optional<QDBusPendingCall> closing_;
};

// The road of the due reminder, as the service manager has the program show it at its time: over
// the session bus, with the reminders' folder of the program's data folder, starting this same
// program when the reminder is opened. Needs the application object.
std::unique_ptr<DueReminderRoad> dueReminderRoad(const DueReminder& reminder);

} // namespace platform
