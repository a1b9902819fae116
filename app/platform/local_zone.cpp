#include "app/platform/local_zone.h"

#include <QDateTime>

namespace platform {

namespace {

constexpr qint64 kMsecsPerDay = 86'400'000;
constexpr qint64 kEpochJulianDay = 2'440'588; // 1970-01-01

qint64 floorDiv(qint64 a, qint64 b)
{
    const qint64 q = a / b;
    return (a % b != 0 && (a < 0) != (b < 0)) ? q - 1 : q;
}

} // namespace

qint64 localStartOfDay(QDate date)
{
    // The date's midnight read as UTC, less the offset in force there. Taken only where the zone
    // keeps that one offset from a day before to a day after, so that the local midnight exists
    // and comes once; other days, and dates far from ours, are asked of Qt.
    if (date.year() >= 1 && date.year() <= 9999) {
        const qint64 utcMidnight = (date.toJulianDay() - kEpochJulianDay) * kMsecsPerDay;
        const int offset = localOffsetAt(utcMidnight);
        const qint64 start = utcMidnight - qint64(offset) * 1000;
        if (localOffsetAt(start) == offset && localOffsetAt(start - kMsecsPerDay) == offset
            && localOffsetAt(start + kMsecsPerDay) == offset)
            return start;
    }
    return date.startOfDay().toMSecsSinceEpoch();
}

QDate localDateAt(qint64 msecsSinceEpoch)
{
    const qint64 local = msecsSinceEpoch + qint64(localOffsetAt(msecsSinceEpoch)) * 1000;
    return QDate::fromJulianDay(floorDiv(local, kMsecsPerDay) + kEpochJulianDay);
}

} // namespace platform
