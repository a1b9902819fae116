/*
 * Converts between typed text and a QDateTime, checks a typed day against bounds and shapes the
 * text while it is typed. Typed text is read through digitsOf, so separators do not matter:
 * "03/04/2024", "03-04-2024" and "03042024" are the same day.
 */
#include "app/ui/widgets/typed_date.h"

#include <QTime>

namespace ui {

namespace {

const QString fullDateMessage = QStringLiteral("Enter the full date as MM/DD/YYYY or MMDDYYYY");

// Keeps ASCII digits alone; digits of other scripts are dropped like any separator.
QString digitsOf(const QString& text)
{
    QString digits;
    for (QChar c : text) {
        if (c >= u'0' && c <= u'9')
            digits += c;
    }
    return digits;
}

// The calendar's year for a typed year, and back: typed 0 is the year before 1.
int calendarYear(int typedYear)
{
    return typedYear == 0 ? -1 : typedYear;
}
// The calendar's year -1 is written as 0, so a typed 0000 comes back as 0000; positive years pass
// unchanged.
int writtenYear(int calendarYear)
{
    return calendarYear < 0 ? calendarYear + 1 : calendarYear;
}

} // namespace

QDateTime defaultFirstDate()
{
    return QDateTime(QDate(1800, 1, 1), QTime(0, 0));
}

QDateTime defaultLastDate()
{
    return QDateTime(QDate(QDate::currentDate().year() + 1, 12, 31), QTime(0, 0));
}

QDateTime atLocalNoon(const QDate& day)
{
    return QDateTime(day, QTime(12, 0));
}

std::optional<QDateTime> parseTypedDate(const QString& text)
{
    const QString digits = digitsOf(text);
    if (digits.size() != 8)
        return std::nullopt;
    const int month = digits.left(2).toInt();
    const int day = digits.mid(2, 2).toInt();
    const int year = digits.mid(4, 4).toInt();
    // A coarse check; the length of the month is left to isValid, which turns away 02/30/2024.
    if (month < 1 || month > 12 || day < 1 || day > 31)
        return std::nullopt;
    const QDate date(calendarYear(year), month, day);
    if (!date.isValid())
        return std::nullopt;
    return atLocalNoon(date);
}

QString typedDate(const QDateTime& date)
{
    const QDate day = date.date();
    return QStringLiteral("%1/%2/%3")
        .arg(day.month(), 2, 10, QLatin1Char('0'))
        .arg(day.day(), 2, 10, QLatin1Char('0'))
        .arg(writtenYear(day.year()), 4, 10, QLatin1Char('0'));
}

QString notRealDateMessage()
{
    return QStringLiteral("Not a real date. Use MM/DD/YYYY or MMDDYYYY");
}

std::optional<QString> typedDateError(const QString& text, const QDateTime& first, const QDateTime& last,
                                      bool complete)
{
    const qsizetype count = digitsOf(text).size();
    if (count == 0)
        return std::nullopt;
    // "12/3" has three digits: no error while typing, the full-date message once the entry is
    // complete.
    if (count < 8)
        return complete ? std::optional<QString>(fullDateMessage) : std::nullopt;
    // Nine or more digits also fail here, since parseTypedDate wants exactly eight, and get the
    // same message as 02/30/2024.
    const std::optional<QDateTime> date = parseTypedDate(text);
    if (!date)
        return notRealDateMessage();
    if (date->date() < first.date() || date->date() > last.date())
        return QStringLiteral("Use a date from %1 to %2")
            .arg(writtenYear(first.date().year()))
            .arg(writtenYear(last.date().year()));
    return std::nullopt;
}

bool sameDay(const std::optional<QDateTime>& a, const std::optional<QDateTime>& b)
{
    if (!a || !b)
        return !a && !b;
    return a->date() == b->date();
}

QString slashFormat(const QString& oldText, const QString& newText)
{
    QString digits = digitsOf(newText);
    const bool deletion = newText.size() < oldText.size();
    // Backspace on "12/" gives "12" with the same digits, so the 2 goes as well and the box shows
    // "1".
    if (deletion && digits == digitsOf(oldText) && !digits.isEmpty())
        digits.chop(1);
    digits = digits.left(8);
    QString result;
    for (qsizetype i = 0; i < digits.size(); ++i) {
        result += digits.at(i);
        const bool more = i + 1 < digits.size();
        // Typing "12" gives "12/" at once, but deleting the 3 of "12/3" gives "12", without a
        // slash at the end.
        if ((i == 1 || i == 3) && (more || !deletion))
            result += u'/';
    }
    if (deletion && result.endsWith(u'/'))
        result.chop(1);
    return result;
}

} // namespace ui
