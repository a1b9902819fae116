#pragma once

#include "support/end_process.h"

#include <QProcess>
#include <QString>

// A D-Bus session bus of its own for one test: a dbus-daemon started for it and stopped
// afterwards, so that services the test stands in for are seen by nobody else, also when tests
// run side by side.
class PrivateBus {
public:
    PrivateBus()
    {
        daemon_.start(QStringLiteral("dbus-daemon"),
                      {QStringLiteral("--session"), QStringLiteral("--nofork"), QStringLiteral("--print-address")});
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

private:
    QProcess daemon_;
    QString address_;
};
