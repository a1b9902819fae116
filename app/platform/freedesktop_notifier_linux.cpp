#include "app/platform/freedesktop_notifier.h"

#include "app/util/errors.h"

#include <QCoroDBusPendingCall>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QVariantMap>

#include <algorithm>
#include <stdexcept>

namespace platform {

namespace {

// The action the desktop invokes when the notification itself is clicked.
const QString kDefaultAction = QStringLiteral("default");
// Carries the program's own id of the notification, which the desktop numbers its own way.
const QString kIdHint = QStringLiteral("x-quelbrook-id");
// The desktop's own expiry.
constexpr int kServerExpiry = -1;
constexpr int kCallTimeoutMs = 10'000;

} // namespace

FreedesktopNotifier::FreedesktopNotifier(QDBusConnection bus, Clock clock, std::shared_ptr<Scheduler> scheduler,
                                         QObject* parent)
    : LocalNotifier(parent), bus_(std::move(bus)), clock_(std::move(clock)), scheduler_(std::move(scheduler))
{
}

FreedesktopNotifier::~FreedesktopNotifier()
{
    nextCheck_.reset();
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
    if (!listening_) {
        listening_ = bus_.connect(service, path, interface, QStringLiteral("ActionInvoked"), this,
                                  SLOT(onActionInvoked(uint, QString)));
        bus_.connect(service, path, interface, QStringLiteral("NotificationClosed"), this,
                     SLOT(onNotificationClosed(uint, uint)));
    }
}

QCoro::Task<std::optional<QString>> FreedesktopNotifier::launchPayload()
{
    co_return std::nullopt;
}

QCoro::Task<> FreedesktopNotifier::schedule(NotificationRequest request)
{
    add(std::move(request));
    co_return;
}

QCoro::Task<> FreedesktopNotifier::cancel(int id)
{
    remove(id);
    co_return;
}

void FreedesktopNotifier::add(NotificationRequest request)
{
    if (!request.at.isValid() || request.at <= clock_())
        throw ArgumentError("A notification must be scheduled for a time in the future.");
    dropPending(request.id);
    auto place = pending_.begin();
    while (place != pending_.end() && place->at <= request.at)
        ++place;
    pending_.insert(place, std::move(request));
    arm();
}

void FreedesktopNotifier::remove(int id)
{
    dropPending(id);
    for (auto it = shown_.begin(); it != shown_.end();) {
        if (it->id == id) {
            close(it.key());
            it = shown_.erase(it);
        } else {
            ++it;
        }
    }
    arm();
}

void FreedesktopNotifier::dropPending(int id)
{
    for (auto it = pending_.begin(); it != pending_.end();) {
        if (it->id == id)
            it = pending_.erase(it);
        else
            ++it;
    }
}

QCoro::Task<std::vector<NotificationRequest>> FreedesktopNotifier::pendingRequests()
{
    // A copy: QCoro's Task moves from a non-const lvalue handed to co_return.
    std::vector<NotificationRequest> copy = pending_;
    co_return copy;
}

void FreedesktopNotifier::arm()
{
    nextCheck_.reset();
    if (pending_.empty())
        return;
    const qint64 untilDue = std::max<qint64>(0, clock_().msecsTo(pending_.front().at));
    const auto delay = std::min(std::chrono::milliseconds(untilDue), checkInterval);
    nextCheck_ = scheduler_->schedule(delay, [this] { check(); });
}

void FreedesktopNotifier::check()
{
    const QDateTime now = clock_();
    std::vector<NotificationRequest> due;
    while (!pending_.empty() && pending_.front().at <= now) {
        due.push_back(std::move(pending_.front()));
        pending_.erase(pending_.begin());
    }
    arm();
    for (const NotificationRequest& request : due)
        show(request);
}

void FreedesktopNotifier::show(const NotificationRequest& request)
{
    // A notification of the same id still on show is replaced in place.
    uint replaces = 0;
    for (auto it = shown_.constBegin(); it != shown_.constEnd(); ++it) {
        if (it->id == request.id)
            replaces = it.key();
    }
    QDBusMessage notify = QDBusMessage::createMethodCall(service, path, interface, QStringLiteral("Notify"));
    notify.setArguments({settings_.appName, replaces, QString(), request.title, request.body,
                         QStringList{kDefaultAction, QString()}, QVariantMap{{kIdHint, request.id}}, kServerExpiry});
    auto* watcher = new QDBusPendingCallWatcher(bus_.asyncCall(notify, kCallTimeoutMs), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this,
            [this, watcher, id = request.id, payload = request.payload, replaces] {
                watcher->deleteLater();
                const QDBusPendingReply<uint> reply = *watcher;
                if (reply.isError())
                    return;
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
    const auto it = shown_.constFind(serverId);
    if (it == shown_.constEnd() || actionKey != kDefaultAction)
        return;
    emit opened(it->payload);
}

void FreedesktopNotifier::onNotificationClosed(uint serverId, uint)
{
    shown_.remove(serverId);
}

} // namespace platform

#include "moc_freedesktop_notifier.cpp"
