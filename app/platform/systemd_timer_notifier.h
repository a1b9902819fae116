#pragma once

#include "app/platform/local_notifier.h"
#include "app/platform/reminder_timers.h"
#include "app/util/clock.h"

#include <QDBusConnection>
#include <QFuture>
#include <QStringList>

namespace platform {

// Scheduled notifications handed to the user's service manager (systemd's user instance), which
// keeps them whether or not the program runs: one timer per request at its instant
// (ReminderTimers), kept across logouts and restarts, a missed one coming at the next login. At
// its time the manager runs the program with showReminderArguments, which shows the notification
// on its own and, when the user opens it, starts the program with openedReminderArguments: a
// running copy is handed the payload and comes to the front. So the running program itself never
// shows a notification; one opened while it runs reaches it through the running copy's
// hand-over, not through opened().
class SystemdTimerNotifier : public LocalNotifier {
    Q_OBJECT
public:
    // bus: where the manager is asked. folder: where the reminders' unit files are kept. program:
    // the absolute path of the program the manager runs. arguments: this process's own, after
    // its path, which tell whether a reminder started it.
    SystemdTimerNotifier(QDBusConnection bus, QString folder, QString program, QStringList arguments,
                         Clock clock = systemClock(), QObject* parent = nullptr);

    // Fails with NotifierRefusal when the manager cannot run the program at its path
    // (canRunFromUnits), with a sentence naming it; with NotifierError when the manager does not
    // answer or the folder cannot be made. The first call has the units that hold no reminder
    // (ReminderTimers::brokenNames: left by a kill while they were written) taken back;
    // scheduling and cancelling wait for that.
    QCoro::Task<> initialize(NotifierSettings settings) override;
    // The payload of the reminder whose opening started the program, if one did.
    QCoro::Task<std::optional<QString>> launchPayload() override;
    // Throws ArgumentError for an instant that is invalid or not in the future, or a request
    // that units cannot carry, leaving the pending requests as they were; NotifierError when the
    // manager refuses it.
    QCoro::Task<> schedule(NotificationRequest request) override;
    // Takes back every reminder of the id, pending or on show (its notification then goes).
    QCoro::Task<> cancel(int id) override;
    // Earliest first; the channel is not kept.
    QCoro::Task<std::vector<NotificationRequest>> pendingRequests() override;

private:
    static QFuture<void> sweep(ReminderTimers timers);
    static QCoro::Task<> scheduleWith(ReminderTimers timers, QFuture<void> swept, QString program, QDateTime now,
                                      NotificationRequest request);
    static QCoro::Task<> cancelWith(ReminderTimers timers, QFuture<void> swept, int id);
    // The names of the units of the id, of requests still pending at now, or of all.
    enum class Which { pending, all };
    static QStringList namesOf(const ReminderTimers& timers, int id, QDateTime now, Which which);

    QDBusConnection bus_;
    ReminderTimers timers_;
    QString program_;
    QStringList arguments_;
    Clock clock_;
    // The units that hold no reminder taken back, once the first initialize has begun it.
    QFuture<void> swept_ = QtFuture::makeReadyFuture();
    bool sweeping_ = false;
};

} // namespace platform
