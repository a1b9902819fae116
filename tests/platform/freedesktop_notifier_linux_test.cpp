#include "app/platform/freedesktop_notifier.h"

#include "app/util/errors.h"
#include "support/manual_scheduler.h"
#include "support/notification_bus_test.h"

#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

using namespace std::chrono_literals;
using platform::FreedesktopNotifier;
using platform::NotificationRequest;

namespace {

// Runs on a bus of its own, with a stand-in notification service.
class FreedesktopNotifierTest : public NotificationBusTest {
protected:
    NotificationRequest request(int id, std::chrono::minutes fromNow, const char* payload = "cleaning")
    {
        // The due time is reckoned from the scheduler's clock, not the real one, so 3 * 24h
        // arrives as 4320 minutes and becomes 259200 seconds after scheduler->now.
        return NotificationRequest{id, QStringLiteral("Title %1").arg(id), QStringLiteral("Body %1").arg(id),
                                   QString::fromLatin1(payload), scheduler->now.addSecs(fromNow.count() * 60), {}};
    }
};

} // namespace

TEST_F(FreedesktopNotifierTest, request_isShownOnceItsTimeHasCome)
{
    await(notifier->initialize({QStringLiteral("Quelbrook"), {}, {}}));
    await(notifier->schedule(request(1000, 3 * 24h)));
    EXPECT_EQ(pendingIds(), std::vector<int>{1000});

    // Stops one minute short of the due time to show that nothing comes early; the last minute
    // then makes the request due.
    scheduler->advance(3 * 24h - 1min);
    settle();
    EXPECT_TRUE(server->shown.empty());

    scheduler->advance(1min);
    settle();
    ASSERT_EQ(server->shown.size(), 1u);
    const NotificationServer::Notification& shown = server->shown.front();
    EXPECT_EQ(shown.appName, QStringLiteral("Quelbrook"));
    EXPECT_EQ(shown.title, QStringLiteral("Title 1000"));
    EXPECT_EQ(shown.body, QStringLiteral("Body 1000"));
    EXPECT_EQ(shown.hints.value(QStringLiteral("x-quelbrook-id")).toInt(), 1000);
    EXPECT_TRUE(shown.actions.contains(QStringLiteral("default")));
    EXPECT_TRUE(pendingIds().empty());
}

TEST_F(FreedesktopNotifierTest, clickOnTheNotification_handsBackItsPayload)
{
    await(notifier->initialize({QStringLiteral("Quelbrook"), {}, {}}));
    await(notifier->schedule(request(900, 10min, "backup")));
    scheduler->advance(10min);
    settle();
    ASSERT_EQ(server->shown.size(), 1u);

    QSignalSpy opened(notifier.get(), &platform::LocalNotifier::opened);
    // Only the third click may open anything: the first names another action, and the second an id
    // that belongs to no notification shown.
    server->click(server->shown.front().serverId, QStringLiteral("other-action"));
    server->click(server->shown.front().serverId + 100);
    server->click(server->shown.front().serverId);
    ASSERT_TRUE(opened.wait(5000));
    ASSERT_EQ(opened.count(), 1);
    EXPECT_EQ(opened.front().front().toString(), QStringLiteral("backup"));
    EXPECT_EQ(opened.front().back().toString(), QString()) << "this desktop gave no activation token";
}

// A desktop that gives an activation token for the click hands it on with the payload, for the
// window to take the focus with; each token belongs to its one click.
TEST_F(FreedesktopNotifierTest, clickWithAnActivationToken_handsTheTokenOnWithThePayload)
{
    await(notifier->initialize({QStringLiteral("Quelbrook"), {}, {}}));
    await(notifier->schedule(request(1000, 10min, "cleaning")));
    await(notifier->schedule(request(900, 10min, "backup")));
    scheduler->advance(10min);
    settle();
    ASSERT_EQ(server->shown.size(), 2u);

    QSignalSpy opened(notifier.get(), &platform::LocalNotifier::opened);
    server->click(server->shown.front().serverId, QStringLiteral("default"), QStringLiteral("token-of-the-click_TIME1234"));
    // The click without a token comes second, so a token kept from the first click would turn up
    // here instead of the empty string.
    server->click(server->shown.back().serverId);
    ASSERT_TRUE(QTest::qWaitFor([&] { return opened.count() == 2; }, 5000));
    EXPECT_EQ(opened.at(0), (QList<QVariant>{QStringLiteral("cleaning"), QStringLiteral("token-of-the-click_TIME1234")}));
    EXPECT_EQ(opened.at(1), (QList<QVariant>{QStringLiteral("backup"), QString()}));
}

TEST_F(FreedesktopNotifierTest, cancel_dropsPendingAndClosesShown)
{
    await(notifier->initialize({QStringLiteral("Quelbrook"), {}, {}}));
    await(notifier->schedule(request(1000, 5min)));
    await(notifier->schedule(request(1001, 10min)));
    await(notifier->schedule(request(1002, 15min)));
    // After five minutes 1000 is on screen while 1001 and 1002 still wait, so the two cancels
    // below take different paths: the first closes a notification, the second only drops a
    // request.
    scheduler->advance(5min);
    settle();
    await(notifier->cancel(1000));
    await(notifier->cancel(1001));
    settle();
    EXPECT_EQ(pendingIds(), std::vector<int>{1002});
    EXPECT_EQ(server->closed, std::vector<uint>{server->shown.front().serverId});

    // This passes the due times of both 1001 and 1002. Two notifications in all, 1000 and 1002,
    // show that the cancelled one never came.
    scheduler->advance(20min);
    settle();
    ASSERT_EQ(server->shown.size(), 2u);
    EXPECT_EQ(server->shown.back().title, QStringLiteral("Title 1002"));
}

TEST_F(FreedesktopNotifierTest, schedulingAgain_replacesTheRequestOfThatId)
{
    await(notifier->schedule(request(900, 60min)));
    // The later call wins although its time is the earlier one, and the id stays in the list once.
    await(notifier->schedule(request(900, 30min)));
    const std::vector<NotificationRequest> pending = await(notifier->pendingRequests());
    ASSERT_EQ(pending.size(), 1u);
    EXPECT_EQ(pending.front().at, scheduler->now.addSecs(30 * 60));
}

TEST_F(FreedesktopNotifierTest, timeThatIsPastOrInvalid_isRefused)
{
    EXPECT_THROW(await(notifier->schedule(request(1000, -1min))), ArgumentError);
    // A request due right now is refused as well: the time must lie after the present moment.
    EXPECT_THROW(await(notifier->schedule(request(1000, 0min))), ArgumentError);
    NotificationRequest invalid = request(1000, 5min);
    invalid.at = QDateTime();
    EXPECT_THROW(await(notifier->schedule(invalid)), ArgumentError);
    EXPECT_TRUE(pendingIds().empty());
}

TEST_F(FreedesktopNotifierTest, waitingRequests_lookAtTheWallClockAtLeastEveryMinute)
{
    // Hands out one call at a time and remembers its delay.
    struct RecordingScheduler : Scheduler {
        struct Call : ScheduledCall {
            explicit Call(RecordingScheduler& s) : scheduler(&s) {}
            // A notifier may set its next look by a new call or by restarting the old one. Both
            // record the delay, and a restart keeps the callback already stored in next.
            void restart(std::chrono::milliseconds delay) override { scheduler->lastDelay = delay; }
            RecordingScheduler* scheduler;
        };
        std::unique_ptr<ScheduledCall> schedule(std::chrono::milliseconds delay, std::function<void()> callback) override
        {
            lastDelay = delay;
            next = std::move(callback);
            return std::make_unique<Call>(*this);
        }
        // A negative start value tells a timer that was never set from one set to zero.
        std::chrono::milliseconds lastDelay{-1};
        std::function<void()> next;
    };
    auto recording = std::make_shared<RecordingScheduler>();
    QDateTime now = scheduler->now;
    // The clock is read through a reference to now, so changing that variable moves the notifier's
    // time without any timer firing.
    FreedesktopNotifier sleeper(bus, [&now] { return now; }, recording);

    await(sleeper.schedule(request(1000, 60 * 24h)));
    // The request is 60 days off, yet the delay is held to the check interval; a single long wait
    // would miss the due time if the machine slept.
    EXPECT_EQ(recording->lastDelay, FreedesktopNotifier::checkInterval);
    // The machine slept through the due time: the next look finds the request due.
    now = now.addDays(61);
    // Nothing fires by itself here, so the test makes the call the timer would have made. The
    // request is a day overdue by then and is shown late, not dropped.
    recording->next();
    EXPECT_TRUE(await(sleeper.pendingRequests()).empty());
    NotificationServer::roundTrip(bus);
    EXPECT_EQ(server->shown.size(), 1u);
}

TEST_F(FreedesktopNotifierTest, absentService_failsInitialisation)
{
    // The service has to be gone before initialize is called, as that is the call expected to
    // notice its absence.
    server.reset();
    EXPECT_THROW(await(notifier->initialize({QStringLiteral("Quelbrook"), {}, {}})), std::runtime_error);
}
