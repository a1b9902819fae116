/*
 * Takes the PIN setup screen through its two steps, entering a PIN and confirming it, over an
 * application state whose key store lives in memory. Input goes through the real field and the
 * Return key, or straight to submit() where the outcome of the task matters. The checks cover the
 * field, the wording and the lock status that follow each step.
 */
#include "app/ui/screens/pin_setup_screen.h"

#include "app/app_state.h"
#include "app/ui/screens/lock_scaffold.h"
#include "app/ui/widgets/busy_button.h"
#include "app/ui/widgets/pin_field.h"
#include "support/data_home.h"
#include "support/memory_key_value_store.h"

#include <QLineEdit>
#include <QTest>
#include "support/task_failure.h"

#include <gtest/gtest.h>

namespace {

// The order of the fields matters: the state is built from the store and the screen from the
// state, and they are destroyed in reverse.
class PinSetupScreenTest : public ::testing::Test {
protected:
    DataHome home;
    std::shared_ptr<MemoryKeyValueStore> store = std::make_shared<MemoryKeyValueStore>();
    AppState state{AppState::Options{store, systemClock(), nullptr, 1000}};
    ui::PinSetupScreen screen{state};

    void SetUp() override
    {
        screen.resize(800, 600);
        screen.show();
    }
    // Typing adds to what the field already holds, so a rejected entry has to be cleared before
    // the next one.
    void enter(const QString& text)
    {
        QTest::keyClicks(screen.pinField()->lineEdit(), text);
        QTest::keyClick(screen.pinField()->lineEdit(), Qt::Key_Return);
    }
};

TEST_F(PinSetupScreenTest, invalidEntry_saysUseFourToEightDigitsAndKeepsTheText)
{
    for (const char* typed : {"", "123"}) {
        screen.pinField()->clear();
        enter(QString::fromLatin1(typed));
        EXPECT_EQ(screen.pinField()->errorText(), QStringLiteral("Use 4-8 digits")) << typed;
        EXPECT_EQ(screen.pinField()->text(), QString::fromLatin1(typed));
        EXPECT_FALSE(screen.isConfirming());
    }
}

TEST_F(PinSetupScreenTest, differentPins_startAgainWithAnEmptyField)
{
    enter(QStringLiteral("1234"));
    EXPECT_TRUE(screen.isConfirming());
    EXPECT_EQ(screen.scaffold()->message(), QStringLiteral("Enter the same PIN again to confirm"));
    EXPECT_EQ(screen.pinField()->label(), QStringLiteral("Confirm PIN"));
    EXPECT_EQ(screen.submitButton()->label(), QStringLiteral("Set PIN"));
    EXPECT_TRUE(screen.pinField()->text().isEmpty());
    enter(QStringLiteral("4321"));
    EXPECT_FALSE(screen.isConfirming());
    EXPECT_EQ(screen.pinField()->errorText(), QStringLiteral("PINs did not match. Start again."));
    EXPECT_TRUE(screen.pinField()->text().isEmpty());
    EXPECT_EQ(screen.scaffold()->message(), QStringLiteral("Create a PIN to protect your collection"));
    EXPECT_EQ(screen.submitButton()->label(), QStringLiteral("Continue"));
}

TEST_F(PinSetupScreenTest, samePinTwice_storesItAndUnlocks)
{
    enter(QStringLiteral("12345678"));
    enter(QStringLiteral("12345678"));
    ASSERT_TRUE(QTest::qWaitFor([this] { return state.status() == AppStatus::unlocked; }, 10000));
    // The stored value begins with the 1000 passed in the options above.
    EXPECT_TRUE(store->values.value(QStringLiteral("pin_hash_v1")).startsWith(QStringLiteral("1000$")));
    EXPECT_EQ(await(state.pins().verify(QStringLiteral("12345678"))).check, security::PinCheck::ok);
}

TEST_F(PinSetupScreenTest, failedStore_freesTheSecondStepForAnotherTry)
{
    enter(QStringLiteral("2468"));
    // Set only after the first step, so the failure falls on the confirmation.
    store->failing = true;
    EXPECT_TASK_THROW(screen.submit(QStringLiteral("2468")), security::KeyStoreError);
    EXPECT_EQ(screen.pinField()->errorText(), std::optional(QStringLiteral("Could not finish this action.")));
    EXPECT_FALSE(screen.isBusy());
    EXPECT_TRUE(screen.isConfirming());
    EXPECT_TRUE(screen.submitButton()->isEnabled());
    store->failing = false;
    // One entry is enough, as the first PIN is still remembered after the failure.
    await(screen.submit(QStringLiteral("2468")));
    EXPECT_EQ(state.status(), AppStatus::unlocked);
}

} // namespace
