#pragma once

#include "app/platform/local_notifier.h"
#include "app/util/clock.h"
#include "app/util/scheduler.h"

#include <chrono>
#include <memory>
#include <vector>

namespace platform {

// The notification service of a host that cannot schedule notifications itself: the requests
// wait in the program, which shows them only while it runs and is never started by one. While any
// request waits it looks at the wall clock at least once a minute (a timer never spans a suspended
// machine) and shows each request whose instant has come, earliest first and once; a shown request
// no longer waits. A host's subclass shows a request and removes a shown one.
class ScheduledNotifier : public LocalNotifier {
public:
    // The longest wait between two looks at the wall clock.
    static constexpr std::chrono::milliseconds checkInterval{60'000};

    ScheduledNotifier(Clock clock, std::shared_ptr<Scheduler> scheduler, QObject* parent = nullptr);
    ~ScheduledNotifier() override;

    // Nothing launches the program from a notification: always none.
    QCoro::Task<std::optional<QString>> launchPayload() override;
    // Throws ArgumentError for an instant that is invalid or not in the future, and then leaves
    // the waiting requests as they were.
    QCoro::Task<> schedule(NotificationRequest request) override;
    // Drops the waiting request with the id, then dismisses its notification; none is no fault.
    QCoro::Task<> cancel(int id) override;
    // Earliest first; requests of the same instant in the order they were scheduled.
    QCoro::Task<std::vector<NotificationRequest>> pendingRequests() override;

protected:
    // Shows the request now.
    virtual void show(const NotificationRequest& request) = 0;
    // Removes the notification shown for the id, if one is.
    virtual void dismiss(int id) = 0;

private:
    void dropPending(int id);
    void arm();
    void check();

    Clock clock_;
    std::shared_ptr<Scheduler> scheduler_;
    std::vector<NotificationRequest> pending_;
    std::unique_ptr<ScheduledCall> nextCheck_;
};

} // namespace platform
