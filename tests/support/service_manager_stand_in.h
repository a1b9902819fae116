#pragma once

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusVariant>
#include <QDBusVirtualObject>
#include <QStringList>
#include <QTimer>
#include <QUuid>

#include <chrono>
#include <vector>

// A small stand-in for the user's service manager (systemd's org.freedesktop.systemd1) on a
// test's own bus: it answers for its version and records every call it is made of the unit
// files and units, answering each as the manager would, or refusing the methods a test names.
// The job a start or a stop queues ends after jobTime, announced as the manager does.
class ServiceManagerStandIn : public QDBusVirtualObject {
public:
    static inline const QString service = QStringLiteral("org.freedesktop.systemd1");
    static inline const QString path = QStringLiteral("/org/freedesktop/systemd1");
    static inline const QString interface = QStringLiteral("org.freedesktop.systemd1.Manager");

    struct Call {
        QString method;
        QList<QVariant> arguments;
        // The jobs queued before and not yet ended when the call came.
        int jobsRunning = 0;
    };

    explicit ServiceManagerStandIn(const QString& address)
        : connectionName_(QStringLiteral("service-manager-stand-in-") + QUuid::createUuid().toString(QUuid::Id128)),
          bus_(QDBusConnection::connectToBus(address, connectionName_))
    {
        registered_ = bus_.isConnected() && bus_.registerService(service)
            && bus_.registerVirtualObject(path, this, QDBusConnection::SingleNode);
    }
    ~ServiceManagerStandIn() override
    {
        bus_.unregisterObject(path);
        bus_.unregisterService(service);
        QDBusConnection::disconnectFromBus(connectionName_);
    }

    bool isRegistered() const { return registered_; }

    QString introspect(const QString&) const override { return {}; }

    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override
    {
        if (message.interface() == QLatin1String("org.freedesktop.DBus.Properties")
            && message.member() == QLatin1String("Get")) {
            connection.send(message.createReply(QVariant::fromValue(QDBusVariant(QStringLiteral("252-stand-in")))));
            return true;
        }
        if (message.interface() != interface)
            return false;
        calls.push_back(Call{message.member(), message.arguments(), jobsRunning_});
        if (refused.contains(message.member())) {
            connection.send(message.createErrorReply(refusal, QStringLiteral("refused by the test")));
        } else if (message.member().endsWith(QLatin1String("Unit"))) {
            const QString job = QStringLiteral("/org/freedesktop/systemd1/job/%1").arg(calls.size());
            connection.send(message.createReply(QVariant::fromValue(QDBusObjectPath(job))));
            if (message.member() == QLatin1String("StartUnit") || message.member() == QLatin1String("StopUnit")) {
                ++jobsRunning_;
                QTimer::singleShot(jobTime, this, [this, job, unit = message.arguments().value(0).toString()] {
                    --jobsRunning_;
                    QDBusMessage removed = QDBusMessage::createSignal(path, interface, QStringLiteral("JobRemoved"));
                    removed.setArguments({uint(job.section(u'/', -1).toUInt()), QVariant::fromValue(QDBusObjectPath(job)),
                                          unit, QStringLiteral("done")});
                    bus_.send(removed);
                });
            }
        } else {
            connection.send(message.createReply());
        }
        return true;
    }

    // The calls of the method, in order.
    std::vector<Call> callsOf(const QString& method) const
    {
        std::vector<Call> found;
        for (const Call& call : calls)
            if (call.method == method)
                found.push_back(call);
        return found;
    }
    // The methods called, in order, each with its first argument (a unit's name or a list of
    // them, joined by ",").
    QStringList log() const
    {
        QStringList lines;
        for (const Call& call : calls) {
            const QVariant first = call.arguments.value(0);
            lines << call.method + u' '
                    + (first.canConvert<QStringList>() && first.typeId() != QMetaType::QString
                           ? first.toStringList().join(u',')
                           : first.toString());
        }
        return lines;
    }

    std::vector<Call> calls;
    // Methods answered with an error, and the error's name.
    QStringList refused;
    QString refusal = QStringLiteral("org.freedesktop.DBus.Error.AccessDenied");
    // How long a start's or a stop's job runs.
    std::chrono::milliseconds jobTime{0};

private:
    QString connectionName_;
    QDBusConnection bus_;
    bool registered_ = false;
    int jobsRunning_ = 0;
};
