#include "app/platform/reminder_units.h"

#include "app/platform/reminder_launch.h"
#include "app/util/errors.h"

#include <QCryptographicHash>
#include <QDir>
#include <QStringList>
#include <QTimeZone>

namespace platform {

namespace {

const QString description = QStringLiteral("Description=Quelbrook reminder\n");
const QString execStart = QStringLiteral("ExecStart=");
const QString onCalendar = QStringLiteral("OnCalendar=");
const QString instantFormat = QStringLiteral("yyyy-MM-dd HH:mm:ss");
const QString utc = QStringLiteral(" UTC");
// The manager puts the unit's own name here: the program learns which units to remove.
const QString ownNameSpecifier = QStringLiteral("%N");

// The path of a program the manager can run (canRunFromUnits) as it reads the program to run,
// the first word of a command: it expands specifiers there, but no variables.
QString quotedUnitProgram(const QString& program)
{
    return u'"' + QString(program).replace(u'%', QStringLiteral("%%")) + u'"';
}

QString serviceText(const QString& program, const NotificationRequest& request)
{
    // "@": the program to run, then its own name, which the manager reads as an argument.
    QStringList command{u'@' + quotedUnitProgram(program), quotedUnitArgument(program)};
    for (const QString& argument : showReminderArguments(ownNameSpecifier, request.payload, request.title, request.body))
        command << (argument == ownNameSpecifier ? u'"' + argument + u'"' : quotedUnitArgument(argument));
    return QStringLiteral("[Unit]\n") + description + QStringLiteral("\n[Service]\n") + execStart + command.join(u' ')
        + u'\n';
}

QString timerText(const QDateTime& at)
{
    return QStringLiteral("[Unit]\n") + description + QStringLiteral("\n[Timer]\n") + onCalendar
        + at.toUTC().toString(instantFormat) + utc
        + QStringLiteral("\nPersistent=true\nAccuracySec=1s\n\n[Install]\nWantedBy=timers.target\n");
}

// The line of the text that starts with the key, without the key; none when there is none.
std::optional<QString> valueOf(const QString& text, const QString& key)
{
    for (const QString& line : text.split(u'\n')) {
        if (line.startsWith(key))
            return line.mid(key.size());
    }
    return std::nullopt;
}

// The arguments of a command line written with quotedUnitArgument; none for any other line.
std::optional<QStringList> unquotedArguments(const QString& line)
{
    QStringList arguments;
    qsizetype at = 0;
    while (at < line.size()) {
        if (!arguments.isEmpty()) {
            if (line[at] != u' ')
                return std::nullopt;
            ++at;
        }
        if (at >= line.size() || line[at] != u'"')
            return std::nullopt;
        QString argument;
        for (++at;; ++at) {
            if (at >= line.size())
                return std::nullopt;
            const QChar c = line[at];
            if (c == u'"')
                break;
            if ((c == u'%' || c == u'$') && at + 1 < line.size() && line[at + 1] == c) {
                argument += c;
                ++at;
            } else if (c == u'\\' && at + 1 < line.size()) {
                const QChar escaped = line[++at];
                if (escaped == u'n')
                    argument += u'\n';
                else if (escaped == u't')
                    argument += u'\t';
                else if (escaped == u'r')
                    argument += u'\r';
                else if (escaped == u'x' && at + 2 < line.size()) {
                    bool hex = false;
                    argument += QChar(line.mid(at + 1, 2).toUShort(&hex, 16));
                    if (!hex)
                        return std::nullopt;
                    at += 2;
                } else
                    argument += escaped;
            } else {
                argument += c;
            }
        }
        ++at;
        arguments << argument;
    }
    return arguments;
}

} // namespace

bool canRunFromUnits(const QString& program)
{
    for (const QChar c : program) {
        if (c.unicode() < 0x20 || c.unicode() == 0x7f || c == u'"' || c == u'\'' || c == u'\\')
            return false;
    }
    return true;
}

QString quotedUnitArgument(const QString& argument)
{
    QString quoted(u'"');
    for (const QChar c : argument) {
        switch (c.unicode()) {
        case 0:
            throw ArgumentError("A unit file cannot carry a zero character.");
        case '\\':
            quoted += QStringLiteral("\\\\");
            break;
        case '"':
            quoted += QStringLiteral("\\\"");
            break;
        case '\n':
            quoted += QStringLiteral("\\n");
            break;
        case '\t':
            quoted += QStringLiteral("\\t");
            break;
        case '\r':
            quoted += QStringLiteral("\\r");
            break;
        case '%':
            quoted += QStringLiteral("%%");
            break;
        case '$':
            quoted += QStringLiteral("$$");
            break;
        default:
            if (c.unicode() < 0x20 || c.unicode() == 0x7f)
                quoted += QStringLiteral("\\x%1").arg(c.unicode(), 2, 16, QChar(u'0'));
            else
                quoted += c;
        }
    }
    return quoted + u'"';
}

ReminderUnits reminderUnits(const QString& program, const NotificationRequest& request)
{
    if (!QDir::isAbsolutePath(program))
        throw ArgumentError("A reminder's program must be named by its absolute path.");
    if (!canRunFromUnits(program))
        throw ArgumentError("The manager runs no program whose path holds a quote, a backslash or a control character.");
    if (request.id < 0 || !request.at.isValid())
        throw ArgumentError("A reminder needs an id and a time.");
    const QByteArray service = serviceText(program, request).toUtf8();
    const QByteArray timer = timerText(request.at).toUtf8();
    const QByteArray hash = QCryptographicHash::hash(service + timer, QCryptographicHash::Sha256).toHex().left(16);
    return ReminderUnits{reminderUnitPrefix + QString::number(request.id) + u'-' + QString::fromLatin1(hash), service,
                         timer};
}

std::optional<NotificationRequest> reminderOfUnits(const QString& name, const QByteArray& service,
                                                   const QByteArray& timer)
{
    const std::optional<int> id = reminderIdOfUnit(name);
    const std::optional<QString> command = valueOf(QString::fromUtf8(service), execStart);
    const std::optional<QString> instant = valueOf(QString::fromUtf8(timer), onCalendar);
    if (!id || !command || !instant || !instant->endsWith(utc))
        return std::nullopt;
    // The program to run, read as its name is (which the text made again then checks), its name,
    // the option, the unit, the payload, the title and the body.
    const std::optional<QStringList> arguments =
        command->startsWith(u'@') ? unquotedArguments(command->mid(1)) : std::nullopt;
    if (!arguments || arguments->size() != 7)
        return std::nullopt;
    QDateTime at = QDateTime::fromString(instant->chopped(utc.size()), instantFormat);
    at.setTimeZone(QTimeZone::utc());
    const NotificationRequest request{*id, arguments->at(5), arguments->at(6), arguments->at(4), at, {}};
    // Only what these units would be made from again, unchanged, is a reminder of the program's.
    try {
        const ReminderUnits again = reminderUnits(arguments->at(1), request);
        if (again.name != name || again.service != service || again.timer != timer)
            return std::nullopt;
    } catch (const ArgumentError&) {
        // Not recorded: texts of anything else are not a reminder; the caller passes them over.
        return std::nullopt;
    }
    return request;
}

} // namespace platform
