#pragma once

#include "support/bus_configuration.h"
#include "support/end_process.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QString>
#include <QTemporaryDir>
#include <QUuid>

// A D-Bus session bus of its own for one test: a dbus-daemon started for it and stopped
// afterwards, so that services the test stands in for are seen by nobody else, also when tests
// run side by side. The bus reads its own configuration (testBusConfiguration), not the
// machine's: it starts only the services whose activation files the test adds.
class PrivateBus {
public:
    PrivateBus()
    {
        if (!folder_.isValid() || !QDir(folder_.path()).mkdir(QStringLiteral("services")))
            return;
        QFile config(folder_.filePath(QStringLiteral("bus.conf")));
        if (!config.open(QIODevice::WriteOnly))
            return;
        config.write(testBusConfiguration(folder_.filePath(QStringLiteral("services")),
                                          QStringLiteral("unix:dir=") + folder_.path())
                         .toUtf8());
        config.close();
        daemon_.start(QStringLiteral("dbus-daemon"), {QStringLiteral("--config-file=") + config.fileName(),
                                                       QStringLiteral("--nofork"), QStringLiteral("--print-address")});
        if (!daemon_.waitForStarted(10000))
            return;
        while (!daemon_.canReadLine() && daemon_.waitForReadyRead(10000)) {
        }
        address_ = QString::fromUtf8(daemon_.readLine()).trimmed();
    }
    ~PrivateBus() { endProcess(daemon_); }
    PrivateBus(const PrivateBus&) = delete;
    PrivateBus& operator=(const PrivateBus&) = delete;

    // The bus address; empty when the daemon could not be started.
    const QString& address() const { return address_; }

    // Has the bus start the command (an absolute path, then its arguments, split as a shell
    // would) when a message is sent to the name while nobody holds it. Whether the bus took it.
    bool addActivation(const QString& name, const QString& command)
    {
        QFile file(folder_.filePath(QStringLiteral("services/") + name + QStringLiteral(".service")));
        if (address_.isEmpty() || !file.open(QIODevice::WriteOnly))
            return false;
        file.write(QStringLiteral("[D-BUS Service]\nName=%1\nExec=%2\n").arg(name, command).toUtf8());
        file.close();
        const QString connection = QStringLiteral("private-bus-reload-") + QUuid::createUuid().toString(QUuid::Id128);
        bool taken = false;
        {
            QDBusConnection bus = QDBusConnection::connectToBus(address_, connection);
            const QDBusMessage reload = bus.call(QDBusMessage::createMethodCall(
                QStringLiteral("org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"),
                QStringLiteral("org.freedesktop.DBus"), QStringLiteral("ReloadConfig")));
            taken = reload.type() == QDBusMessage::ReplyMessage
                && bus.interface()->activatableServiceNames().value().contains(name);
        }
        QDBusConnection::disconnectFromBus(connection);
        return taken;
    }

private:
    QTemporaryDir folder_;
    QProcess daemon_;
    QString address_;
};
