/*
 * Builds and reads back the command lines that start the program for a reminder: one form shows a
 * due reminder, the other reports an opened one. Each reader checks the count and the leading
 * option, so the lists must come without the program's name. reminderArgumentsRefusal() turns an
 * option used in the wrong form into a sentence for the user.
 */
#include "app/platform/reminder_launch.h"

#include "app/platform/toolkit_options.h"

#include <QRegularExpression>

namespace platform {

QStringList showReminderArguments(const QString& unit, const QString& payload, const QString& title,
                                  const QString& body)
{
    return {showReminderOption, unit, payload, title, body};
}

std::optional<DueReminder> dueReminderFrom(const QStringList& arguments)
{
    if (arguments.size() != 5 || arguments.front() != showReminderOption)
        return std::nullopt;
    // The id is not passed on its own: it is read from the unit's name, and a name of another
    // shape rejects the whole list.
    const std::optional<int> id = reminderIdOfUnit(arguments[1]);
    if (!id)
        return std::nullopt;
    return DueReminder{arguments[1], *id, arguments[2], arguments[3], arguments[4]};
}

QStringList openedReminderArguments(const QString& payload)
{
    return {openedReminderOption, payload};
}

std::optional<QString> openedReminderPayload(const QStringList& arguments)
{
    if (arguments.size() != 2 || arguments.front() != openedReminderOption)
        return std::nullopt;
    return arguments.back();
}

std::optional<QString> reminderArgumentsRefusal(const QStringList& arguments)
{
    if (arguments.contains(showReminderOption) && !dueReminderFrom(arguments))
        return QStringLiteral("Quelbrook: %1 takes a reminder's unit name, its payload, its title and its body, and "
                              "nothing else.")
            .arg(showReminderOption);
    // The toolkit's options may stand beside an opened reminder's: the program starts the toolkit then.
    const QStringList own = withoutToolkitOptions(arguments);
    // openedReminderPayload() lets an empty payload through; value_or() makes it look like a
    // missing one, so both are refused.
    if (own.contains(openedReminderOption) && openedReminderPayload(own).value_or(QString()).isEmpty())
        return QStringLiteral("Quelbrook: %1 takes the payload of the reminder opened, and nothing else.")
            .arg(openedReminderOption);
    return std::nullopt;
}

std::optional<int> reminderIdOfUnit(const QString& unit)
{
    // Anchored at both ends: "$" alone lets a line break end the name.
    static const QRegularExpression name(QRegularExpression::anchoredPattern(
        QRegularExpression::escape(reminderUnitPrefix) + QStringLiteral("(\\d{1,9})-[0-9a-f]{16}")));
    const QRegularExpressionMatch match = name.match(unit);
    if (!match.hasMatch())
        return std::nullopt;
    // Nine digits at most fit an int, so toInt() cannot overflow: the prefix followed by
    // "42-00000000000000af" gives 42.
    return match.captured(1).toInt();
}

} // namespace platform
