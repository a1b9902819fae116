#pragma once

#include <QDateTime>

// Noon of the moment's local calendar day, in milliseconds since the epoch: how a day chosen
// without a time is stored, so that it reads as the same day in any nearby zone.
inline qint64 localNoonMilliseconds(const QDateTime& moment)
{
    return QDateTime(moment.toLocalTime().date(), QTime(12, 0)).toMSecsSinceEpoch();
}
