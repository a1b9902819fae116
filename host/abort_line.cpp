/*
 * Turns a count of seconds into a calendar date and time by integer arithmetic and writes it, with
 * the abort sentence, into the caller's buffer. formatAbortLine takes the fields from civilTime
 * and passes them through a LineWriter, whose overflow flag is looked at once, at the end. The
 * result carries no terminating null, so callers need the returned length.
 */
#include "host/abort_line.h"

namespace host {

namespace {

struct CivilTime {
    long long year;
    unsigned month, day, hour, minute, second;
};

long long floorDiv(long long value, long long divisor)
{
    // Division truncates towards zero, so a negative remainder takes one more off: second -1 falls
    // on day -1, at 23:59:59. Holds for positive divisors.
    return value / divisor - (value % divisor < 0 ? 1 : 0);
}

// The proleptic Gregorian date and time of a count of seconds since 1970-01-01T00:00:00.
CivilTime civilTime(long long seconds)
{
    const long long days = floorDiv(seconds, 86400);
    const long long inDay = seconds - days * 86400;
    // Days are counted in 400-year eras starting on 0000-03-01, so that leap days end a year.
    const long long shifted = days + 719468;
    const long long era = floorDiv(shifted, 146097);
    const long long dayOfEra = shifted - era * 146097;
    // Leap days are taken out before dividing by 365: day 1460, the first leap day, gives 1459 /
    // 365 = 3 and still ends year 3, while day 1461 opens year 4.
    const long long yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
    const long long dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    // From March on, five months make 153 days. Day 31 gives month 157 / 153 = 1, April, and below
    // it day 31 - 31 + 1 = 1.
    const long long monthFromMarch = (5 * dayOfYear + 2) / 153;
    const unsigned day = unsigned(dayOfYear - (153 * monthFromMarch + 2) / 5 + 1);
    const unsigned month = unsigned(monthFromMarch < 10 ? monthFromMarch + 3 : monthFromMarch - 9);
    // January and February end a year counted from March, so they belong to the next calendar
    // year.
    const long long year = yearOfEra + era * 400 + (month <= 2 ? 1 : 0);
    return {year, month, day, unsigned(inDay / 3600), unsigned(inDay / 60 % 60), unsigned(inDay % 60)};
}

// Appends bytes while they fit; remembers when they did not.
struct LineWriter {
    char* buffer;
    std::size_t capacity;
    std::size_t length = 0;
    bool overflow = false;

    void put(char c)
    {
        if (length < capacity)
            buffer[length++] = c;
        else
            overflow = true;
    }
    void text(const char* s)
    {
        while (*s)
            put(*s++);
    }
    void digits(unsigned long long value, int width)
    {
        char reversed[24];
        int count = 0;
        do {
            reversed[count++] = char('0' + value % 10);
            value /= 10;
        } while (value != 0 && count < 24);
        // The width is a minimum: 7 at width 2 becomes 07, and a longer number is written whole.
        for (int pad = count; pad < width; ++pad)
            put('0');
        while (count > 0)
            put(reversed[--count]);
    }
};

} // namespace

std::size_t formatAbortLine(char* buffer, std::size_t capacity, long long secondsSinceEpoch,
                            int utcOffsetSeconds)
{
    const CivilTime t = civilTime(secondsSinceEpoch + utcOffsetSeconds);
    LineWriter line{buffer, capacity};
    if (t.year < 0)
        line.put('-');
    line.digits(static_cast<unsigned long long>(t.year < 0 ? -t.year : t.year), 4);
    line.put('-');
    line.digits(t.month, 2);
    line.put('-');
    line.digits(t.day, 2);
    line.put('T');
    line.digits(t.hour, 2);
    line.put(':');
    line.digits(t.minute, 2);
    line.put(':');
    line.digits(t.second, 2);
    line.text(" native ");
    line.text(abortText);
    line.put('\n');
    return line.overflow ? 0 : line.length;
}

} // namespace host
