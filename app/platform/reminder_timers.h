#pragma once

#include "app/platform/local_notifier.h"
#include "app/platform/reminder_units.h"

#include <QCoroTask>
#include <QDBusConnection>
#include <QString>
#include <QStringList>

#include <optional>
#include <utility>

namespace platform {

// The folder of the reminders' unit files: "reminders" in the program's data folder.
QString reminderFolder();

// The reminders handed to the user's service manager: their unit files in a folder of the
// program's that only the user may enter (the files open to the user alone), linked into the
// manager's own folder of units with the timers enabled, so that each comes at its time whether
// or not the program runs, and at the next login when the user was logged out or the computer off
// then. A reminder's units carry its content in their name (ReminderUnits), so units of one name
// never differ and the manager never needs to read its units again.
class ReminderTimers {
public:
    ReminderTimers(QDBusConnection bus, QString folder) : bus_(std::move(bus)), folder_(std::move(folder)) {}

    const QString& folder() const { return folder_; }
    // Makes the folder, open to the user alone, where it is missing. Throws FileSystemError, with
    // the system's reason, when it cannot be made.
    void makeFolder() const;

    // Writes the units into the folder, links and enables them and starts the timer. A failure
    // takes back what was made, then throws ServiceManagerError or FileSystemError.
    QCoro::Task<> add(ReminderUnits units) const;
    // Takes a reminder back: stops the timer of the units of the name, and their service with the
    // reminder it shows, has the manager forget the timer's last run, unlinks both and deletes
    // their files. Throws ServiceManagerError when the manager refuses; the files then stay for a
    // later removal.
    QCoro::Task<> remove(QString name) const;
    // What a reminder's own service does as it ends: the same, but for stopping the service.
    QCoro::Task<> removeEnding(QString name) const;
    // The names of the reminders' units in the folder.
    QStringList names() const;
    // The reminder of the units of the name; none when their files are missing, are not plain
    // files (only those are opened: a pipe's open would wait for good), cannot be read or are not a
    // reminder's units.
    std::optional<NotificationRequest> reminderOf(const QString& name) const;
    // The names of units in the folder that hold no reminder: one of the pair missing, or a pair
    // that does not read as a reminder's (empty, cut short by a kill while it was written, or
    // something other than a plain file under a unit's name).
    QStringList brokenNames() const;

    // For when no service manager runs: deletes the reminders' unit files in the folder, and the
    // links to them that the manager's folder of units keeps, so that none comes when one runs
    // again.
    static void removeWithoutManager(const QString& folder);

private:
    static QCoro::Task<> addWith(ReminderTimers timers, ReminderUnits units);
    enum class Service { stop, ending };
    static QCoro::Task<> removeWith(ReminderTimers timers, QString name, Service service);
    QString filePath(const QString& name) const;

    QDBusConnection bus_;
    QString folder_;
};

} // namespace platform
