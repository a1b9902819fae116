/*
 * Checks that the notice shown at start is acknowledged by a click or a key, which stores its
 * version and ends the state's need for it. The notice refuses to be backed out of, while the
 * about page with the same kind of body can be left. The state works on a store in memory and is
 * not initialised.
 */
#include "app/ui/screens/startup_notice_screen.h"

#include "app/app_state.h"
#include "support/memory_key_value_store.h"
#include "support/wait_for.h"

#include <QApplication>
#include <QCoroTask>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

namespace {

TEST(StartupNoticeScreenTest, acknowledging_storesTheVersion)
{
    auto store = std::make_shared<MemoryKeyValueStore>();
    AppState state{AppState::Options{store, systemClock(), nullptr, 1000}};
    ui::StartupNoticeScreen screen(state);
    EXPECT_EQ(screen.objectName(), QStringLiteral("startup-notice-screen"));
    auto* body = screen.findChild<ui::StartupNoticeBody*>(QStringLiteral("startup-notice-body"));
    ASSERT_NE(body, nullptr);
    EXPECT_TRUE(body->text().startsWith(QStringLiteral("Quelbrook is a quick-reference tool, not an official record.")));
    auto* acknowledge = screen.findChild<QPushButton*>(QStringLiteral("startup-notice-ack"));
    ASSERT_NE(acknowledge, nullptr);
    EXPECT_EQ(acknowledge->text(), QStringLiteral("I understand"));
    acknowledge->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !state.needsStartupNotice(); }, 5000));
    EXPECT_EQ(store->values.value(QStringLiteral("pref_startup_notice_version")), QStringLiteral("1"));
}

TEST(StartupNoticeScreenTest, backRequest_isRefused_aboutPageCanBeLeft)
{
    auto store = std::make_shared<MemoryKeyValueStore>();
    AppState state{AppState::Options{store, systemClock(), nullptr, 1000}};
    ui::Navigator navigator(new QWidget);
    navigator.push(new ui::StartupNoticeScreen(state));
    EXPECT_FALSE(await(navigator.maybePop()));
    // The navigator's first page counts, so 2 means the notice is still on top of it.
    EXPECT_EQ(navigator.depth(), 2);

    ui::Navigator other(new QWidget);
    auto* about = new ui::StartupNoticeAboutScreen;
    other.push(about);
    EXPECT_NE(about->findChild<ui::StartupNoticeBody*>(QStringLiteral("startup-notice-about-body")), nullptr);
    EXPECT_TRUE(await(other.maybePop()));
    EXPECT_EQ(other.depth(), 1);
}

} // namespace

namespace {

// The notice's button has the keyboard when the screen takes it, and Enter or Space presses it.
TEST(StartupNoticeScreenTest, keyboard_acknowledgesWithEnterOrSpace)
{
    // Qt has separate codes for the main Return key and the keypad's Enter, so both are tried.
    for (const Qt::Key key : {Qt::Key_Return, Qt::Key_Enter, Qt::Key_Space}) {
        SCOPED_TRACE(int(key));
        // Each key gets a new store and state, since after one acknowledgement the final wait
        // would pass without a key press.
        auto store = std::make_shared<MemoryKeyValueStore>();
        AppState state{AppState::Options{store, systemClock(), nullptr, 1000}};
        ui::StartupNoticeScreen screen(state);
        screen.show();
        // focusWidget is null while none of the application's windows is active, so the window is
        // activated first.
        QApplication::setActiveWindow(&screen);
        // The screen is given the focus and has to hand it on to its button.
        screen.setFocus();
        QWidget* focus = QApplication::focusWidget();
        ASSERT_NE(focus, nullptr);
        EXPECT_EQ(focus->objectName(), QStringLiteral("startup-notice-ack"));
        QTest::keyClick(focus, key);
        EXPECT_TRUE(QTest::qWaitFor([&] { return !state.needsStartupNotice(); }, 5000));
    }
}

} // namespace
