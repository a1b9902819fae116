#pragma once

#include <QCoroTask>
#include <QDBusConnection>
#include <QString>
#include <QStringList>

#include <stdexcept>

namespace platform {

// The user's service manager refused a call or did not answer; the message says which and why.
class ServiceManagerError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The user's service manager (systemd's user instance) through its D-Bus interface on the
// session bus. Every call is made without starting a manager that is not running, and throws
// ServiceManagerError when it is refused or not answered.
class UserServiceManager {
public:
    static inline const QString service = QStringLiteral("org.freedesktop.systemd1");
    static inline const QString path = QStringLiteral("/org/freedesktop/systemd1");
    static inline const QString interface = QStringLiteral("org.freedesktop.systemd1.Manager");

    explicit UserServiceManager(QDBusConnection bus) : bus_(std::move(bus)) {}

    // Whether a manager holds its name on the bus; asked of the bus alone, which answers at once.
    bool present() const;
    // The manager's version.
    QCoro::Task<QString> version() const;
    // Links the unit files at the paths into the manager's own folder of units, and enables those
    // that say what wants them, replacing links of the same names.
    QCoro::Task<> enable(QStringList paths) const;
    // Removes every link to the units of the names from the manager's folder of units; names of
    // which it has none are no fault.
    QCoro::Task<> disable(QStringList names) const;
    // Starts the unit and waits until it has started (or failed to).
    QCoro::Task<> start(QString name) const;
    // Stops the unit and waits until it has stopped; one the manager does not know is no fault.
    QCoro::Task<> stop(QString name) const;
    // Forgets what the manager keeps of a stopped unit between its runs (a timer's last run); one
    // the manager does not know, or that keeps nothing, is no fault.
    QCoro::Task<> forgetState(QString name) const;
    // Moves the process into a scope unit of its own of the name, as a desktop does for a program
    // it starts, so that it no longer belongs to the unit that started it and outlives it.
    QCoro::Task<> moveIntoScope(QString name, uint pid, QString description) const;

private:
    QDBusConnection bus_;
};

} // namespace platform
