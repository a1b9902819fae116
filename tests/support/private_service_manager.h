#pragma once

#include "support/bus_configuration.h"
#include "support/end_process.h"
#include "support/manager_control_group.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QUuid>

#include <memory>

#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

// The user's service manager itself (systemd's user instance), of its own for one test: started
// with its home, configuration, data and runtime folders in a temporary folder, and the session
// bus it makes for itself there, on which it answers as org.freedesktop.systemd1. That bus reads
// the tests' own configuration, so it starts none of the services installed on the machine. It
// runs in a
// control group of its own (ManagerControlGroup), never in the test's. The services it runs get
// its environment: the test's, with those folders and the extra variables given. It can be
// stopped and started again over the same folders, as a logout and a login would. Not ready where
// it cannot run so (whyNotReady says why); a test then skips.
//
// systemd runs a user's manager only on a system booted with it, which it tells by the folder
// /run/systemd/system. Where that is missing (a container whose first process is not systemd)
// and this process may make a mount namespace, the manager gets one of its own, in which a fresh
// /run/systemd holds that folder; nothing outside it sees the change.
class PrivateServiceManager {
public:
    explicit PrivateServiceManager(QProcessEnvironment extra = {}) : extra_(std::move(extra))
    {
        for (const char* folder : {"home", "config", "data", "runtime", "bus-services"})
            QDir(root_.path()).mkdir(QString::fromLatin1(folder));
        QFile::setPermissions(path("runtime"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        writeBusOfItsOwn();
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
        if (manager_.state() != QProcess::NotRunning)
            return false;
        whyNotReady_.clear();
        if (program().isEmpty()) {
            whyNotReady_ = QStringLiteral("systemd is not installed");
            return false;
        }
        const bool booted = QFileInfo(QStringLiteral("/run/systemd/system")).isDir();
        const bool markBooted = !booted && QFileInfo(QStringLiteral("/run/systemd")).isDir() && ::geteuid() == 0;
        if (!booted && !markBooted) {
            whyNotReady_ = QStringLiteral("systemd runs a user's manager only on a system booted with it, and this "
                                          "process may not make a mount namespace to stand in for that");
            return false;
        }
        group_ = std::make_unique<ManagerControlGroup>();
        if (!group_->failure().isEmpty()) {
            whyNotReady_ = QStringLiteral("the manager cannot have a control group of its own (") + group_->failure()
                + QStringLiteral("), and started in the test's it would take the test's processes");
            group_.reset();
            return false;
        }
        const ManagerControlGroup* group = group_.get();
        manager_.setChildProcessModifier([group, markBooted] {
            if (!group->enter())
                ::_exit(notConfined);
            if (markBooted
                && (::unshare(CLONE_NEWNS) != 0 || ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0
                    || ::mount("tmpfs", "/run/systemd", "tmpfs", MS_NOSUID | MS_NODEV, "mode=0755") != 0
                    || ::mkdir("/run/systemd/system", 0755) != 0))
                ::_exit(notMarked);
        });
        // Its warnings, which say why a unit is not run, go to the test's output, not to the
        // system's log.
        QProcessEnvironment managers = environment();
        managers.insert(QStringLiteral("SYSTEMD_LOG_TARGET"), QStringLiteral("console"));
        managers.insert(QStringLiteral("SYSTEMD_LOG_LEVEL"), QStringLiteral("warning"));
        manager_.setProcessEnvironment(managers);
        manager_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        manager_.setStandardOutputFile(QProcess::nullDevice());
        manager_.start(program(), {QStringLiteral("--user")});
        if (!manager_.waitForStarted(10000)) {
            whyNotReady_ = QStringLiteral("the manager did not start: ") + manager_.errorString();
            return false;
        }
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
        if (!ready_)
            whyNotReady_ = manager_.state() == QProcess::Running ? QStringLiteral("the manager did not answer on its bus")
                : manager_.exitCode() == notConfined ? QStringLiteral("the manager could not enter its control group")
                : manager_.exitCode() == notMarked   ? QStringLiteral("the manager's mount namespace could not be made")
                                                     : QStringLiteral("the manager ended with code %1").arg(manager_.exitCode());
        return ready_;
    }
    // Stops the manager, and every service it runs with it.
    void stop()
    {
        endProcess(manager_);
        // What it left running goes with its control group.
        group_.reset();
        ready_ = false;
    }

    bool ready() const { return ready_; }
    qint64 processId() const { return manager_.processId(); }
    // Why the manager is not ready, once a start failed.
    const QString& whyNotReady() const { return whyNotReady_; }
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
    // Has the manager's bus read the tests' configuration: a drop-in of its own for the bus's
    // service, which the manager reads from its configuration folder.
    void writeBusOfItsOwn() const
    {
        const QString daemon = QStandardPaths::findExecutable(QStringLiteral("dbus-daemon"));
        const QString dropIns = path("config/systemd/user/dbus.service.d");
        QFile configuration(path("bus.conf"));
        QFile dropIn(QDir(dropIns).filePath(QStringLiteral("tests-own-bus.conf")));
        if (daemon.isEmpty() || !QDir().mkpath(dropIns) || !configuration.open(QIODevice::WriteOnly)
            || !dropIn.open(QIODevice::WriteOnly))
            return;
        // The manager hands the bus its socket, whatever the configuration says.
        configuration.write(testBusConfiguration(path("bus-services"), QStringLiteral("unix:tmpdir=/tmp")).toUtf8());
        dropIn.write(QStringLiteral("[Service]\nExecStart=\nExecStart=%1 --config-file=%2 --address=systemd: --nofork "
                                    "--nopidfile --systemd-activation --syslog-only\n")
                         .arg(daemon, configuration.fileName())
                         .toUtf8());
    }

    // The exit codes of a child that could not be made ready to run the manager.
    static constexpr int notConfined = 125;
    static constexpr int notMarked = 124;

    QTemporaryDir root_;
    QProcessEnvironment extra_;
    std::unique_ptr<ManagerControlGroup> group_;
    QProcess manager_;
    bool ready_ = false;
    QString whyNotReady_;
};
