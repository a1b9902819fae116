#pragma once

#include "support/wait_for.h"

#include <QCoroDBusPendingCall>
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusVirtualObject>
#include <QStringList>
#include <QVariantMap>

#include <vector>

// A small stand-in for the desktop's notification service (org.freedesktop.Notifications) on a
// test's own bus: it answers GetCapabilities, records every Notify and CloseNotification, and
// can send ActionInvoked as a click on a notification would.
class NotificationServer : public QDBusVirtualObject {
public:
    static inline const QString service = QStringLiteral("org.freedesktop.Notifications");
    static inline const QString path = QStringLiteral("/org/freedesktop/Notifications");
    static inline const QString interface = QStringLiteral("org.freedesktop.Notifications");

    struct Notification {
        uint serverId;
        QString appName;
        uint replacesId;
        QString title;
        QString body;
        QStringList actions;
        QVariantMap hints;
    };

    // Takes the service name on its own connection to the bus.
    explicit NotificationServer(const QString& address)
        : bus_(QDBusConnection::connectToBus(address, QStringLiteral("fake-notification-service")))
    {
        // The object before the name, as a desktop's service does: a caller that sees the name
        // come may call it at once.
        registered_ = bus_.isConnected() && bus_.registerVirtualObject(path, this, QDBusConnection::SingleNode)
            && bus_.registerService(service);
    }
    ~NotificationServer() override
    {
        bus_.unregisterObject(path);
        bus_.unregisterService(service);
        QDBusConnection::disconnectFromBus(QStringLiteral("fake-notification-service"));
    }

    bool isRegistered() const { return registered_; }

    QString introspect(const QString&) const override { return {}; }

    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override
    {
        if (message.interface() != interface)
            return false;
        const QList<QVariant> arguments = message.arguments();
        if (message.member() == QLatin1String("GetCapabilities")) {
            connection.send(message.createReply(QStringList{QStringLiteral("body"), QStringLiteral("actions")}));
        } else if (message.member() == QLatin1String("Notify") && refusesToShow) {
            connection.send(message.createErrorReply(QDBusError::Failed, QStringLiteral("refused by the test")));
        } else if (message.member() == QLatin1String("Notify") && arguments.size() == 8) {
            const uint serverId = ++lastId_;
            shown.push_back(Notification{serverId, arguments[0].toString(), arguments[1].toUInt(), arguments[3].toString(),
                                         arguments[4].toString(), arguments[5].toStringList(),
                                         qdbus_cast<QVariantMap>(arguments[6].value<QDBusArgument>())});
            connection.send(message.createReply(QVariant::fromValue(serverId)));
        } else if (message.member() == QLatin1String("CloseNotification") && arguments.size() == 1) {
            closed.push_back(arguments[0].toUInt());
            connection.send(message.createReply());
        } else {
            connection.send(message.createErrorReply(QDBusError::UnknownMethod, message.member()));
        }
        return true;
    }

    // Sends ActionInvoked for a shown notification, as a click on it would; first, given a token,
    // the ActivationToken a desktop sends for the click.
    void click(uint serverId, const QString& action = QStringLiteral("default"), const QString& activationToken = {})
    {
        if (!activationToken.isEmpty()) {
            QDBusMessage token = QDBusMessage::createSignal(path, interface, QStringLiteral("ActivationToken"));
            token.setArguments({serverId, activationToken});
            bus_.send(token);
        }
        QDBusMessage signal = QDBusMessage::createSignal(path, interface, QStringLiteral("ActionInvoked"));
        signal.setArguments({serverId, action});
        bus_.send(signal);
    }

    // Sends NotificationClosed for a shown notification, as the desktop does when the user
    // dismisses it (reason 2).
    void close(uint serverId, uint reason = 2)
    {
        QDBusMessage signal = QDBusMessage::createSignal(path, interface, QStringLiteral("NotificationClosed"));
        signal.setArguments({serverId, reason});
        bus_.send(signal);
    }

    // Makes one call through the client's connection and waits for the answer. Messages of one
    // connection arrive in order, so everything the client sent before has been handled then.
    static void roundTrip(const QDBusConnection& client)
    {
        QDBusPendingCall call = client.asyncCall(
            QDBusMessage::createMethodCall(service, path, interface, QStringLiteral("GetCapabilities")));
        await([](QDBusPendingCall pending) -> QCoro::Task<> { co_await pending; }(call));
    }

    std::vector<Notification> shown;
    std::vector<uint> closed;
    // Notify is answered with an error.
    bool refusesToShow = false;

private:
    QDBusConnection bus_;
    bool registered_ = false;
    uint lastId_ = 0;
};
