#pragma once

#include <QDateTime>

// The moment the report tests make their reports at: 5 March 2026, 10:00 local time.
inline const QDateTime reportMoment(QDate(2026, 3, 5), QTime(10, 0));

// Milliseconds since the epoch of the hour (noon unless given) of a day, local time: how the
// collection stores a date.
inline qint64 localMs(int year, int month, int day, int hour = 12)
{
    return QDateTime(QDate(year, month, day), QTime(hour, 0)).toMSecsSinceEpoch();
}
