/*
 * Holds no list of requests: the units are the record, and pending requests are read back from
 * them through timers_. The first initialize begins a sweep of broken units, and schedule and
 * cancel wait on its future, swept_, which counts as finished until then. Those two pass copies of
 * the members to static coroutines, which use nothing of this object while they wait. In
 * initialize, schedule and cancel a ServiceManagerError becomes a NotifierError; the sweep only
 * records it.
 */
#include "app/platform/systemd_timer_notifier.h"

#include "app/platform/reminder_launch.h"
#include "app/platform/reminder_units.h"
#include "app/platform/user_service_manager.h"
#include "app/diagnostics.h"
#include "app/util/errors.h"
#include "app/util/file_system_error.h"

#include <QCoroFuture>
#include <QDir>
#include <QPromise>
#include <QScopeGuard>

#include <algorithm>
#include <memory>

namespace platform {

// bus_ is declared before timers_, so it is copied from bus before the move into timers_.
SystemdTimerNotifier::SystemdTimerNotifier(QDBusConnection bus, QString folder, QString program, QStringList arguments,
                                           Clock clock, QObject* parent)
    : LocalNotifier(parent), bus_(bus), timers_(std::move(bus), std::move(folder)), program_(std::move(program)),
      arguments_(std::move(arguments)), clock_(std::move(clock))
{
}

QCoro::Task<> SystemdTimerNotifier::initialize(NotifierSettings)
{
    // Checked first, so that a refusal leaves no folder made and no sweep begun.
    if (!canRunFromUnits(program_))
        throw NotifierRefusal(QStringLiteral("Reminders cannot be set while Quelbrook lies at %1: the service manager "
                                           "runs no program whose path holds a quotation mark, an apostrophe or a "
                                           "backslash. Move Quelbrook to another folder to have reminders.")
                                .arg(QDir::toNativeSeparators(program_))
                                .toStdString());
    try {
        timers_.makeFolder();
    } catch (const FileSystemError& error) {
        throw NotifierError(error.what());
    }
    if (!sweeping_) {
        // Stays set even if the manager then fails to answer, so a repeated initialize shares the
        // first sweep.
        sweeping_ = true;
        swept_ = sweep(timers_);
    }
    // The version is dropped: any answer shows that the manager is there. The temporary may go
    // before the answer comes, as version() reads its bus before it first suspends.
    QCoro::Task<QString> asking = UserServiceManager(bus_).version();
    try {
        co_await asking;
    } catch (const ServiceManagerError& error) {
        throw NotifierError(error.what());
    }
}

QCoro::Task<std::optional<QString>> SystemdTimerNotifier::launchPayload()
{
    co_return openedReminderPayload(arguments_);
}

QCoro::Task<> SystemdTimerNotifier::schedule(NotificationRequest request)
{
    // The clock is read here, so the request is judged against the time of the call, however long
    // the sweep takes.
    return scheduleWith(timers_, swept_, program_, clock_(), std::move(request));
}

QCoro::Task<> SystemdTimerNotifier::cancel(int id)
{
    return cancelWith(timers_, swept_, id);
}

QCoro::Task<std::vector<NotificationRequest>> SystemdTimerNotifier::pendingRequests()
{
    const QDateTime now = clock_();
    std::vector<NotificationRequest> pending;
    for (const QString& name : timers_.names()) {
        // Units that cannot be read are left out here, whereas namesOf counts them as pending.
        std::optional<NotificationRequest> request = timers_.reminderOf(name);
        if (request && request->at > now)
            pending.push_back(std::move(*request));
    }
    std::stable_sort(pending.begin(), pending.end(),
                     [](const NotificationRequest& a, const NotificationRequest& b) { return a.at < b.at; });
    co_return pending;
}

QFuture<void> SystemdTimerNotifier::sweep(ReminderTimers timers)
{
    auto promise = std::make_shared<QPromise<void>>();
    promise->start();
    QFuture<void> swept = promise->future();
    // The lambda captures nothing, since captures would die with it at the end of this statement;
    // parameters live in the coroutine's own frame.
    runDetached([](ReminderTimers timers, std::shared_ptr<QPromise<void>> promise) -> QCoro::Task<> {
        const auto finishing = qScopeGuard([promise] { promise->finish(); });
        for (const QString& name : timers.brokenNames()) {
            // Caught inside the loop, so one failed removal does not keep the other names from
            // their turn.
            try {
                QCoro::Task<> removing = timers.remove(name);
                co_await removing;
            } catch (const ServiceManagerError&) {
                // Its files stay; the next start takes them back.
                recordSwallowedFailure(QStringLiteral("taking back units that hold no reminder"));
            }
        }
    }(std::move(timers), std::move(promise)));
    return swept;
}

QCoro::Task<> SystemdTimerNotifier::scheduleWith(ReminderTimers timers, QFuture<void> swept, QString program,
                                                 QDateTime now, NotificationRequest request)
{
    co_await swept;
    if (!request.at.isValid() || request.at <= now)
        throw ArgumentError("A notification must be scheduled for a time in the future.");
    // Built before anything is removed, so a request it rejects costs no pending one.
    const ReminderUnits units = reminderUnits(program, request);
    // A reminder moved from 9:00 to 10:00 gets units of another name, so those for 9:00 are
    // removed before the new ones are added.
    try {
        // Units of the same name hold the same reminder: they stay.
        for (const QString& name : namesOf(timers, request.id, now, Which::pending)) {
            if (name == units.name)
                continue;
            QCoro::Task<> removing = timers.remove(name);
            co_await removing;
        }
        QCoro::Task<> adding = timers.add(units);
        co_await adding;
    } catch (const ServiceManagerError& error) {
        throw NotifierError(error.what());
    }
}

QCoro::Task<> SystemdTimerNotifier::cancelWith(ReminderTimers timers, QFuture<void> swept, int id)
{
    co_await swept;
    try {
        // The invalid time is never compared, as Which::all accepts a name before looking at its
        // instant.
        for (const QString& name : namesOf(timers, id, QDateTime(), Which::all)) {
            QCoro::Task<> removing = timers.remove(name);
            co_await removing;
        }
    } catch (const ServiceManagerError& error) {
        throw NotifierError(error.what());
    }
}

QStringList SystemdTimerNotifier::namesOf(const ReminderTimers& timers, int id, QDateTime now, Which which)
{
    QStringList found;
    for (const QString& name : timers.names()) {
        if (reminderIdOfUnit(name) != id)
            continue;
        // Units that cannot be read are taken for pending: they are replaced rather than left.
        const std::optional<NotificationRequest> request = which == Which::pending ? timers.reminderOf(name) : std::nullopt;
        // The order matters: request is empty for Which::all and is read only in the last test.
        // With now at 9:00, pending takes a request for 9:01 but not one for 9:00 itself.
        if (which == Which::all || !request || request->at > now)
            found << name;
    }
    return found;
}

} // namespace platform

#include "moc_systemd_timer_notifier.cpp"
