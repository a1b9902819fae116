#pragma once

#include <QDateTime>
#include <QHash>
#include <QString>

#include <cstddef>

namespace data {

// A point in time to the microsecond that also remembers whether it is held in UTC or in local
// time. QDateTime keeps milliseconds only, so stored values are read and written through this.
// Two values are equal when they denote the same instant and are held in the same zone kind.
class DateTimeValue {
public:
    enum class Zone { Utc, Local };

    // The epoch, held in UTC.
    DateTimeValue() = default;

    static DateTimeValue utc(qint64 microsecondsSinceEpoch);
    static DateTimeValue local(qint64 microsecondsSinceEpoch);
    // Whole milliseconds since the epoch; local unless told otherwise (the record-map form).
    static DateTimeValue fromMillisecondsSinceEpoch(qint64 milliseconds, Zone zone = Zone::Local);
    // The moment, whole milliseconds, as a UTC value (how a change's time is kept).
    static DateTimeValue utcAt(const QDateTime& moment);
    // Held in UTC when the QDateTime is UTC (or has an offset), local otherwise.
    static DateTimeValue fromQDateTime(const QDateTime& dateTime);
    // A local value from a local calendar date and wall-clock time.
    static DateTimeValue fromLocal(QDate date, QTime time, int microsecond = 0);

    // ISO-8601 text: a year of four to six digits with an optional sign, month and day with
    // optional hyphens, optionally a blank or "T" and a time with optional fraction, optionally
    // a zone ("Z" or an offset). With a zone the value is that instant held in UTC, without one
    // the local time it names. Years count astronomically, as ISO 8601 does: 0000 is 1 BC and
    // -0001 is 2 BC. Throws FormatError when the text does not parse or names an instant beyond
    // the microseconds the type holds (about 292,000 years either side of 1970).
    static DateTimeValue parseIso(const QString& text);

    // Whether the text has the form of a date alone, with no time of day, as parseIso reads one:
    // a day, which names an instant only in some zone. Says nothing of whether the date exists.
    static bool isDateOnly(const QString& text);

    // The stored text form (see toSql) read back: a text that ends in a zone offset (a bare date
    // counts) becomes local time, any other text is UTC. Throws FormatError.
    static DateTimeValue fromSql(const QString& text);

    qint64 microsecondsSinceEpoch() const { return micros_; }
    // Whole milliseconds, rounded toward the past.
    qint64 millisecondsSinceEpoch() const;
    Zone zone() const { return zone_; }
    bool isUtc() const { return zone_ == Zone::Utc; }

    DateTimeValue toUtc() const { return {micros_, Zone::Utc}; }
    DateTimeValue toLocal() const { return {micros_, Zone::Local}; }
    // The same instant in milliseconds, as UTC or local time like this value.
    QDateTime toQDateTime() const;

    // Offset from UTC in seconds of the local zone at this instant (0 for a UTC value).
    int offsetFromUtc() const;

    // The stored text: UTC as 2024-03-05T14:07:09.123Z, local as 2024-03-05T09:07:09.123 -05:00;
    // three more digits when the microseconds are not zero. A local value whose offset is not a
    // whole number of minutes (local mean time of old dates) is written in the UTC form, which
    // names the same instant and reads back everywhere.
    QString toSql() const;

    // The text form of rows: 2024-03-05 14:07:09.123 with "Z" after a UTC value.
    QString toString() const;

    bool operator==(const DateTimeValue&) const = default;

private:
    DateTimeValue(qint64 micros, Zone zone) : micros_(micros), zone_(zone) {}

    qint64 micros_ = 0;
    Zone zone_ = Zone::Utc;
};

size_t qHash(const DateTimeValue& value, size_t seed = 0);

} // namespace data
