/*
 * Checks that calls made by name on the window events channel reach the callbacks given to
 * listenForWindowEvents. The counts are read straight after invokeMethod, so the handler has to
 * run before that call returns. The channel has one handler at a time, kept outside the tests.
 */
#include "app/platform/window_events.h"

#include "app/platform/method_channel.h"

#include <gtest/gtest.h>

namespace {

struct Counts {
    int minimized = 0;
    int sessionLocked = 0;
};

TEST(WindowEventsTest, channelCalls_reachTheirCallbacksAndOthersAreIgnored)
{
    Counts counts;
    platform::listenForWindowEvents([&] { ++counts.minimized; }, [&] { ++counts.sessionLocked; });
    platform::MethodChannel channel(platform::windowEventsChannel);
    channel.invokeMethod(QStringLiteral("minimized"));
    channel.invokeMethod(QStringLiteral("sessionLocked"));
    channel.invokeMethod(QStringLiteral("sessionLocked"));
    channel.invokeMethod(QStringLiteral("maximized"));
    EXPECT_EQ(counts.minimized, 1);
    EXPECT_EQ(counts.sessionLocked, 2);
    // The callbacks refer to locals of this test, so the handler is removed before they go out of
    // scope.
    platform::MethodChannel::setMethodCallHandler(platform::windowEventsChannel, nullptr);
}

TEST(WindowEventsTest, listeningAgain_replacesTheHandler)
{
    Counts first;
    Counts second;
    platform::listenForWindowEvents([&] { ++first.minimized; }, {});
    platform::listenForWindowEvents([&] { ++second.minimized; }, {});
    platform::MethodChannel(platform::windowEventsChannel).invokeMethod(QStringLiteral("minimized"));
    EXPECT_EQ(first.minimized, 0);
    EXPECT_EQ(second.minimized, 1);
    platform::MethodChannel::setMethodCallHandler(platform::windowEventsChannel, nullptr);
}

} // namespace
