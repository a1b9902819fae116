#pragma once

#include "support/end_process.h"
#include "support/private_bus.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTest>
#include <QUuid>

// A key store of its own for programs that a test starts: an unlocked throwaway keyring
// (gnome-keyring-daemon's Secret Service) on a private session bus, kept in the given data home,
// so that a program that stores its keys under the product's own name meets no other test's keys.
class PrivateKeyring {
public:
    explicit PrivateKeyring(const QString& dataHome)
    {
        if (bus_.address().isEmpty())
            return;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), bus_.address());
        env.insert(QStringLiteral("XDG_DATA_HOME"), dataHome);
        daemon_.setProcessEnvironment(env);
        daemon_.start(QStringLiteral("gnome-keyring-daemon"),
                      {QStringLiteral("--foreground"), QStringLiteral("--unlock"), QStringLiteral("--components=secrets")});
        if (!daemon_.waitForStarted(10000))
            return;
        daemon_.write("throwaway");
        daemon_.closeWriteChannel();
        const QString name = QStringLiteral("keyring-watch-") + QUuid::createUuid().toString(QUuid::Id128);
        {
            QDBusConnection watch = QDBusConnection::connectToBus(bus_.address(), name);
            ready_ = QTest::qWaitFor(
                [&] {
                    return watch.isConnected()
                        && watch.interface()->isServiceRegistered(QStringLiteral("org.freedesktop.secrets")).value();
                },
                30000);
        }
        QDBusConnection::disconnectFromBus(name);
    }
    ~PrivateKeyring() { endProcess(daemon_); }
    PrivateKeyring(const PrivateKeyring&) = delete;
    PrivateKeyring& operator=(const PrivateKeyring&) = delete;

    // True once the key store answers on the bus.
    bool ready() const { return ready_; }
    // The bus address a program is given as its DBUS_SESSION_BUS_ADDRESS.
    const QString& busAddress() const { return bus_.address(); }

private:
    PrivateBus bus_;
    QProcess daemon_;
    bool ready_ = false;
};
