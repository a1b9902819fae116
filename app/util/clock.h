#pragma once

#include <QDateTime>

#include <functional>

// The wall clock as a dependency, so tests of lockouts, reminders and "days ago" can pin time.
using Clock = std::function<QDateTime()>;

inline Clock systemClock()
{
    return [] { return QDateTime::currentDateTime(); };
}
