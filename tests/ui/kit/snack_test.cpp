/*
 * Checks which message the snack bar shows, how long it lasts and what takes it away. SnackTest
 * puts a SnackHost on a bare window and registers it as the root messenger, where showSnack finds
 * it. SnackLockTest runs in the started app instead and moves time on through the fixture's
 * scheduler, so hours behind the lock cost no waiting.
 */
#include "app/ui/kit/snack.h"

#include "app/security/pin_service.h"
#include "app/ui/shell/modal.h"
#include "app/ui/shell/navigator.h"
#include "support/started_app_fixture.h"

#include <QLabel>
#include <QPushButton>
#include <QToolButton>
#include <gtest/gtest.h>

namespace {

class SnackTest : public ::testing::Test {
protected:
    QWidget window;
    ui::SnackHost* host = new ui::SnackHost(&window);
    void SetUp() override
    {
        window.resize(800, 600);
        ui::rootMessenger() = host;
    }
    // The messenger is shared by the whole process while the host lasts for one test, so a pointer
    // left here would dangle in the next.
    void TearDown() override { ui::rootMessenger() = nullptr; }
};

TEST_F(SnackTest, newMessage_replacesTheOneOnDisplay)
{
    ui::showSnack(&window, QStringLiteral("Backup saved"));
    ui::showSnack(&window, QStringLiteral("Trust deleted"));
    EXPECT_EQ(host->message(), QStringLiteral("Trust deleted"));
    // A message without an action gets the short duration; one with an action gets ten seconds, as
    // the next test shows.
    EXPECT_EQ(host->duration(), ui::SnackHost::shortDuration);
}

TEST_F(SnackTest, undoMessage_lastsTenSecondsAndRunsItsAction)
{
    int undone = 0;
    ui::showSnack(&window, QStringLiteral("Archived"), QStringLiteral("Undo"), [&] { ++undone; });
    EXPECT_EQ(host->duration(), std::chrono::milliseconds(10000));
    auto* undo = host->findChild<QPushButton*>(QStringLiteral("snackAction"));
    ASSERT_NE(undo, nullptr);
    EXPECT_EQ(undo->text(), QStringLiteral("Undo"));
    undo->click();
    EXPECT_EQ(undone, 1);
    // Pressing the action both runs it and removes the message, so it cannot be pressed a second
    // time.
    EXPECT_FALSE(host->hasMessage());
}

TEST_F(SnackTest, closeButton_removesTheMessageAtOnce)
{
    ui::showSnack(&window, QStringLiteral("Backup saved"));
    host->findChild<QToolButton*>(QStringLiteral("snackClose"))->click();
    EXPECT_FALSE(host->hasMessage());
}

TEST_F(SnackTest, pageChanges_clearMessages_dialogsDoNot)
{
    auto* home = new QWidget;
    ui::Navigator navigator(home, &window);
    ui::SnackBarRouteObserver observer(&navigator);
    ui::showSnack(&window, QStringLiteral("Saved"));
    // The dialog is never answered; it only has to open while the observer is watching.
    QFuture<QVariant> dialog = ui::showAppDialog(home, new QLabel(QStringLiteral("Sure?")));
    EXPECT_TRUE(host->hasMessage()) << "a dialog leaves the message";
    navigator.push(new QWidget);
    EXPECT_FALSE(host->hasMessage()) << "a new page clears it";
    // The push cleared the first message, so the pop needs a new one to clear.
    ui::showSnack(&window, QStringLiteral("Saved again"));
    navigator.pop();
    EXPECT_FALSE(host->hasMessage()) << "leaving a page clears it";
}

TEST_F(SnackTest, messengerTakenBeforeItsPageClosed_stillShows_aGoneOneShowsNothing)
{
    QPointer<ui::SnackHost> messenger = ui::messengerOf(&window);
    ui::showSnackOn(messenger, QStringLiteral("Trust deleted"));
    EXPECT_EQ(host->message(), QStringLiteral("Trust deleted"));
    // QPointer turns null when its object is deleted, so the next call gets a null messenger and
    // must simply return.
    delete host;
    ui::showSnackOn(messenger, QStringLiteral("Nothing"));
    EXPECT_TRUE(messenger.isNull());
}

// A message's time stands still while the lock screen covers it: an offer to undo made just before
// the lock is still there after the unlock, for the seconds it had left.
class SnackLockTest : public StartedAppFixture {};

TEST_F(SnackLockTest, aMessagesTimeStandsStillWhileLocked)
{
    using std::chrono::milliseconds;
    await(state.setInitialPin(QStringLiteral("2468")));
    int undone = 0;
    ui::showSnack(&navigator, QStringLiteral("Archived"), QStringLiteral("Undo"), [&] { ++undone; });
    // Exactly one second is left when the lock comes. The hour behind it uses none of that, so
    // after the unlock the message survives 999 ms and goes with the next one.
    scheduler->advance(ui::SnackHost::undoDuration - milliseconds(1000));
    state.lock();
    scheduler->advance(std::chrono::hours(1));
    EXPECT_TRUE(snacks.hasMessage());
    ASSERT_EQ(await(state.unlockWithPin(QStringLiteral("2468"))).check, security::PinCheck::ok);
    scheduler->advance(milliseconds(999));
    EXPECT_TRUE(snacks.hasMessage());
    scheduler->advance(milliseconds(1));
    EXPECT_FALSE(snacks.hasMessage());

    // Shown behind the lock, it waits for the unlock.
    state.lock();
    ui::showSnack(&navigator, QStringLiteral("Backup saved"));
    scheduler->advance(std::chrono::hours(1));
    EXPECT_TRUE(snacks.hasMessage());
    ASSERT_EQ(await(state.unlockWithPin(QStringLiteral("2468"))).check, security::PinCheck::ok);
    // None of the message's time ran behind the lock, so the full short duration is still due
    // after the unlock.
    scheduler->advance(ui::SnackHost::shortDuration);
    EXPECT_FALSE(snacks.hasMessage());
    // A message that runs out must not run its action.
    EXPECT_EQ(undone, 0);
}

} // namespace
