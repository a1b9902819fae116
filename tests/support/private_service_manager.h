#pragma once

#include "support/end_process.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <QTest>
#include <QUuid>

// The user's service manager itself (systemd's user instance), of its own for one test: started
// with its home, configuration, data and runtime folders in a temporary folder, and the session
// bus it makes for itself there, on which it answers as org.freedesktop.systemd1. The services it
// runs get its environment: the test's, with those folders and the extra variables given. It can
// be stopped and started again over the same folders, as a logout and a login would. Not ready
// where systemd cannot run as a user's manager (a system not booted with systemd); a test then
// skips.
class PrivateServiceManager {
public:
    explicit PrivateServiceManager(QProcessEnvironment extra = {}) : extra_(std::move(extra))
    {
        for (const char* folder : {"home", "config", "data", "runtime"})
            QDir(root_.path()).mkdir(QString::fromLatin1(folder));
        QFile::setPermissions(path("runtime"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        start();
    }
    ~PrivateServiceManager() { stop(); }
    PrivateServiceManager(const PrivateServiceManager&) = delete;
    PrivateServiceManager& operator=(const PrivateServiceManager&) = delete;

    static QString program()
    {
        for (const char* candidate : {"/lib/systemd/systemd", "/usr/lib/systemd/systemd"})
            if (QFileInfo(QString::fromLatin1(candidate)).isExecutable())
                return QString::fromLatin1(candidate);
        return {};
    }

    // Starts the manager and waits until it answers on its bus.
    bool start()
    {
        ready_ = false;
        if (program().isEmpty() || manager_.state() != QProcess::NotRunning)
            return false;
        manager_.setProcessEnvironment(environment());
        manager_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        manager_.setStandardOutputFile(QProcess::nullDevice());
        manager_.start(program(), {QStringLiteral("--user")});
        if (!manager_.waitForStarted(10000))
            return false;
        const QString name = QStringLiteral("manager-watch-") + QUuid::createUuid().toString(QUuid::Id128);
        {
            // The first connection starts the bus, and the manager joins it once the bus runs.
            QDBusConnection watch = QDBusConnection::connectToBus(busAddress(), name);
            ready_ = QTest::qWaitFor(
                [&] {
                    if (manager_.state() == QProcess::NotRunning)
                        return true;
                    if (!watch.isConnected()) {
                        QDBusConnection::disconnectFromBus(name);
                        watch = QDBusConnection::connectToBus(busAddress(), name);
                        return false;
                    }
                    return watch.interface()->isServiceRegistered(QStringLiteral("org.freedesktop.systemd1")).value();
                },
                20000);
            ready_ = ready_ && manager_.state() == QProcess::Running;
        }
        QDBusConnection::disconnectFromBus(name);
        return ready_;
    }
    // Stops the manager, and every service it runs with it.
    void stop()
    {
        endProcess(manager_);
        ready_ = false;
    }

    bool ready() const { return ready_; }
    QString busAddress() const { return QStringLiteral("unix:path=") + path("runtime/bus"); }
    QString path(const char* name) const { return QDir(root_.path()).filePath(QString::fromLatin1(name)); }
    // What the manager's services see, and a program the test starts to work beside them.
    QProcessEnvironment environment() const
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("HOME"), path("home"));
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), path("config"));
        env.insert(QStringLiteral("XDG_DATA_HOME"), path("data"));
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), path("runtime"));
        env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), busAddress());
        env.insert(extra_);
        return env;
    }

private:
    QTemporaryDir root_;
    QProcessEnvironment extra_;
    QProcess manager_;
    bool ready_ = false;
};
