#include "app/platform/dialogs_while_locked.h"

#include "support/wait_for.h"

#include <QCoroTask>
#include <QTest>
#include <QWidget>
#include <gtest/gtest.h>

#include <optional>

namespace aside = platform::dialogs_while_locked;

namespace {

class DialogsWhileLockedTest : public ::testing::Test {
protected:
    QWidget mainWindow;
    void TearDown() override
    {
        aside::bringBack();
        aside::takeRefused();
    }
};

// A dialog the desktop shows in windows of its own (the Windows shell's, on a thread of its own) is
// hidden at the lock and shown at the unlock while it is registered, and left alone afterwards.
TEST_F(DialogsWhileLockedTest, anOutsideDialogIsHiddenAtTheLockAndShownAtTheUnlockWhileRegistered)
{
    QStringList calls;
    {
        const aside::OutsideDialog dialog([&] { calls << QStringLiteral("hide"); }, [&] { calls << QStringLiteral("show"); });
        aside::putAside(&mainWindow);
        aside::putAside(&mainWindow);
        EXPECT_EQ(calls, QStringList{QStringLiteral("hide")}) << "a second lock changes nothing";
        aside::bringBack();
        aside::bringBack();
        EXPECT_EQ(calls, (QStringList{QStringLiteral("hide"), QStringLiteral("show")}));
    }
    aside::putAside(&mainWindow);
    aside::bringBack();
    EXPECT_EQ(calls.size(), 2) << "a dialog gone is no longer called";
}

// What is asked for while locked waits for the unlock, and for the next one when the program
// locks again before it went on.
TEST_F(DialogsWhileLockedTest, untilUnlockedWaitsForTheUnlockThatLasts)
{
    QCoro::Task<> atOnce = aside::untilUnlocked();
    EXPECT_TRUE(atOnce.isReady());

    aside::putAside(&mainWindow);
    QCoro::Task<> waiting = aside::untilUnlocked();
    QCoreApplication::processEvents();
    EXPECT_FALSE(waiting.isReady());
    aside::bringBack();
    aside::putAside(&mainWindow);
    QTest::qWait(20);
    EXPECT_FALSE(waiting.isReady()) << "locked again before it went on";
    aside::bringBack();
    EXPECT_TRUE(QTest::qWaitFor([&] { return waiting.isReady(); }, 2000));
}

// Only an answer that comes while locked counts as cancelled; the window learns how many once.
TEST_F(DialogsWhileLockedTest, answersAreRefusedOnlyWhileLockedAndCountedOnce)
{
    EXPECT_FALSE(aside::answerRefused());
    aside::putAside(&mainWindow);
    EXPECT_TRUE(aside::answerRefused());
    EXPECT_TRUE(aside::answerRefused());
    aside::bringBack();
    EXPECT_FALSE(aside::answerRefused());
    EXPECT_EQ(aside::takeRefused(), 2);
    EXPECT_EQ(aside::takeRefused(), 0);
}

} // namespace
