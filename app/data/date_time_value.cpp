/*
 * Converts instants, held as a signed count of microseconds since 1970, to and from text,
 * QDateTime and calendar fields. Reading goes through one pattern in parseIso: text with a zone is
 * computed with the day arithmetic here, while text without one goes through QDateTime, which
 * knows the local zone's rules. Writing runs the other way, from the count through civilFromMicros
 * into the fixed buffer of DateTimeText. The zone kind never changes the count, only how it is
 * shown, compared and hashed.
 */
#include "app/data/date_time_value.h"

#include "app/data/row_errors.h"
#include "app/util/local_days.h"

#include <QHashFunctions>
#include <QRegularExpression>

#include <limits>

namespace data {

namespace {

constexpr qint64 microsPerSecond = 1000000;
constexpr qint64 microsPerDay = 86400 * microsPerSecond;

// Rounds toward the past, where plain division rounds toward zero. Instants before 1970 depend on
// it: -1 / 1000 is 0, but floorDiv(-1, 1000) is -1, the millisecond that really holds that
// microsecond.
qint64 floorDiv(qint64 a, qint64 b)
{
    qint64 q = a / b;
    if ((a % b != 0) && ((a < 0) != (b < 0)))
        --q;
    return q;
}

// Years are counted astronomically, as ISO 8601 does: year 0 is 1 BC, year -1 is 2 BC.
bool isLeapYear(qint64 year)
{
    return year % 4 == 0 && (year % 100 != 0 || year % 400 == 0);
}

// The month indexes the table unchecked, so the caller must have proved it to be 1 to 12.
int daysInMonth(qint64 year, int month)
{
    static constexpr int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return month == 2 && isLeapYear(year) ? 29 : days[month - 1];
}

// QDate has no year 0: its year -1 is 1 BC.
int qDateYear(qint64 year)
{
    return int(year <= 0 ? year - 1 : year);
}

// Days since 1970-01-01 of a proleptic Gregorian date (valid for any year).
qint64 daysFromCivil(qint64 y, int m, int d)
{
    // Counts the year from March, so that a leap day falls at its end; January and February belong
    // to the year before.
    y -= m <= 2 ? 1 : 0;
    const qint64 era = floorDiv(y, 400);
    const qint64 yoe = y - era * 400;
    // With March as month 0, (153 * month + 2) / 5 is the number of days before that month: 0 for
    // March, 31 for April, 61 for May.
    const qint64 doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const qint64 doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    // 400 years always have 146097 days, and 719468 is the day number of 1970-01-01 counted from
    // 0000-03-01, so that date gives 0.
    return era * 146097 + doe - 719468;
}

struct Civil {
    qint64 year;
    int month;
    int day;
    int hour;
    int minute;
    int second;
    int millisecond;
    int microsecond;
};

// The calendar date and wall-clock time offsetSeconds ahead of the instant; the sum is taken
// apart in days and the rest, so that it cannot overflow at either end of the range.
Civil civilFromMicros(qint64 micros, int offsetSeconds = 0)
{
    // This division truncates, so the rest may be negative until floorDiv moves it into the day
    // before. For -1 with no offset, days goes from 0 to -1 and rest from -1 to 86399999999, which
    // is 1969-12-31 23:59:59.999999.
    qint64 days = micros / microsPerDay;
    qint64 rest = micros % microsPerDay + qint64(offsetSeconds) * microsPerSecond;
    days += floorDiv(rest, microsPerDay);
    rest -= floorDiv(rest, microsPerDay) * microsPerDay;
    const qint64 z = days + 719468;
    const qint64 era = floorDiv(z, 146097);
    const qint64 doe = z - era * 146097;
    // Takes the leap days out before dividing by 365, so the year stays within 0 to 399. On the
    // last day of an era, 146096 - 100 + 4 - 1 = 145999, which still gives 399 and not 400.
    const qint64 yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const qint64 doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const qint64 mp = (5 * doy + 2) / 153;
    Civil c{};
    c.day = int(doy - (153 * mp + 2) / 5 + 1);
    c.month = int(mp < 10 ? mp + 3 : mp - 9);
    c.year = yoe + era * 400 + (c.month <= 2 ? 1 : 0);
    c.hour = int(rest / (3600 * microsPerSecond));
    rest %= 3600 * microsPerSecond;
    c.minute = int(rest / (60 * microsPerSecond));
    rest %= 60 * microsPerSecond;
    c.second = int(rest / microsPerSecond);
    rest %= microsPerSecond;
    c.millisecond = int(rest / 1000);
    c.microsecond = int(rest % 1000);
    return c;
}

// The text of a date-time, written into a buffer of its own: one allocation per text, for the
// stamps and dates of every row written.
class DateTimeText {
public:
    // Fills the places from the right, with leading zeros. The value must not be negative, and
    // digits beyond the width are dropped.
    void digits(qint64 value, int width)
    {
        for (int i = width - 1; i >= 0; --i) {
            at_[i] = char16_t(u'0' + value % 10);
            value /= 10;
        }
        at_ += width;
    }
    void put(char16_t c) { *at_++ = c; }
    // Four digits for years 0 to 9999, else a sign and six digits.
    void year(qint64 year)
    {
        if (year >= 0 && year <= 9999) {
            digits(year, 4);
            return;
        }
        put(year < 0 ? u'-' : u'+');
        digits(year < 0 ? -year : year, 6);
    }
    void civil(const Civil& c, char16_t separator)
    {
        year(c.year);
        put(u'-');
        digits(c.month, 2);
        put(u'-');
        digits(c.day, 2);
        put(separator);
        digits(c.hour, 2);
        put(u':');
        digits(c.minute, 2);
        put(u':');
        digits(c.second, 2);
        put(u'.');
        digits(c.millisecond, 3);
        // Follows the milliseconds directly, making a six-digit fraction: 123 and 45 give
        // ".123045".
        if (c.microsecond != 0)
            digits(c.microsecond, 3);
    }
    QString text() const { return QString(reinterpret_cast<const QChar*>(buffer_), at_ - buffer_); }

private:
    // The longest text, a signed six-digit year with microseconds and an offset, takes 36
    // characters. Nothing here checks the end, so a longer form needs a larger buffer.
    char16_t buffer_[48];
    char16_t* at_ = buffer_;
};

int localOffsetSeconds(qint64 micros)
{
    return localOffsetAt(floorDiv(micros, 1000));
}

// The ISO-8601 forms parseIso reads; the fourth group is the hour, empty for a date alone.
const QRegularExpression& isoPattern()
{
    // Groups 1 to 3 are the date, 4 to 6 the time, 7 the fraction, 8 the whole zone and 9 to 11
    // the sign, hours and minutes of an offset. The zone sits inside the time group, so a date
    // alone cannot carry one. The callers use these numbers, so a new capturing group would shift
    // them.
    static const QRegularExpression pattern(QStringLiteral(
        R"(^([+-]?\d{4,6})-?(\d\d)-?(\d\d)(?:[ T](\d\d)(?::?(\d\d)(?::?(\d\d)(?:[.,](\d+))?)?)?( ?[zZ]| ?([-+])(\d\d)(?::?(\d\d))?)?)?$)"));
    return pattern;
}

[[noreturn]] void throwFormat()
{
    throw FormatError("The text is not a date and time in ISO-8601 form.");
}

// The microseconds when they fit the type; a text naming an instant beyond its range is as
// unreadable as any other, never a different instant.
qint64 heldMicros(__int128 micros)
{
    if (micros < std::numeric_limits<qint64>::min() || micros > std::numeric_limits<qint64>::max())
        throwFormat();
    return qint64(micros);
}

} // namespace

DateTimeValue DateTimeValue::utc(qint64 microsecondsSinceEpoch)
{
    return {microsecondsSinceEpoch, Zone::Utc};
}

DateTimeValue DateTimeValue::local(qint64 microsecondsSinceEpoch)
{
    return {microsecondsSinceEpoch, Zone::Local};
}

DateTimeValue DateTimeValue::fromMillisecondsSinceEpoch(qint64 milliseconds, Zone zone)
{
    return {milliseconds * 1000, zone};
}

DateTimeValue DateTimeValue::utcAt(const QDateTime& moment)
{
    return fromMillisecondsSinceEpoch(moment.toMSecsSinceEpoch(), Zone::Utc);
}

DateTimeValue DateTimeValue::fromQDateTime(const QDateTime& dateTime)
{
    const qint64 micros = dateTime.toMSecsSinceEpoch() * 1000;
    return {micros, dateTime.timeSpec() == Qt::LocalTime ? Zone::Local : Zone::Utc};
}

DateTimeValue DateTimeValue::fromLocal(QDate date, QTime time, int microsecond)
{
    const QDateTime local(date, time, Qt::LocalTime);
    if (!local.isValid())
        throw FormatError("The local date and time do not exist.");
    // The microseconds are added to the milliseconds the time already carries, so they are the
    // part below one millisecond.
    return {local.toMSecsSinceEpoch() * 1000 + microsecond, Zone::Local};
}

DateTimeValue DateTimeValue::parseIso(const QString& text)
{
    const QRegularExpressionMatch m = isoPattern().match(text);
    if (!m.hasMatch())
        throwFormat();
    const qint64 year = m.captured(1).toLongLong();
    const int month = m.captured(2).toInt();
    const int day = m.captured(3).toInt();
    const int hour = m.captured(4).isEmpty() ? 0 : m.captured(4).toInt();
    const int minute = m.captured(5).isEmpty() ? 0 : m.captured(5).toInt();
    const int second = m.captured(6).isEmpty() ? 0 : m.captured(6).toInt();
    // Cuts or pads the fraction to exactly six digits: "5" becomes 500000, "123456789" becomes
    // 123456 without rounding, and no fraction becomes 0.
    const QString fraction = m.captured(7).left(6).leftJustified(6, u'0');
    const int micro = fraction.toInt();
    // The month is tested first because daysInMonth uses it as an index. A leap second written as
    // 60 is refused.
    if (month < 1 || month > 12 || day < 1 || day > daysInMonth(year, month) || hour > 23 || minute > 59
        || second > 59)
        throwFormat();

    const bool hasZone = !m.captured(8).isEmpty();
    if (!hasZone) {
        const QDateTime local(QDate(qDateYear(year), month, day), QTime(hour, minute, second), Qt::LocalTime);
        if (!local.isValid())
            throwFormat();
        return {heldMicros(__int128(local.toMSecsSinceEpoch()) * 1000 + micro), Zone::Local};
    }
    // The seconds fit 64 bits, but a year such as 999999 gives about 3.1e19 microseconds, beyond
    // the type. The wide product lets heldMicros judge the range once the offset is applied.
    __int128 micros = __int128(daysFromCivil(year, month, day) * 86400 + hour * 3600 + minute * 60 + second)
            * microsPerSecond + micro;
    if (!m.captured(9).isEmpty()) {
        const int offsetHours = m.captured(10).toInt();
        const int offsetMinutes = m.captured(11).isEmpty() ? 0 : m.captured(11).toInt();
        const qint64 offset = (offsetHours * 3600 + offsetMinutes * 60) * microsPerSecond;
        // An offset is what local time is ahead of UTC, so it is taken off again: 09:07 -05:00
        // becomes 14:07 UTC.
        micros += m.captured(9) == u"-" ? offset : -offset;
    }
    return {heldMicros(micros), Zone::Utc};
}

bool DateTimeValue::isDateOnly(const QString& text)
{
    const QRegularExpressionMatch m = isoPattern().match(text);
    return m.hasMatch() && m.captured(4).isEmpty();
}

DateTimeValue DateTimeValue::fromSql(const QString& text)
{
    static const QRegularExpression offsetAtEnd(QStringLiteral(R"( ?([-+])(\d\d)(?::?(\d\d))?$)"));
    // The end of a bare date such as 2024-03-05 matches too, as "-05". parseIso then finds no zone
    // in it and reads local midnight.
    if (offsetAtEnd.match(text).hasMatch())
        return parseIso(text).toLocal();
    if (text.endsWith(u'Z'))
        return parseIso(text).toUtc();
    return parseIso(text + u'Z').toUtc();
}

qint64 DateTimeValue::millisecondsSinceEpoch() const
{
    return floorDiv(micros_, 1000);
}

QDateTime DateTimeValue::toQDateTime() const
{
    return QDateTime::fromMSecsSinceEpoch(millisecondsSinceEpoch(), isUtc() ? Qt::UTC : Qt::LocalTime);
}

int DateTimeValue::offsetFromUtc() const
{
    return isUtc() ? 0 : localOffsetSeconds(micros_);
}

QString DateTimeValue::toSql() const
{
    const int offset = offsetFromUtc();
    DateTimeText text;
    // A UTC value needs its own test: its offset of 0 would otherwise be written as +00:00, which
    // fromSql reads back as local.
    if (isUtc() || offset % 60 != 0) {
        text.civil(civilFromMicros(micros_), u'T');
        text.put(u'Z');
        return text.text();
    }
    // The sign is written apart from the size, so an offset of -1800 seconds keeps its minus as
    // -00:30.
    const int minutes = offset < 0 ? -offset / 60 : offset / 60;
    text.civil(civilFromMicros(micros_, offset), u'T');
    text.put(u' ');
    text.put(offset < 0 ? u'-' : u'+');
    text.digits(minutes / 60, 2);
    text.put(u':');
    text.digits(minutes % 60, 2);
    return text.text();
}

QString DateTimeValue::toString() const
{
    DateTimeText text;
    text.civil(civilFromMicros(micros_, offsetFromUtc()), u' ');
    if (isUtc())
        text.put(u'Z');
    return text.text();
}

size_t qHash(const DateTimeValue& value, size_t seed)
{
    return qHashMulti(seed, value.microsecondsSinceEpoch(), value.isUtc());
}

} // namespace data
