#pragma once

#include <QDBusConnection>
#include <QObject>
#include <QString>

namespace platform {

// Tells when the desktop session is locked: the Lock signal of this process's own logind
// session (accepted only from org.freedesktop.login1) and the screensaver's ActiveChanged(true)
// on the session bus.
class SessionLockWatcher : public QObject {
    Q_OBJECT
public:
    static inline const QString logindService = QStringLiteral("org.freedesktop.login1");

    // Watches the system bus's logind and the session bus's screensaver.
    explicit SessionLockWatcher(QObject* parent = nullptr);
    // Watches the given buses; an empty session path leaves logind unwatched.
    SessionLockWatcher(const QDBusConnection& logindBus, const QString& sessionPath,
                       const QDBusConnection& sessionBus, QObject* parent = nullptr);

    bool watchesLogind() const { return watchesLogind_; }
    bool watchesScreenSaver() const { return watchesScreenSaver_; }
    // False when neither source could be watched: no session lock will ever be reported.
    bool isWatching() const { return watchesLogind_ || watchesScreenSaver_; }

    // The object path of this process's logind session on the bus, or empty when there is none.
    static QString ownSessionPath(const QDBusConnection& logindBus);

signals:
    void sessionLocked();

private slots:
    void onLogindLock();
    void onScreenSaverActiveChanged(bool active);

private:
    void watch(const QDBusConnection& logindBus, const QString& sessionPath,
               const QDBusConnection& sessionBus);

    bool watchesLogind_ = false;
    bool watchesScreenSaver_ = false;
};

} // namespace platform
