/*
 * Subscribes to lock signals on two D-Bus buses and turns both into one Qt signal. Construction
 * finds the logind session path where it was not given, then subscribes to each source whose bus
 * is connected; either one may be absent without affecting the other. From then on the bus library
 * calls the slots. Nothing merges the sources, so a receiver may hear of the same lock twice.
 */
#include "app/platform/session_lock_watcher.h"

#include <QCoreApplication>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusReply>

namespace platform {

namespace {

const QString managerPath = QStringLiteral("/org/freedesktop/login1");
const QString managerInterface = QStringLiteral("org.freedesktop.login1.Manager");
const QString sessionInterface = QStringLiteral("org.freedesktop.login1.Session");
constexpr int callTimeoutMs = 2000;

// Blocks the calling thread until the reply or the timeout; an error, a timeout or a reply of
// another type all give an empty path.
QString callForPath(const QDBusConnection& bus, const QString& method, const QVariant& argument)
{
    QDBusMessage call = QDBusMessage::createMethodCall(SessionLockWatcher::logindService, managerPath,
                                                       managerInterface, method);
    call << argument;
    const QDBusReply<QDBusObjectPath> reply = bus.call(call, QDBus::Block, callTimeoutMs);
    return reply.isValid() ? reply.value().path() : QString();
}

} // namespace

SessionLockWatcher::SessionLockWatcher(QObject* parent) : QObject(parent)
{
    const QDBusConnection system = QDBusConnection::systemBus();
    watch(system, system.isConnected() ? ownSessionPath(system) : QString(),
          QDBusConnection::sessionBus());
}

SessionLockWatcher::SessionLockWatcher(const QDBusConnection& logindBus, const QString& sessionPath,
                                       const QDBusConnection& sessionBus, QObject* parent)
    : QObject(parent)
{
    watch(logindBus, sessionPath, sessionBus);
}

QString SessionLockWatcher::ownSessionPath(const QDBusConnection& logindBus)
{
    if (!logindBus.isConnected())
        return {};
    // The cast matters: D-Bus matches argument types exactly, and logind takes the process id as
    // an unsigned 32-bit number. A process outside any session gets an error here, so "auto" then
    // lets logind choose. With both calls timing out, the wait is about 4 seconds.
    QString path = callForPath(logindBus, QStringLiteral("GetSessionByPID"),
                               QVariant::fromValue(uint(QCoreApplication::applicationPid())));
    if (path.isEmpty())
        path = callForPath(logindBus, QStringLiteral("GetSession"), QStringLiteral("auto"));
    return path;
}

void SessionLockWatcher::watch(const QDBusConnection& logindBus, const QString& sessionPath,
                               const QDBusConnection& sessionBus)
{
    if (logindBus.isConnected() && !sessionPath.isEmpty()) {
        // Naming the service makes the bus library accept the signal only from the name's owner.
        QDBusConnection bus = logindBus;
        watchesLogind_ = bus.connect(logindService, sessionPath, sessionInterface,
                                     QStringLiteral("Lock"), this, SLOT(onLogindLock()));
    }
    if (sessionBus.isConnected()) {
        QDBusConnection bus = sessionBus;
        // The empty service and path match any sender and any object path; only the interface and
        // the signal name must fit.
        const bool freedesktop = bus.connect(
            QString(), QString(), QStringLiteral("org.freedesktop.ScreenSaver"),
            QStringLiteral("ActiveChanged"), this, SLOT(onScreenSaverActiveChanged(bool)));
        const bool gnome = bus.connect(
            QString(), QString(), QStringLiteral("org.gnome.ScreenSaver"),
            QStringLiteral("ActiveChanged"), this, SLOT(onScreenSaverActiveChanged(bool)));
        // Tells that a subscription was made, not that a screensaver is running.
        watchesScreenSaver_ = freedesktop || gnome;
    }
}

void SessionLockWatcher::onLogindLock()
{
    emit sessionLocked();
}

void SessionLockWatcher::onScreenSaverActiveChanged(bool active)
{
    if (active)
        emit sessionLocked();
}

} // namespace platform

#include "moc_session_lock_watcher.cpp"
