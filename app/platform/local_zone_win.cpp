#include "app/platform/local_zone.h"

#include <QDateTime>

namespace platform {

// Qt's own conversion serves here: the load-once path is the Linux C library's.
void refreshLocalZone() {}

int localOffsetAt(qint64 msecsSinceEpoch)
{
    return QDateTime::fromMSecsSinceEpoch(msecsSinceEpoch, Qt::LocalTime).offsetFromUtc();
}

} // namespace platform
