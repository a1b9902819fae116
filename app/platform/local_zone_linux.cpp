#include "app/platform/local_zone.h"

#include <QDateTime>

#include <ctime>

namespace platform {

void refreshLocalZone()
{
    tzset();
}

int localOffsetAt(qint64 msecsSinceEpoch)
{
    // localtime_r() uses the zone loaded last and, unlike localtime() and Qt, does not load it again.
    const qint64 seconds = msecsSinceEpoch / 1000 - (msecsSinceEpoch % 1000 < 0 ? 1 : 0);
    const time_t at = time_t(seconds);
    tm local{};
    if (qint64(at) == seconds && localtime_r(&at, &local))
        return int(local.tm_gmtoff);
    return QDateTime::fromMSecsSinceEpoch(msecsSinceEpoch, Qt::LocalTime).offsetFromUtc();
}

} // namespace platform
