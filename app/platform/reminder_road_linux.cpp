#include "app/platform/reminder_road.h"

#include "app/app_version.h"
#include "app/platform/freedesktop_notifier.h"
#include "app/platform/native_log.h"
#include "app/platform/user_service_manager.h"
#include "app/diagnostics.h"

#include <QCoreApplication>
#include <QCoroDBusPendingCall>
#include <QCoroTimer>
#include <QDBusConnectionInterface>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusServiceWatcher>
#include <QFile>
#include <QProcess>

namespace platform {

namespace {

constexpr int roadCallTimeoutMs = 25'000;
const QString notificationService = FreedesktopNotifier::service;
// The variables that hand a program the desktop's activation token: Wayland's and X11's.
const QStringList activationVariables{QStringLiteral("XDG_ACTIVATION_TOKEN"), QStringLiteral("DESKTOP_STARTUP_ID")};
constexpr int moveOutPatienceMs = 5000;

QByteArray controlGroupOf(const QString& process)
{
    QFile file(QStringLiteral("/proc/%1/cgroup").arg(process));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The program started from an opened reminder is moved out of the reminder's service into a
// scope of its own, as a desktop does with a program it starts: the manager ends whatever is left
// of a service when the service ends, and would end the program with it. Waits until it has
// left, a few seconds at most. Not under a manager (the road run by hand), nothing moves.
QCoro::Task<> moveOut(QDBusConnection bus, qint64 started)
{
    const QString scope = QStringLiteral("app-com.oxvale.Quelbrook-%1.scope").arg(started);
    try {
        QCoro::Task<> moving = UserServiceManager(bus).moveIntoScope(scope, uint(started), kProductName);
        co_await moving;
    } catch (const ServiceManagerError& error) {
        writeDiagnosticLine(QStringLiteral("the program started from a reminder stays in its service: ")
                            + QString::fromUtf8(error.what()));
        co_return;
    }
    const QByteArray own = controlGroupOf(QStringLiteral("self"));
    for (int waited = 0; waited < moveOutPatienceMs && controlGroupOf(QString::number(started)) == own; waited += 20)
        co_await QCoro::sleepFor(std::chrono::milliseconds(20));
}

// Waits until the notification is taken away, if it is; moves out the program it started, if any;
// removes the units of the reminder that was on show; then ends the loop with the code. One never
// shown keeps its units.
// Outlives the task: the loop, in which the road waits until this task ends it.
QCoro::Task<> finish(QDBusConnection bus, ReminderTimers timers, QString unit, bool shown,
                     std::optional<QDBusPendingCall> closing, std::optional<qint64> started, QEventLoop* loop, int code)
{
    if (closing)
        co_await *closing;
    if (started) {
        QCoro::Task<> moving = moveOut(bus, *started);
        co_await moving;
    }
    if (shown) {
        try {
            QCoro::Task<> removing = timers.removeEnding(unit);
            co_await removing;
        } catch (const std::exception& error) {
            writeDiagnosticLine(QStringLiteral("the units of a shown reminder stay: ") + QString::fromUtf8(error.what()));
        }
    }
    loop->exit(code);
}

// The answers of a bus on which no notification service runs yet: none holds the name, or the
// one the bus would start could not be started (as before the desktop's display exists).
bool serviceNotThereYet(const QDBusError& error)
{
    return error.type() == QDBusError::ServiceUnknown
        || error.name() == QLatin1String("org.freedesktop.DBus.Error.NameHasNoOwner")
        || error.name().startsWith(QLatin1String("org.freedesktop.DBus.Error.Spawn."));
}

} // namespace

DueReminderRoad::DueReminderRoad(DueReminder reminder, QDBusConnection bus, ReminderTimers timers, QString program)
    : reminder_(std::move(reminder)), bus_(std::move(bus)), timers_(std::move(timers)), program_(std::move(program))
{
    patience_.setSingleShot(true);
    showing_.setSingleShot(true);
    askAgain_.setSingleShot(true);
    connect(&askAgain_, &QTimer::timeout, this, &DueReminderRoad::show);
    connect(&patience_, &QTimer::timeout, this, [this] {
        writeDiagnosticLine(QStringLiteral("no notification service came to show a reminder; its units stay"));
        end(1);
    });
    connect(&showing_, &QTimer::timeout, this, [this] {
        closeNotification();
        end(0);
    });
}

DueReminderRoad::~DueReminderRoad() = default;

int DueReminderRoad::run()
{
    if (!bus_.isConnected()) {
        writeDiagnosticLine(QStringLiteral("a reminder cannot be shown: there is no session bus"));
        return 1;
    }
    const QString path = FreedesktopNotifier::path;
    const QString interface = FreedesktopNotifier::interface;
    bus_.connect(notificationService, path, interface, QStringLiteral("ActionInvoked"), this,
                 SLOT(onActionInvoked(uint, QString)));
    bus_.connect(notificationService, path, interface, QStringLiteral("ActivationToken"), this,
                 SLOT(onActivationToken(uint, QString)));
    bus_.connect(notificationService, path, interface, QStringLiteral("NotificationClosed"), this,
                 SLOT(onNotificationClosed(uint, uint)));
    patience_.start(serverPatience);
    QTimer::singleShot(0, this, &DueReminderRoad::show);
    return loop_.exec();
}

void DueReminderRoad::stop()
{
    closeNotification();
    end(0);
}

void DueReminderRoad::show()
{
    if (asking_ || ending_ || shown())
        return;
    asking_ = true;
    askAgain_.stop();
    const QDBusMessage notify =
        FreedesktopNotifier::notifyCall(kProductName, 0, reminder_.id, reminder_.title, reminder_.body);
    auto* watcher = new QDBusPendingCallWatcher(bus_.asyncCall(notify, roadCallTimeoutMs), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this, watcher] {
        watcher->deleteLater();
        asking_ = false;
        const QDBusPendingReply<uint> reply = *watcher;
        if (ending_) {
            // Stopped before the desktop answered: what it shows goes too.
            if (!reply.isError()) {
                serverId_ = reply.value();
                closeNotification();
            }
            finishRoad();
            return;
        }
        if (!reply.isError()) {
            patience_.stop();
            if (serverWatch_)
                serverWatch_->deleteLater();
            serverWatch_ = nullptr;
            serverId_ = reply.value();
            showing_.start(longestShow);
        } else if (serviceNotThereYet(reply.error())) {
            waitForServer();
        } else {
            writeDiagnosticLine(QStringLiteral("a reminder could not be shown: ") + reply.error().message());
            end(1);
        }
    });
}

void DueReminderRoad::waitForServer()
{
    if (!serverWatch_) {
        serverWatch_ = new QDBusServiceWatcher(notificationService, bus_, QDBusServiceWatcher::WatchForRegistration, this);
        connect(serverWatch_, &QDBusServiceWatcher::serviceRegistered, this, &DueReminderRoad::show);
    }
    // It may have come meanwhile.
    if (bus_.interface()->isServiceRegistered(notificationService).value()) {
        show();
        return;
    }
    // One the bus starts on demand is asked again: what kept it from starting (no display yet)
    // may be gone by then, and nothing else starts it.
    askAgain_.start(askAgainAfter);
}

void DueReminderRoad::onActionInvoked(uint serverId, const QString& actionKey)
{
    if (serverId == 0 || serverId != serverId_ || actionKey != FreedesktopNotifier::defaultAction)
        return;
    end(0, startProgram());
}

void DueReminderRoad::onActivationToken(uint serverId, const QString& token)
{
    if (serverId != 0 && serverId == serverId_)
        activationToken_ = token;
}

void DueReminderRoad::onNotificationClosed(uint serverId, uint)
{
    if (serverId != 0 && serverId == serverId_)
        end(0);
}

std::optional<qint64> DueReminderRoad::startProgram()
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // A token is good for one activation only: none from the manager's environment is passed on.
    for (const QString& variable : activationVariables) {
        environment.remove(variable);
        if (!activationToken_.isEmpty())
            environment.insert(variable, activationToken_);
    }
    QProcess program;
    program.setProgram(program_);
    program.setArguments(openedReminderArguments(reminder_.payload));
    program.setProcessEnvironment(environment);
    qint64 started = 0;
    if (!program.startDetached(&started)) {
        writeDiagnosticLine(QStringLiteral("an opened reminder could not start the program: ") + program.errorString());
        return std::nullopt;
    }
    return started;
}

void DueReminderRoad::closeNotification()
{
    if (serverId_ == 0)
        return;
    QDBusMessage close = QDBusMessage::createMethodCall(notificationService, FreedesktopNotifier::path,
                                                        FreedesktopNotifier::interface,
                                                        QStringLiteral("CloseNotification"));
    close.setArguments({serverId_});
    // The road ends once it is answered.
    closing_ = bus_.asyncCall(close, roadCallTimeoutMs);
}

void DueReminderRoad::end(int code, std::optional<qint64> started)
{
    if (ending_)
        return;
    ending_ = true;
    patience_.stop();
    showing_.stop();
    askAgain_.stop();
    code_ = code;
    started_ = started;
    // A reminder being shown is taken away once the desktop has answered.
    if (!asking_)
        finishRoad();
}

void DueReminderRoad::finishRoad()
{
    runDetached(finish(bus_, timers_, reminder_.unit, shown(), closing_, started_, &loop_, code_));
}

std::unique_ptr<DueReminderRoad> dueReminderRoad(const DueReminder& reminder)
{
    return std::make_unique<DueReminderRoad>(reminder, QDBusConnection::sessionBus(),
                                             ReminderTimers(QDBusConnection::sessionBus(), reminderFolder()),
                                             QCoreApplication::applicationFilePath());
}

} // namespace platform

#include "moc_reminder_road.cpp"
