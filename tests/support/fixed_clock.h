#pragma once

#include "app/util/clock.h"

#include <QDateTime>

// A clock that always reads the given time.
inline Clock fixedClock(QDateTime at)
{
    return [at] { return at; };
}
