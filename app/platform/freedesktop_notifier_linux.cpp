/*
 * Shows, replaces and closes desktop notifications through asynchronous D-Bus calls and turns
 * clicks on them into the opened signal. The desktop's reply to Notify brings its own id, and
 * shown_ maps that id to the program's id and payload. The signals connected in initialize carry
 * the desktop's id, so they are matched through that map. initialize has to succeed first, as show
 * uses the application name it stores.
 */
#include "app/platform/freedesktop_notifier.h"

#include <QCoroDBusPendingCall>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QVariantMap>

namespace platform {

namespace {

// Carries the program's own id of the notification, which the desktop numbers its own way.
const QString kIdHint = QStringLiteral("x-quelbrook-id");
// The desktop's own expiry.
constexpr int kServerExpiry = -1;
constexpr int kCallTimeoutMs = 10'000;

} // namespace

QDBusMessage FreedesktopNotifier::notifyCall(const QString& appName, uint replaces, int id, const QString& title,
                                             const QString& body)
{
    QDBusMessage notify = QDBusMessage::createMethodCall(service, path, interface, QStringLiteral("Notify"));
    // Order and types form the call's D-Bus signature, so replaces must stay a uint. Actions go as
    // pairs of key and label, here the default action with an empty label.
    notify.setArguments({appName, replaces, QString(), title, body, QStringList{defaultAction, QString()},
                         QVariantMap{{kIdHint, id}}, kServerExpiry});
    return notify;
}

FreedesktopNotifier::FreedesktopNotifier(QDBusConnection bus, Clock clock, std::shared_ptr<Scheduler> scheduler,
                                         QObject* parent)
    : ScheduledNotifier(std::move(clock), std::move(scheduler), parent), bus_(std::move(bus))
{
}

QCoro::Task<> FreedesktopNotifier::initialize(NotifierSettings settings)
{
    if (!bus_.isConnected())
        throw NotifierError("There is no session bus.");
    const QDBusMessage ask = QDBusMessage::createMethodCall(service, path, interface, QStringLiteral("GetCapabilities"));
    QDBusPendingCall call = bus_.asyncCall(ask, kCallTimeoutMs);
    co_await call;
    const QDBusPendingReply<QStringList> reply = call;
    if (reply.isError())
        throw NotifierError(("The notification service did not answer: " + reply.error().message()).toStdString());

    settings_ = std::move(settings);
    // Connected once only: a second initialize would otherwise have each signal delivered twice,
    // and one click would emit opened twice.
    if (!listening_) {
        listening_ = bus_.connect(service, path, interface, QStringLiteral("ActionInvoked"), this,
                                  SLOT(onActionInvoked(uint, QString)));
        bus_.connect(service, path, interface, QStringLiteral("NotificationClosed"), this,
                     SLOT(onNotificationClosed(uint, uint)));
        bus_.connect(service, path, interface, QStringLiteral("ActivationToken"), this,
                     SLOT(onActivationToken(uint, QString)));
    }
}

void FreedesktopNotifier::dismiss(int id)
{
    for (auto it = shown_.begin(); it != shown_.end();) {
        if (it->id == id) {
            close(it.key());
            // The entry goes at once, without waiting for the desktop; the NotificationClosed that
            // follows then finds nothing to remove. erase returns the next entry, hence no
            // increment here.
            it = shown_.erase(it);
        } else {
            ++it;
        }
    }
}

void FreedesktopNotifier::show(const NotificationRequest& request)
{
    // A notification of the same id still on show is replaced in place.
    uint replaces = 0;
    for (auto it = shown_.constBegin(); it != shown_.constEnd(); ++it) {
        if (it->id == request.id)
            replaces = it.key();
    }
    const QDBusMessage notify = notifyCall(settings_.appName, replaces, request.id, request.title, request.body);
    auto* watcher = new QDBusPendingCallWatcher(bus_.asyncCall(notify, kCallTimeoutMs), this);
    // The id and payload are copied into the handler because it runs after show has returned, when
    // the request may be gone.
    connect(watcher, &QDBusPendingCallWatcher::finished, this,
            [this, watcher, id = request.id, payload = request.payload, replaces] {
                watcher->deleteLater();
                const QDBusPendingReply<uint> reply = *watcher;
                if (reply.isError())
                    return;
                // Removed before the insert, since a replacement normally keeps its desktop id:
                // the other order would drop the new entry. With replaces 0 there is nothing to
                // remove.
                shown_.remove(replaces);
                shown_.insert(reply.value(), Shown{id, payload});
            });
}

void FreedesktopNotifier::close(uint serverId)
{
    QDBusMessage message =
        QDBusMessage::createMethodCall(service, path, interface, QStringLiteral("CloseNotification"));
    message.setArguments({serverId});
    bus_.asyncCall(message, kCallTimeoutMs);
}

void FreedesktopNotifier::onActionInvoked(uint serverId, const QString& actionKey)
{
    // Taken before the checks, so a token is used up even when the action is not handled.
    const QString token = activationTokens_.take(serverId);
    const auto it = shown_.constFind(serverId);
    if (it == shown_.constEnd() || actionKey != defaultAction)
        return;
    emit opened(it->payload, token);
}

void FreedesktopNotifier::onActivationToken(uint serverId, const QString& token)
{
    // The service may signal about other programs' notifications too; tokens for ids not in shown_
    // are not kept.
    if (shown_.contains(serverId))
        activationTokens_.insert(serverId, token);
}

void FreedesktopNotifier::onNotificationClosed(uint serverId, uint)
{
    shown_.remove(serverId);
    activationTokens_.remove(serverId);
}

} // namespace platform

#include "moc_freedesktop_notifier.cpp"
