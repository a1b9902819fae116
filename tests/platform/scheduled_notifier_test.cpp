/*
 * Checks how waiting notification requests are ordered, replaced, cancelled, refused and finally
 * shown, with no real time passing. Tests schedule through the fixture, which waits for each
 * coroutine to finish, then move a manual scheduler forward; requests that fall due reach the
 * recording subclass, whose lists the tests read back. The scheduler and the notifier's clock
 * share one time until a test sets a wall time of its own. From then on the two move separately,
 * which is how a sleeping machine is imitated.
 */
#include "app/platform/scheduled_notifier.h"

#include "app/util/errors.h"
#include "support/manual_scheduler.h"
#include "support/wait_for.h"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

using namespace std::chrono_literals;
using platform::NotificationRequest;
using platform::ScheduledNotifier;

namespace {

// The shared part with nothing of a host's around it: what it would show and dismiss is written
// down with the scheduler's time.
class WrittenDownNotifier : public ScheduledNotifier {
public:
    // The base gets a copy of the pointer and only then is the parameter moved into the member,
    // because bases are initialised before members. The two therefore share one scheduler.
    WrittenDownNotifier(Clock clock, std::shared_ptr<ManualScheduler> scheduler)
        : ScheduledNotifier(std::move(clock), scheduler), scheduler_(std::move(scheduler))
    {
    }
    QCoro::Task<> initialize(platform::NotifierSettings) override { co_return; }

    std::vector<NotificationRequest> shown;
    std::vector<QDateTime> shownAt;
    std::vector<int> dismissed;

protected:
    void show(const NotificationRequest& request) override
    {
        shown.push_back(request);
        // Read at the moment of the call, so a request shown late is recorded with the late time
        // and not with the one it asked for.
        shownAt.push_back(scheduler_->now);
    }
    void dismiss(int id) override { dismissed.push_back(id); }

private:
    std::shared_ptr<ManualScheduler> scheduler_;
};

// A notifier on a manual scheduler whose clock is the wall clock, unless a test moves the wall
// clock on its own, as a machine that sleeps does.
class ScheduledNotifierTest : public ::testing::Test {
protected:
    // Counts from the scheduler's present time, so the same argument gives a later instant after
    // an advance. Whole hours convert to minutes by themselves: 3 * 24h arrives as 4320 minutes
    // and adds 259200 seconds.
    QDateTime in(std::chrono::minutes fromNow) const { return scheduler->now.addSecs(fromNow.count() * 60); }
    NotificationRequest request(int id, std::chrono::minutes fromNow) const
    {
        return NotificationRequest{id,
                                   QStringLiteral("Title %1").arg(id),
                                   QStringLiteral("Body %1").arg(id),
                                   QStringLiteral("payload %1").arg(id),
                                   in(fromNow),
                                   {QStringLiteral("channel"), QStringLiteral("Channel"), QStringLiteral("About")}};
    }
    void schedule(NotificationRequest request) { await(notifier.schedule(std::move(request))); }
    std::vector<NotificationRequest> pending() { return await(notifier.pendingRequests()); }
    static std::vector<int> ids(const std::vector<NotificationRequest>& requests)
    {
        std::vector<int> result;
        for (const NotificationRequest& request : requests)
            result.push_back(request.id);
        return result;
    }

    std::shared_ptr<ManualScheduler> scheduler = std::make_shared<ManualScheduler>();
    // While empty, the notifier's clock follows the scheduler; once set, it stays put until the
    // test changes it.
    std::optional<QDateTime> wall;
    // Has to stay below the scheduler, since members are initialised in order of declaration and
    // this one is handed the finished pointer.
    WrittenDownNotifier notifier{[this] { return wall.value_or(scheduler->now); }, scheduler};
};

} // namespace

TEST_F(ScheduledNotifierTest, request_isShownOnceAtItsInstant)
{
    const NotificationRequest waiting = request(1000, 3 * 24h);
    schedule(waiting);
    EXPECT_EQ(pending(), std::vector<NotificationRequest>{waiting});

    // Stopping one second short shows that nothing comes early; the next second reaches the
    // instant exactly.
    scheduler->advance(3 * 24h - 1s);
    EXPECT_TRUE(notifier.shown.empty());
    scheduler->advance(1s);
    ASSERT_EQ(notifier.shown, std::vector<NotificationRequest>{waiting});
    EXPECT_EQ(notifier.shownAt.front(), waiting.at);
    EXPECT_TRUE(pending().empty());

    scheduler->advance(30 * 24h);
    EXPECT_EQ(notifier.shown.size(), 1u);
    EXPECT_EQ(scheduler->pending(), 0) << "nothing waits, so nothing looks at the clock";
    EXPECT_FALSE(await(notifier.launchPayload()).has_value());
}

// Requests 2 and 4 share the ten-minute instant, so the expected order also covers a tie: 2,
// scheduled first, stays ahead of 4.
TEST_F(ScheduledNotifierTest, requests_waitAndAreShownEarliestFirst)
{
    schedule(request(1, 30min));
    schedule(request(2, 10min));
    schedule(request(3, 20min));
    schedule(request(4, 10min));
    EXPECT_EQ(ids(pending()), (std::vector<int>{2, 4, 3, 1}));

    // Worked out before the advance, because afterwards in(10min) would mean seventy minutes from
    // the start.
    const std::vector<QDateTime> instants{in(10min), in(10min), in(20min), in(30min)};
    scheduler->advance(1h);
    EXPECT_EQ(ids(notifier.shown), (std::vector<int>{2, 4, 3, 1}));
    EXPECT_EQ(notifier.shownAt, instants);
}

TEST_F(ScheduledNotifierTest, schedulingAnIdAgain_replacesItsWaitingRequest)
{
    schedule(request(900, 60min));
    schedule(request(1000, 45min));
    // Moves 900 from sixty minutes to thirty, ahead of 1000 at forty-five, so the order shows that
    // the new time counts. The two hours that follow also pass the old time, where a leftover
    // request would appear as a third entry.
    NotificationRequest sooner = request(900, 30min);
    sooner.body = QStringLiteral("Sooner");
    schedule(sooner);
    EXPECT_EQ(ids(pending()), (std::vector<int>{900, 1000}));

    scheduler->advance(2h);
    ASSERT_EQ(ids(notifier.shown), (std::vector<int>{900, 1000}));
    EXPECT_EQ(notifier.shown.front().body, QStringLiteral("Sooner"));
    EXPECT_EQ(notifier.shownAt.front(), sooner.at);
}

TEST_F(ScheduledNotifierTest, cancel_dropsThatRequestAndDismissesItsNotification)
{
    schedule(request(1000, 5min));
    schedule(request(1001, 10min));
    schedule(request(1002, 15min));
    scheduler->advance(5min);
    ASSERT_EQ(ids(notifier.shown), std::vector<int>{1000});

    // Three cases in turn: one already shown, one still waiting and an id never scheduled. Each is
    // passed on to dismiss, whether or not anything was on show.
    await(notifier.cancel(1000));
    await(notifier.cancel(1001));
    await(notifier.cancel(4711));
    EXPECT_EQ(ids(pending()), std::vector<int>{1002});
    EXPECT_EQ(notifier.dismissed, (std::vector<int>{1000, 1001, 4711}));

    scheduler->advance(1h);
    EXPECT_EQ(ids(notifier.shown), (std::vector<int>{1000, 1002}));
}

TEST_F(ScheduledNotifierTest, instantThatIsPastOrInvalid_isRefusedAndChangesNothing)
{
    const NotificationRequest waiting = request(1000, 5min);
    schedule(waiting);
    const struct {
        const char* what;
        QDateTime at;
    } cases[] = {
        {"a minute ago", in(-1min)},
        {"now", in(0min)},
        {"no time", QDateTime()},
    };
    for (const auto& refused : cases) {
        // Carries the id of the waiting request, so a notifier that dropped the old one before
        // checking the new time would fail here. An instant equal to the clock is refused too: it
        // must lie in the future.
        NotificationRequest replacement = request(1000, 5min);
        replacement.at = refused.at;
        EXPECT_THROW(schedule(replacement), ArgumentError) << refused.what;
        EXPECT_EQ(pending(), std::vector<NotificationRequest>{waiting}) << refused.what;
    }
    scheduler->advance(5min);
    EXPECT_EQ(ids(notifier.shown), std::vector<int>{1000});
}

TEST_F(ScheduledNotifierTest, machineThatSleptPastTheInstant_showsAtTheNextLookAtTheClock)
{
    // The timers stand still while the machine sleeps; the wall clock does not.
    wall = scheduler->now;
    schedule(request(1000, 60 * 24h));
    scheduler->advance(ScheduledNotifier::checkInterval);
    EXPECT_TRUE(notifier.shown.empty()) << "not due yet";

    // Sixty-one days pass on the wall clock but only one more check interval on the scheduler. A
    // single timer set for the full sixty days would still be waiting; the repeated look at the
    // clock finds the request due.
    wall = wall->addDays(61);
    scheduler->advance(ScheduledNotifier::checkInterval);
    EXPECT_EQ(ids(notifier.shown), std::vector<int>{1000});
    EXPECT_TRUE(pending().empty());
}
