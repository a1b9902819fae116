/*
 * Records the path of each job the manager reports as removed and lets coroutines wait for one of
 * them. The slot fills the set before it wakes the waiters, which then look in the set again, so a
 * job that ended before the wait began is found at once.
 */
#include "app/platform/manager_job_watch.h"

#include "app/platform/user_service_manager.h"

#include <QCoroSignal>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDeadlineTimer>

namespace platform {

namespace {

const QString jobRemoved = QStringLiteral("JobRemoved");

} // namespace

ManagerJobWatch::ManagerJobWatch(QDBusConnection bus) : bus_(std::move(bus))
{
    bus_.connect(UserServiceManager::service, UserServiceManager::path, UserServiceManager::interface, jobRemoved, this,
                 SLOT(onJobRemoved(QDBusMessage)));
}

ManagerJobWatch::~ManagerJobWatch()
{
    bus_.disconnect(UserServiceManager::service, UserServiceManager::path, UserServiceManager::interface, jobRemoved,
                    this, SLOT(onJobRemoved(QDBusMessage)));
}

QCoro::Task<bool> ManagerJobWatch::ended(QString job, std::chrono::milliseconds patience)
{
    // One deadline covers the whole wait: with 5000 ms of patience, another job ending after 2000
    // ms leaves about 3000 ms for the next round.
    const QDeadlineTimer deadline(patience);
    while (!ended_.contains(job)) {
        if (deadline.hasExpired())
            co_return false;
        auto announced = qCoro(this, &ManagerJobWatch::jobEnded, std::chrono::milliseconds(deadline.remainingTime()));
        co_await announced;
    }
    // True means ended, not succeeded: the result that the signal carries is not kept.
    co_return true;
}

void ManagerJobWatch::onJobRemoved(const QDBusMessage& removed)
{
    // The job's number, its path, the unit and how it ended.
    ended_.insert(removed.arguments().value(1).value<QDBusObjectPath>().path());
    emit jobEnded();
}

} // namespace platform

#include "moc_manager_job_watch.cpp"
