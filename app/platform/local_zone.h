#pragma once

#include <QDate>
#include <QtGlobal>

namespace platform {

// The machine's time zone as the C library last loaded it, for work that converts many values.
// Qt has the system check the zone again at every local conversion (a file's status read each
// time, most of what a conversion costs); these read the zone already loaded. A job calls
// refreshLocalZone() when it starts, so it follows a change of the machine's zone from its next
// start on. Each gives what Qt's local time gives for the same value.

void refreshLocalZone();

// Seconds east of UTC in force at the instant.
int localOffsetAt(qint64 msecsSinceEpoch);

// The instant the date's local day starts, as QDate::startOfDay() gives it.
qint64 localStartOfDay(QDate date);

// The local date at the instant.
QDate localDateAt(qint64 msecsSinceEpoch);

} // namespace platform
