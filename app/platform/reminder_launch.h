#pragma once

#include <QString>
#include <QStringList>

#include <optional>

namespace platform {

// A reminder whose time has come, as the program is told to show it: the service manager's name
// for the reminder's units (which carries its id), the payload handed back when the user opens
// it, and its two lines.
struct DueReminder {
    QString unit;
    int id = 0;
    QString payload;
    QString title;
    QString body;

    bool operator==(const DueReminder&) const = default;
};

// The arguments, after the program's path, that have the program show a due reminder and end:
// the option, then the unit, the payload, the title and the body, each one argument.
inline const QString showReminderOption = QStringLiteral("--show-reminder");
// The arguments that start the program from an opened reminder: the option, then the payload.
inline const QString openedReminderOption = QStringLiteral("--opened-reminder");

QStringList showReminderArguments(const QString& unit, const QString& payload, const QString& title,
                                  const QString& body);
// The due reminder the arguments name; none unless they are exactly those of
// showReminderArguments, with a unit that names a reminder.
std::optional<DueReminder> dueReminderFrom(const QStringList& arguments);

QStringList openedReminderArguments(const QString& payload);
// The payload of the reminder whose opening started the program; none when the arguments are not
// those of openedReminderArguments.
std::optional<QString> openedReminderPayload(const QStringList& arguments);

// The line with which the program turns down the arguments of a start, as it was given them,
// when they hold a reminder's option otherwise than showReminderArguments or
// openedReminderArguments make them (an empty payload included); none for arguments that hold
// neither option or hold one rightly. A due reminder's arguments are all of them; an opened
// reminder's are those the toolkit leaves (withoutToolkitOptions), so the toolkit's options may
// stand beside them.
std::optional<QString> reminderArgumentsRefusal(const QStringList& arguments);

// The name of a reminder's units: the prefix, the id, and a hash of what they hold, so that units
// of different content never share a name. The id of a name made so; none for any other name.
inline const QString reminderUnitPrefix = QStringLiteral("quelbrook-reminder-");
std::optional<int> reminderIdOfUnit(const QString& unit);

} // namespace platform
