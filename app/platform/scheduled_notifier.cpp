/*
 * Keeps the waiting notification requests sorted by instant and serves them with a single timer.
 * Scheduling and cancelling change the list and then arm the timer for its first entry; when it
 * fires, the check takes out what is due, arms again and shows it. A change of the list must be
 * followed by arming, or the timer keeps waiting for the old front entry.
 */
#include "app/platform/scheduled_notifier.h"

#include "app/util/errors.h"

#include <algorithm>

namespace platform {

ScheduledNotifier::ScheduledNotifier(Clock clock, std::shared_ptr<Scheduler> scheduler, QObject* parent)
    : LocalNotifier(parent), clock_(std::move(clock)), scheduler_(std::move(scheduler))
{
}

ScheduledNotifier::~ScheduledNotifier()
{
    nextCheck_.reset();
}

QCoro::Task<std::optional<QString>> ScheduledNotifier::launchPayload()
{
    co_return std::nullopt;
}

QCoro::Task<> ScheduledNotifier::schedule(NotificationRequest request)
{
    if (!request.at.isValid() || request.at <= clock_())
        throw ArgumentError("A notification must be scheduled for a time in the future.");
    // An id waits at most once: a later request replaces the earlier one.
    dropPending(request.id);
    // Lands behind equal instants: with 9:00, 10:00 and 10:00 waiting, a new 10:00 goes last.
    const auto place = std::upper_bound(pending_.begin(), pending_.end(), request.at,
                                        [](const QDateTime& at, const NotificationRequest& waiting) { return at < waiting.at; });
    pending_.insert(place, std::move(request));
    arm();
    co_return;
}

QCoro::Task<> ScheduledNotifier::cancel(int id)
{
    dropPending(id);
    arm();
    dismiss(id);
    co_return;
}

void ScheduledNotifier::dropPending(int id)
{
    std::erase_if(pending_, [id](const NotificationRequest& waiting) { return waiting.id == id; });
}

QCoro::Task<std::vector<NotificationRequest>> ScheduledNotifier::pendingRequests()
{
    // A copy: QCoro's Task moves from a non-const lvalue handed to co_return.
    std::vector<NotificationRequest> copy = pending_;
    co_return copy;
}

void ScheduledNotifier::arm()
{
    nextCheck_.reset();
    if (pending_.empty())
        return;
    const qint64 untilDue = std::max<qint64>(0, clock_().msecsTo(pending_.front().at));
    // A request 150 seconds away is reached in waits of 60, 60 and 30 seconds.
    const auto delay = std::min(std::chrono::milliseconds(untilDue), checkInterval);
    nextCheck_ = scheduler_->schedule(delay, [this] { check(); });
}

void ScheduledNotifier::check()
{
    const QDateTime now = clock_();
    std::vector<NotificationRequest> due;
    while (!pending_.empty() && pending_.front().at <= now) {
        due.push_back(std::move(pending_.front()));
        pending_.erase(pending_.begin());
    }
    // The due requests are in a local list by now, so scheduling or cancelling from show cannot
    // disturb the loop.
    arm();
    for (const NotificationRequest& request : due)
        show(request);
}

} // namespace platform
