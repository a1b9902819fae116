#pragma once

#include <QDateTime>

// The moment the report tests make their reports at: 5 March 2026, 10:00 local time.
inline const QDateTime reportMoment(QDate(2026, 3, 5), QTime(10, 0));
