#pragma once

#include "app/platform/scheduled_notifier.h"
#include "app/util/clock.h"
#include "app/util/scheduler.h"

#include <QIcon>
#include <QSystemTrayIcon>

#include <memory>
#include <optional>

namespace platform {

// Scheduled notifications through the notification area of the Windows taskbar, which shows a
// message of a tray icon as a notification. The requests wait in the program (ScheduledNotifier);
// each is shown, once its instant has come, as a message of the program's tray icon: the title,
// then the body. The icon is visible only from a message on until that message is clicked or its
// request cancelled. It carries one message at a time: a newer one replaces the one before, and a
// click hands back the payload of the latest.
class TrayNotifier : public ScheduledNotifier {
public:
    TrayNotifier(QIcon icon, Clock clock = systemClock(), std::shared_ptr<Scheduler> scheduler = timerScheduler(),
                 QObject* parent = nullptr);

    // Fails when the taskbar has no notification area that shows messages. The application name
    // becomes the icon's tooltip. The application user model id is the process's own, set as the
    // program starts (before it shows a window, as Windows asks); the activator is not used.
    QCoro::Task<> initialize(NotifierSettings settings) override;

protected:
    void show(const NotificationRequest& request) override;
    // Hides the icon, and its message with it, when the message is the id's.
    void dismiss(int id) override;

private:
    struct Shown {
        int id;
        QString payload;
    };

    void onMessageClicked();

    QSystemTrayIcon tray_;
    // The request whose message may still be clicked.
    std::optional<Shown> shown_;
};

} // namespace platform
