#include "host/host_window_linux.h"

#include "host/window_activation_linux.h"
#include "support/scoped_env.h"

#include <QEvent>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// What the activation token variable held each time the window was raised or asked to be made
// active.
class TokenAtActivation : public QObject {
public:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::ZOrderChange || event->type() == QEvent::WindowActivate)
            seen << qEnvironmentVariable("XDG_ACTIVATION_TOKEN");
        return false;
    }
    QStringList seen;
};

// Wayland's toolkit takes the token when the window asks to be raised and made active: set after
// that, as it was, the token of the click was never used and the compositor kept the window back.
// Off Wayland the token is withdrawn again afterwards, so that no program started later inherits
// it.
TEST(HostWindowTest, comingForward_putsTheActivationTokenInPlaceBeforeTheWindowIsRaised)
{
    const ScopedEnv clean("XDG_ACTIVATION_TOKEN", QByteArray());
    qunsetenv("XDG_ACTIVATION_TOKEN");
    host::HostWindow window;
    window.resize(400, 300);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    window.showMinimized();
    TokenAtActivation watch;
    window.installEventFilter(&watch);

    window.comeForward(QStringLiteral("token-of-the-click"));
    ASSERT_FALSE(watch.seen.isEmpty()) << "the window was not raised";
    EXPECT_EQ(watch.seen.front(), QStringLiteral("token-of-the-click"));
    EXPECT_FALSE(qEnvironmentVariableIsSet("XDG_ACTIVATION_TOKEN")) << "the token stays for programs started later";
    EXPECT_FALSE(window.isMinimized());
}

// A plain later start of the program, and one without a view to hand a payload to, bring the
// window forward.
TEST(HostWindowTest, aLaterStartWithoutAPayload_bringsTheWindowForward)
{
    host::HostWindow window;
    window.resize(400, 300);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    window.showMinimized();
    window.handOver(QString(), QString());
    EXPECT_FALSE(window.isMinimized());
}

// The start of a program handed a token by the desktop finds it under either name.
TEST(HostWindowTest, theActivationTokenOfAStart_isWaylandsOrElseX11s)
{
    const ScopedEnv wayland("XDG_ACTIVATION_TOKEN", "wayland-token");
    const ScopedEnv x11("DESKTOP_STARTUP_ID", "x11-id_TIME1");
    EXPECT_EQ(host::activationTokenOfThisStart(), QStringLiteral("wayland-token"));
    qunsetenv("XDG_ACTIVATION_TOKEN");
    EXPECT_EQ(host::activationTokenOfThisStart(), QStringLiteral("x11-id_TIME1"));
    qunsetenv("DESKTOP_STARTUP_ID");
    EXPECT_EQ(host::activationTokenOfThisStart(), QString());
}

} // namespace
