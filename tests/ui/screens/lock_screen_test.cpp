/*
 * Tests the PIN lock screen against an in-memory key store and, in the fixture, a clock that moves
 * only when a test advances it. Text goes in through the PIN field, the screen runs its check
 * asynchronously, and the tests read the result from the field's error text, the app status and
 * the stored failure count. The PIN must be set and the state locked before the screen is built.
 * One test holds the store's reads back to look at the screen while a check is under way.
 */
#include "app/ui/screens/lock_screen.h"

#include "app/app_state.h"
#include "app/ui/widgets/busy_button.h"
#include "app/ui/widgets/pin_field.h"
#include "support/data_home.h"
#include "support/manual_scheduler.h"
#include "support/memory_key_value_store.h"
#include "support/wait_for.h"

#include <QCoroFuture>
#include <QCoroTask>
#include <QPromise>
#include <QFile>
#include <QLineEdit>
#include <QTest>
#include <gtest/gtest.h>

using namespace std::chrono_literals;

namespace {

class LockScreenTest : public ::testing::Test {
protected:
    std::shared_ptr<MemoryKeyValueStore> store = std::make_shared<MemoryKeyValueStore>();
    std::shared_ptr<ManualScheduler> scheduler = std::make_shared<ManualScheduler>();
    // Built from the store and the scheduler, so it must be declared after them. The screen refers
    // to this state and is declared last, so it is destroyed first.
    AppState state{AppState::Options{store, scheduler->clock(), scheduler, 1000}};
    std::unique_ptr<ui::LockScreen> screen;

    void SetUp() override
    {
        await(state.setInitialPin(QStringLiteral("2468")));
        state.lock();
        screen = std::make_unique<ui::LockScreen>(state);
        screen->resize(800, 600);
        screen->show();
    }

    // Types the text and presses Enter, then waits for the check to end.
    void enter(const QString& text)
    {
        QTest::keyClicks(screen->pinField()->lineEdit(), text);
        QTest::keyClick(screen->pinField()->lineEdit(), Qt::Key_Return);
        // Waiting for the screen to be idle makes the message and the failure count final when the
        // caller reads them. A fatal failure here ends only this helper, not the calling test.
        ASSERT_TRUE(QTest::qWaitFor([this] { return !screen->isBusy(); }, 10000));
    }
    std::optional<QString> message() const { return screen->pinField()->errorText(); }
};

TEST_F(LockScreenTest, wrongPin_clearsTheFieldAndSaysSo)
{
    enter(QStringLiteral("1111"));
    EXPECT_EQ(message(), QStringLiteral("Wrong PIN"));
    EXPECT_TRUE(screen->pinField()->text().isEmpty());
    EXPECT_EQ(state.status(), AppStatus::locked);
}

TEST_F(LockScreenTest, shortEntry_isCheckedLikeAnyOtherAndCounts)
{
    enter(QStringLiteral("12"));
    EXPECT_EQ(message(), QStringLiteral("Wrong PIN"));
    EXPECT_EQ(store->values.value(QStringLiteral("pin_fail_count")), QStringLiteral("1"));
}

// The missing failure count shows that no attempt was charged, unlike the two-digit entry above,
// which counts as one.
TEST_F(LockScreenTest, emptyEnter_doesNothing)
{
    QTest::keyClick(screen->pinField()->lineEdit(), Qt::Key_Return);
    EXPECT_FALSE(screen->isBusy());
    EXPECT_FALSE(message());
    EXPECT_FALSE(store->values.contains(QStringLiteral("pin_fail_count")));
}

// A key store whose reads wait until the test opens the gate, so a check stays under way.
class GatedStore : public MemoryKeyValueStore {
public:
    QPromise<void> gate;
    bool gated = false;
    QCoro::Task<std::optional<QString>> read(QString key) override
    {
        // The gate is off while the PIN is being set, so those reads pass straight through. Once
        // it is on, a read stops here until the promise is finished.
        if (gated)
            co_await gate.future();
        co_return co_await MemoryKeyValueStore::read(key);
    }
};

TEST(LockScreenBusyTest, secondSubmitWhileChecking_isIgnored)
{
    auto store = std::make_shared<GatedStore>();
    AppState state{AppState::Options{store, systemClock(), nullptr, 1000}};
    await(state.setInitialPin(QStringLiteral("2468")));
    state.lock();
    ui::LockScreen screen(state);
    screen.show();
    store->gate.start();
    store->gated = true;
    QTest::keyClicks(screen.pinField()->lineEdit(), QStringLiteral("1111"));
    QTest::keyClick(screen.pinField()->lineEdit(), Qt::Key_Return);
    ASSERT_TRUE(screen.isBusy());
    EXPECT_FALSE(screen.pinField()->lineEdit()->isEnabled());
    EXPECT_FALSE(screen.unlockButton()->isEnabled());
    QTest::keyClick(screen.pinField()->lineEdit(), Qt::Key_Return);
    // The gate is still shut, so a second check would never end and this wait would hang. It
    // returns because a submit made while busy gives up at once.
    await(screen.submit(QStringLiteral("1111")));
    store->gate.finish();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !screen.isBusy(); }, 10000));
    // Three submits were tried and only one was charged.
    EXPECT_EQ(store->values.value(QStringLiteral("pin_fail_count")), QStringLiteral("1"));
    EXPECT_EQ(screen.pinField()->errorText(), QStringLiteral("Wrong PIN"));
}

// The message first says 31 s, and 12 s later 19 s. That second message sets its own timer: 17 s
// on it is still there, and at 18 s, which is 30 s after the lockout began, it goes. One more
// millisecond puts the clock past the end, and the right PIN is then accepted.
TEST_F(LockScreenTest, fifthWrongPin_showsTheLockoutUntilItEnds)
{
    for (int i = 0; i < 4; ++i)
        enter(QStringLiteral("1111"));
    enter(QStringLiteral("1111"));
    EXPECT_EQ(message(), QStringLiteral("Too many attempts. Try again in 31 s"));
    scheduler->advance(12s);
    enter(QStringLiteral("2468"));
    EXPECT_EQ(message(), QStringLiteral("Too many attempts. Try again in 19 s")) << "even the right PIN waits";
    EXPECT_EQ(state.status(), AppStatus::locked);
    scheduler->advance(17s);
    EXPECT_TRUE(message()) << "the message does not count down; its timer was restarted";
    scheduler->advance(1s);
    EXPECT_FALSE(message());
    scheduler->advance(1ms);
    enter(QStringLiteral("2468"));
    EXPECT_EQ(state.status(), AppStatus::unlocked);
}

TEST_F(LockScreenTest, rightPin_unlocks)
{
    screen->pinField()->setText(QStringLiteral("2468"));
    screen->unlockButton()->click();
    ASSERT_TRUE(QTest::qWaitFor([this] { return state.status() == AppStatus::unlocked; }, 10000));
}

TEST_F(LockScreenTest, pinField_takesOnlyDigitsAndAtMostEight)
{
    // The letters and the blank are dropped one by one without ending the entry, and the ninth
    // digit is refused, which leaves 12345678.
    QTest::keyClicks(screen->pinField()->lineEdit(), QStringLiteral("1a2 b3456789"));
    EXPECT_EQ(screen->pinField()->text(), QStringLiteral("12345678"));
    EXPECT_EQ(screen->pinField()->lineEdit()->echoMode(), QLineEdit::Password);
}

TEST_F(LockScreenTest, checkThatFails_freesTheScreenLogsAndSaysSo)
{
    DataHome home;
    store->failing = true;
    enter(QStringLiteral("2468"));
    EXPECT_FALSE(screen->isBusy());
    EXPECT_TRUE(screen->pinField()->lineEdit()->isEnabled());
    EXPECT_EQ(message(), QStringLiteral("The PIN could not be checked. Try again."));
    QFile log(home.appFile(QStringLiteral("logs/diagnostic.log")));
    ASSERT_TRUE(QTest::qWaitFor([&] { return log.exists(); }, 5000));
    // The file can exist before its text has been written, so each round opens it again and reads
    // it from the start.
    ASSERT_TRUE(QTest::qWaitFor([&] {
        log.open(QIODevice::ReadOnly);
        const bool written = log.readAll().contains("security::KeyStoreError");
        log.close();
        return written;
    }, 5000));
    // With the store working again the same screen must accept the right PIN, so a failed check
    // may not leave it stuck.
    store->failing = false;
    enter(QStringLiteral("2468"));
    EXPECT_EQ(state.status(), AppStatus::unlocked);
}

} // namespace
