/*
 * Checks what the error page offers after different failed starts and what its buttons then do.
 * Most tests bring a real AppState to the failure they need, through a database file without a key
 * or a key store told to fail, and build the page only after init has ended. The buttons start
 * work that finishes later, so the tests wait for a status, a text or a change signal.
 */
#include "app/ui/screens/error_screen.h"

#include "app/app_state.h"
#include "support/data_home.h"
#include "support/memory_key_value_store.h"
#include "support/wait_for.h"

#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// Matches the whole text and gives null when no button has it, which one test expects. Visibility
// is not looked at, so a hidden button is found too.
QPushButton* buttonWithText(QWidget& screen, const QString& text)
{
    for (auto* button : screen.findChildren<QPushButton*>())
        if (button->text() == text)
            return button;
    return nullptr;
}

// As with the buttons, a hidden label counts as shown here.
bool showsText(QWidget& screen, const QString& text)
{
    for (auto* label : screen.findChildren<QLabel*>())
        if (label->text() == text)
            return true;
    return false;
}

class ErrorScreenTest : public ::testing::Test {
protected:
    // Declared before the state so that it is set up first and outlives it.
    DataHome home;
    // Shared with the state, so a test can make the store fail or recover while the state is using
    // it.
    std::shared_ptr<MemoryKeyValueStore> store = std::make_shared<MemoryKeyValueStore>();
    AppState state{AppState::Options{store, systemClock(), nullptr, 1000}};

    void existingDatabaseWithoutKey()
    {
        QDir().mkpath(home.appFolder());
        QFile file(home.appFile(QStringLiteral("collection.db")));
        // A failed ASSERT leaves only this helper; the calling test goes on.
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // The file exists but is no readable database, and the new store holds no key for it.
        file.write(QByteArray(4096, '\x5a'));
    }
};

TEST_F(ErrorScreenTest, missingKey_offersAFreshStartThatLeadsToPinSetup)
{
    existingDatabaseWithoutKey();
    await(state.init());
    ASSERT_EQ(state.status(), AppStatus::error);
    ui::ErrorScreen screen(state);
    EXPECT_TRUE(showsText(screen, QStringLiteral("Something went wrong")));
    EXPECT_TRUE(showsText(screen, *state.errorMessage()));
    EXPECT_TRUE(showsText(screen, QStringLiteral("The unreadable data is moved aside, not deleted.")));
    QPushButton* fresh = buttonWithText(screen, QStringLiteral("Start a new empty collection"));
    ASSERT_NE(fresh, nullptr);
    fresh->click();
    ASSERT_TRUE(QTest::qWaitFor([this] { return state.status() == AppStatus::needsPinSetup; }, 10000));
    // The old file must still be in the folder under its new name, as the page promised.
    EXPECT_FALSE(QDir(home.appFolder()).entryList({QStringLiteral("collection.db.unreadable-*")}).isEmpty());
}

TEST_F(ErrorScreenTest, freshStartThatFails_saysSoUnderTheButtons)
{
    existingDatabaseWithoutKey();
    await(state.init());
    ASSERT_EQ(state.status(), AppStatus::error);
    ui::ErrorScreen screen(state);
    // Set only now: a store that failed during init would lead to the other error, whose page has
    // no fresh start to press.
    store->failing = true; // forgetting the old key fails
    buttonWithText(screen, QStringLiteral("Start a new empty collection"))->click();
    EXPECT_TRUE(QTest::qWaitFor([&screen] { return showsText(screen, QStringLiteral("Could not finish this action.")); },
                                10000));
}

TEST_F(ErrorScreenTest, otherFailure_offersOnlyTryAgain_whichRunsInitAgain)
{
    store->failing = true;
    await(state.init());
    ui::ErrorScreen screen(state);
    EXPECT_EQ(buttonWithText(screen, QStringLiteral("Start a new empty collection")), nullptr);
    EXPECT_FALSE(showsText(screen, QStringLiteral("The unreadable data is moved aside, not deleted.")));
    // The store must work again before the press. With no collection on disk, the second init then
    // ends in PIN setup.
    store->failing = false;
    buttonWithText(screen, QStringLiteral("Try again"))->click();
    ASSERT_TRUE(QTest::qWaitFor([this] { return state.status() == AppStatus::needsPinSetup; }, 10000));
}

TEST_F(ErrorScreenTest, noSentence_showsUnknownError)
{
    // init has not run, so the state has no error sentence to show.
    ui::ErrorScreen screen(state);
    EXPECT_TRUE(showsText(screen, QStringLiteral("Unknown error")));
}

} // namespace

namespace {

// "Try again" has the focus when the screen takes it, and Enter or Space presses it.
TEST_F(ErrorScreenTest, keyboard_triesAgainWithEnterOrSpace)
{
    for (const Qt::Key key : {Qt::Key_Space, Qt::Key_Return}) {
        SCOPED_TRACE(int(key));
        auto failing = std::make_shared<MemoryKeyValueStore>();
        failing->failing = true;
        // Hides the fixture's state: each key needs a start that has just failed.
        AppState state{AppState::Options{failing, systemClock(), nullptr, 1000}};
        await(state.init());
        ASSERT_EQ(state.status(), AppStatus::error);
        ui::ErrorScreen screen(state);
        screen.show();
        // Without an active window the application has no focus widget.
        QApplication::setActiveWindow(&screen);
        screen.setFocus();
        QWidget* focus = QApplication::focusWidget();
        ASSERT_NE(focus, nullptr);
        EXPECT_EQ(focus, buttonWithText(screen, QStringLiteral("Try again")));
        // The program starts again: the state goes through loading.
        QSignalSpy changes(&state, &AppState::changed);
        // The spy is in place before the key, so the first change is caught. The store still
        // fails, so only the new attempt is checked, not its success.
        QTest::keyClick(focus, key);
        EXPECT_TRUE(QTest::qWaitFor([&] { return !changes.isEmpty(); }, 10000));
    }
}

} // namespace
