/*
 * Waits by polling a condition between short passes of the Qt event loop, so queued signals and
 * timers still run on the waiting thread.
 */
#include "bench/event_wait.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>

namespace bench {

bool runEventsUntil(const std::function<bool()>& done, qint64 limitMs)
{
    QElapsedTimer limit;
    limit.start();
    while (!done()) {
        // The condition is tested before the limit, so one that already holds succeeds even with a
        // limit of zero.
        if (limit.elapsed() > limitMs)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    return true;
}

} // namespace bench
