#pragma once

#include "app/platform/local_notifier.h"

#include <QByteArray>
#include <QString>

#include <optional>

namespace platform {

// The two unit files with which the user's service manager (systemd) shows a reminder at its time,
// also after a logout or a restart: a timer at the instant, in UTC, that the manager runs late
// when it was not running then (at the next login), and the service it starts, which runs the
// program with showReminderArguments. They hold the reminder's payload, title and body, the
// program's path and the instant, and nothing else.
struct ReminderUnits {
    // The name both share, before ".service" and ".timer" (reminderUnitPrefix, the id, a hash).
    QString name;
    QByteArray service;
    QByteArray timer;

    QString serviceFile() const { return name + QStringLiteral(".service"); }
    QString timerFile() const { return name + QStringLiteral(".timer"); }
};

// The units that run the program at the absolute path to show the request at its instant (to the
// second). Throws ArgumentError for a path that is not absolute or that the manager cannot run
// (canRunFromUnits), a negative id or an invalid instant, or a text holding a zero character,
// which a unit file cannot carry.
ReminderUnits reminderUnits(const QString& program, const NotificationRequest& request);

// The request that reminderUnits made the texts from, given their name; the channel is not kept
// and stays empty. None for texts that reminderUnits did not make.
std::optional<NotificationRequest> reminderOfUnits(const QString& name, const QByteArray& service,
                                                   const QByteArray& timer);

// Whether the manager runs a program at the path. It reads a "%" or a "$" there once written for
// it, but refuses to run a program whose path holds a quote, an apostrophe, a backslash or a
// control character, however written.
bool canRunFromUnits(const QString& program);

// One argument of a service's command line as the manager reads it back unchanged: in double
// quotes, with its backslashes, quotes and control characters written as escapes, and its "%"
// and "$" doubled, so that the manager neither expands a specifier or a variable in it nor
// breaks the line or the argument, and no shell ever sees it. Throws ArgumentError for a zero
// character.
QString quotedUnitArgument(const QString& argument);

} // namespace platform
