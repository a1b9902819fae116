/*
 * Works the settings page through its rows, switches, dialogs and keys, then compares what the
 * widgets show with what AppState reports and what the key store holds. The fixture must have
 * started the state before the page is built on it, and each test uses the page opened in SetUp.
 * Actions may finish later on the event loop, so the tests wait for a stored value, a message or a
 * closed dialog before they read the rest.
 */
#include "app/ui/screens/settings/settings_screen.h"

#include "app/data/settings_repository.h"
#include "app/models/estate_info.h"
#include "app/platform/native_log.h"
#include "app/ui/screens/estate/estate_screen.h"
#include "app/ui/widgets/list_tile.h"
#include "ui/screens/secondary_screen_fixture.h"

#include <QCheckBox>
#include <QClipboard>
#include <QFile>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>

using ui::ListTile;
using ui::SettingsScreen;

namespace {

class SettingsScreenTest : public SecondaryScreenFixture {
protected:
    void SetUp() override
    {
        // The base may skip the test, but GTEST_SKIP returns from the base's SetUp only. The flag
        // is therefore asked here, before the page is built on a state that was not started.
        SecondaryScreenFixture::SetUp();
        if (IsSkipped())
            return;
        screen = open<SettingsScreen>(*state);
    }
    template <class T = QWidget>
    T* find(const char* name)
    {
        // Null when no child has both this name and type T.
        return screen->findChild<T*>(QString::fromLatin1(name));
    }
    ListTile* tile(const char* name) { return find<ListTile>(name); }
    // Types the text into the open PIN dialog and confirms it, or cancels it with Escape.
    void answerPin(const std::optional<QString>& pin)
    {
        // The QPointer turns null when the dialog is destroyed, and the last wait looks for that.
        // The PIN dialogs that follow one another share one name, so going on earlier could find
        // the old one again.
        QPointer<QWidget> dialog = awaitPanel(QStringLiteral("askForPin"));
        ASSERT_NE(dialog, nullptr);
        auto* field = dialog->findChild<QLineEdit*>();
        ASSERT_NE(field, nullptr);
        // No value cancels, while an empty string still confirms, with nothing typed.
        if (pin) {
            QTest::keyClicks(field, *pin);
            QTest::keyClick(field, Qt::Key_Return);
        } else {
            QTest::keyClick(field, Qt::Key_Escape);
        }
        ASSERT_TRUE(QTest::qWaitFor([&] { return dialog.isNull(); }, 5000));
    }
    bool pinIs(const QString& pin)
    {
        // Every result other than ok reads as false, not just a wrong PIN.
        return await(state->pins().verify(pin)).check == security::PinCheck::ok;
    }

    // Belongs to the page stack it was pushed on and is not deleted here; stays null when the
    // set-up is skipped.
    SettingsScreen* screen = nullptr;
};

TEST_F(SettingsScreenTest, themeSegmentsAndTheCAndRSwitchAreStored)
{
    // The page starts on dark, so with dark last each click is a real change: dark to light, to
    // system and back to dark.
    const struct {
        const char* segment;
        ThemeMode mode;
        const char* stored;
    } cases[] = {{"theme-light", ThemeMode::light, "light"}, {"theme-system", ThemeMode::system, "system"},
                 {"theme-dark", ThemeMode::dark, "dark"}};
    for (const auto& c : cases) {
        find<QAbstractButton>(c.segment)->click();
        // The click does not wait for the key store, so the stored value is waited for and the
        // state and the button are read after it.
        ASSERT_TRUE(QTest::qWaitFor([&] { return store->stored("pref_theme") == QString::fromLatin1(c.stored); }, 5000))
            << c.segment;
        EXPECT_EQ(state->themeMode(), c.mode);
        EXPECT_TRUE(find<QAbstractButton>(c.segment)->isChecked());
    }
    // The licence starts off, so on comes first and each click toggles to the value of its pass.
    // The click lands on the row, and the check box inside has to follow.
    for (const bool on : {true, false}) {
        tile("cr-license-row")->click();
        ASSERT_TRUE(QTest::qWaitFor([&] { return store->stored("pref_cr_license") == QString(on ? "1" : "0"); }, 5000));
        EXPECT_EQ(state->crLicense(), on);
        EXPECT_EQ(find<QCheckBox>("cr-license")->isChecked(), on);
    }
}

TEST_F(SettingsScreenTest, dismissedNoticesRowIsEnabledOnlyWhileANoticeIsHidden)
{
    ListTile* row = tile("reset-notices");
    EXPECT_FALSE(row->isEnabled());
    EXPECT_EQ(row->subtitle(), QStringLiteral("No notices are hidden."));
    // Each dismissal is awaited, so all three ids are counted before the subtitle is read.
    for (const char* id : {"nfa_item", "laws_disclaimer", "lost_1"})
        await(state->dismissNotice(QString::fromLatin1(id)));
    EXPECT_TRUE(row->isEnabled());
    EXPECT_EQ(row->subtitle(), QStringLiteral("3 hidden with \"Got it\". Tap to bring them back."));
    row->click();
    // Bringing the notices back removes the preference instead of storing an empty list, so the
    // wait is for no value at all.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !store->stored("pref_dismissed_notices"); }, 5000));
    EXPECT_FALSE(row->isEnabled());
    EXPECT_TRUE(state->dismissedNotices().isEmpty());
}

TEST_F(SettingsScreenTest, remindersRefusedWithoutANotificationServiceSaySoAndStayOff)
{
    // The test run's bus has no notification service.
    tile("cleaning-reminders-row")->click();
    EXPECT_EQ(awaitSnack(), QStringLiteral("Notifications could not be turned on for this computer."));
    EXPECT_FALSE(state->cleaningRemindersEnabled());
    EXPECT_FALSE(find<QCheckBox>("cleaning-reminders")->isChecked());
    // No value, not a stored "0": a refused request leaves the preference unwritten.
    EXPECT_FALSE(store->stored("pref_clean_reminders"));
}

TEST_F(SettingsScreenTest, turningRemindersOffNeverShowsAMessage)
{
    await(state->setRemindersEnabled(false));
    // setChecked does not emit clicked, so the box can be drawn as on without asking for
    // reminders. Emitting clicked(false) by hand then asks for off and leaves the box checked, so
    // the last expectation holds only if the page itself unchecks it.
    find<QCheckBox>("cleaning-reminders")->setChecked(true); // as drawn while on
    find<QCheckBox>("cleaning-reminders")->clicked(false);
    ASSERT_TRUE(QTest::qWaitFor([&] { return store->stored("pref_clean_reminders") == QStringLiteral("0"); }, 5000));
    // A message that must not come cannot be waited for, so the event loop gets 50 ms in which it
    // could appear.
    QTest::qWait(50);
    EXPECT_FALSE(snacks.hasMessage());
    EXPECT_FALSE(find<QCheckBox>("cleaning-reminders")->isChecked());
}

TEST_F(SettingsScreenTest, intervalDialogTakesOnlyWholeNumbersFromOneToTenYears)
{
    // 1 and 3650 are the ends of the range, with 0 and 3651 just outside. "007" is read as a
    // number and saves 7; in "1x2" the x is dropped, which leaves 12.
    const struct {
        const char* typed;
        std::optional<int> saved;
    } cases[] = {{"1", 1}, {"3650", 3650}, {"007", 7}, {"0", std::nullopt}, {"3651", std::nullopt}, {"", std::nullopt},
                 {"1x2", 12}};
    for (const auto& c : cases) {
        // Every case starts from 30, which no case saves, so both a change and a refusal can be
        // told from the start value.
        await(state->setDefaultCleaningDays(30));
        tile("cleaning-interval")->click();
        QWidget* dialog = awaitPanel(QStringLiteral("cleaning-interval-dialog"));
        ASSERT_NE(dialog, nullptr) << c.typed;
        auto* field = dialog->findChild<QLineEdit*>(QStringLiteral("cleaning-interval-days"));
        ASSERT_TRUE(QTest::qWaitFor([&] { return field->hasFocus(); }, 2000)) << "the field takes the keys at once";
        // The field is emptied first, so that only the typed text counts and the empty case really
        // confirms an empty field.
        field->selectAll();
        QTest::keyClick(field, Qt::Key_Backspace);
        QTest::keyClicks(field, QString::fromLatin1(c.typed));
        QTest::keyClick(field, Qt::Key_Return);
        if (c.saved) {
            ASSERT_TRUE(awaitPanelGone(QStringLiteral("cleaning-interval-dialog"))) << c.typed;
            ASSERT_TRUE(QTest::qWaitFor([&] { return state->defaultCleaningDays() == *c.saved; }, 5000)) << c.typed;
            EXPECT_EQ(store->stored("pref_clean_days"), QString::number(*c.saved));
            EXPECT_EQ(tile("cleaning-interval")->subtitle(), SettingsScreen::intervalLine(*c.saved));
        } else {
            // Nothing signals a refusal here, so the pause gives a dialog that would wrongly close
            // the time to do so.
            QTest::qWait(50);
            EXPECT_NE(navigator.findChild<QWidget*>(QStringLiteral("cleaning-interval-dialog")), nullptr)
                << c.typed << " keeps the dialog open";
            // The refused dialog has to go before the next case, which looks for one of the same
            // name.
            QTest::keyClick(field, Qt::Key_Escape);
            ASSERT_TRUE(awaitPanelGone(QStringLiteral("cleaning-interval-dialog")));
            EXPECT_EQ(state->defaultCleaningDays(), 30) << c.typed;
        }
    }
}

TEST_F(SettingsScreenTest, pinChangeEndsWithTheSentenceOfEachRoad)
{
    const QString oldPin = QStringLiteral("2468");
    const struct {
        const char* name;
        // No value cancels that dialog and an empty string confirms it blank. Where an earlier
        // answer already ends the road, the later ones are left without a value and are not used.
        std::optional<QString> current, chosen, again;
        QString message; // empty: none
        bool changed;
    } cases[] = {
        {"changed", oldPin, QStringLiteral("13579"), QStringLiteral("13579"), QStringLiteral("PIN changed"), true},
        {"wrong current", QStringLiteral("1111"), {}, {}, QStringLiteral("Wrong PIN"), false},
        {"empty current", QString(), {}, {}, QStringLiteral("Wrong PIN"), false},
        {"new too short", oldPin, QStringLiteral("123"), {}, QStringLiteral("Use 4-8 digits"), false},
        {"empty new", oldPin, QString(), {}, QStringLiteral("Use 4-8 digits"), false},
        {"mismatch", oldPin, QStringLiteral("13579"), QStringLiteral("13570"), QStringLiteral("PINs did not match"), false},
        {"cancel current", std::nullopt, {}, {}, QString(), false},
        {"cancel new", oldPin, std::nullopt, {}, QString(), false},
        {"cancel confirm", oldPin, QStringLiteral("13579"), std::nullopt, QString(), false},
    };
    for (const auto& c : cases) {
        // The first case leaves 13579 as the PIN, so each case sets the old one again.
        await(state->pins().setPin(oldPin));
        const AppStatus before = state->status();
        snacks.clear();
        tile("change-pin")->click();
        answerPin(c.current);
        // An optional without a value never equals a string, so a cancelled first dialog counts as
        // not right and no second one is waited for.
        const bool currentRight = c.current == oldPin;
        if (currentRight) {
            answerPin(c.chosen);
            // "123" and an empty PIN are refused before the repeat is asked for. Answering a third
            // dialog then would wait for one that does not come.
            if (c.chosen && c.chosen->size() >= 4)
                answerPin(c.again);
        }
        if (c.message.isEmpty()) {
            QTest::qWait(50);
            EXPECT_FALSE(snacks.hasMessage()) << c.name;
        } else {
            EXPECT_EQ(awaitSnack(), c.message) << c.name;
        }
        // In the mismatch and the cancelled confirmation 13579 was typed once as the new PIN, and
        // it must still not be accepted.
        EXPECT_EQ(pinIs(QStringLiteral("13579")), c.changed) << c.name;
        EXPECT_EQ(state->status(), before) << c.name << ": the lock state stays";
    }
}

TEST_F(SettingsScreenTest, wrongCurrentPinsCountTowardsTheLockout)
{
    await(state->pins().setPin(QStringLiteral("2468")));
    for (int attempt = 1; attempt <= 5; ++attempt) {
        // A message left from the attempt before would satisfy awaitSnack at once, so it is
        // cleared first.
        snacks.clear();
        tile("change-pin")->click();
        answerPin(QStringLiteral("0000"));
        // Attempts 1 to 4 are told the PIN is wrong; the fifth gets the lockout message, and the
        // end of the lock is then in the key store.
        EXPECT_EQ(awaitSnack(), attempt < 5 ? QStringLiteral("Wrong PIN") : QStringLiteral("Too many attempts. Try again later."))
            << attempt;
    }
    EXPECT_TRUE(store->stored("pin_lock_until").has_value());
}

TEST_F(SettingsScreenTest, copyingTheLogPutsItsTextOrAnExplanationOnTheClipboard)
{
    const QString path = platform::diagnosticLogPath();
    const struct {
        const char* name;
        // No value means no file, and an empty array an empty file. Both count as nothing
        // recorded, as does a file of white space alone.
        std::optional<QByteArray> contents;
        bool recorded;
    } cases[] = {{"missing", std::nullopt, false},
                 {"empty", QByteArray(), false},
                 {"blank lines", QByteArray("\n \r\n\t\n"), false},
                 {"an entry", QByteArray("2026-03-05T09:30:00 native runner started\n"), true}};
    for (const auto& c : cases) {
        QFile::remove(path);
        if (c.contents) {
            // The file is closed at the end of this block, so its bytes are written out before the
            // click reads the log.
            QFile file(path);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(*c.contents);
        }
        snacks.clear();
        // Three cases in a row expect the same text, so what the last one copied must not be there
        // to pass for this one.
        QGuiApplication::clipboard()->clear();
        tile("copy-diagnostic-log")->click();
        const QString message = awaitSnack();
        if (c.recorded) {
            EXPECT_EQ(QGuiApplication::clipboard()->text(), QString::fromUtf8(*c.contents)) << c.name;
            EXPECT_EQ(message, QStringLiteral("Copied the diagnostic log. File: ") + path) << c.name;
        } else {
            EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("No errors have been recorded yet.\n") + path)
                << c.name;
            EXPECT_EQ(message, QStringLiteral("Nothing recorded yet. The log file is ") + path) << c.name;
        }
    }
}

TEST_F(SettingsScreenTest, aFailedPreferenceWriteSaysSoAndShowsWhatIsStored)
{
    // Done while writes still work, because the notices case needs one hidden notice and an
    // enabled row.
    await(state->dismissNotice(QStringLiteral("nfa_item")));
    // Stays on to the end of the test. The fixture's TearDown switches it off before it removes
    // the keys, as removals fail too while it is set.
    store->failing = true;
    const struct {
        const char* name;
        std::function<void()> act;
        std::function<bool()> showsStored;
    } cases[] = {
        {"theme", [&] { find<QAbstractButton>("theme-light")->click(); },
         [&] { return state->themeMode() == ThemeMode::dark && find<QAbstractButton>("theme-dark")->isChecked(); }},
        {"C&R", [&] { tile("cr-license-row")->click(); },
         [&] { return !state->crLicense() && !find<QCheckBox>("cr-license")->isChecked(); }},
        {"notices", [&] { tile("reset-notices")->click(); },
         [&] { return state->dismissedNotices().size() == 1 && tile("reset-notices")->isEnabled(); }},
    };
    for (const auto& c : cases) {
        snacks.clear();
        c.act();
        EXPECT_EQ(awaitSnack(), QStringLiteral("Could not finish this action.")) << c.name;
        // Read without a further wait: when the message is up, both the state and the widget must
        // already be back at the stored value.
        EXPECT_TRUE(c.showsStored()) << c.name;
    }
}

TEST_F(SettingsScreenTest, homeStateFollowsTheSheetAndNotSetDeletesThePreference)
{
    ListTile* row = tile("settings-home-state");
    EXPECT_EQ(row->subtitle(), QStringLiteral("Not set"));
    const struct {
        const char* code; // empty: "Not set"
        QString subtitle;
    } cases[] = {{"WY", QStringLiteral("Wyoming")}, {"", QStringLiteral("Not set")}};
    for (const auto& c : cases) {
        row->click();
        auto* list = awaitPanel(QStringLiteral("home-state-sheet"))->findChild<QListView*>(QStringLiteral("home-state-list"));
        // The code of a state is under Qt::UserRole, empty for "Not set". The clicked signal is
        // emitted directly, so the row need not be scrolled into view.
        for (int i = 0; i < list->model()->rowCount(); ++i) {
            // Inside the loop this index hides the tile that is also called row; after the loop
            // row is the tile again.
            const QModelIndex row = list->model()->index(i, 0);
            if (row.data(Qt::UserRole).toString() == QString::fromLatin1(c.code))
                emit list->clicked(row);
        }
        ASSERT_TRUE(awaitPanelGone(QStringLiteral("home-state-sheet")));
        ASSERT_TRUE(QTest::qWaitFor([&] { return row->subtitle() == c.subtitle; }, 5000)) << c.code;
        // "Not set" has to delete the key, so the store gives no value instead of an empty string.
        EXPECT_EQ(store->stored("pref_home_state"),
                  *c.code ? std::optional(QString::fromLatin1(c.code)) : std::nullopt);
    }
}

TEST_F(SettingsScreenTest, escapeLeavesThePageAndTheComputerWordingIsShown)
{
    QStringList texts;
    for (auto* label : screen->findChildren<QLabel*>())
        texts << label->text();
    EXPECT_TRUE(texts.contains(QStringLiteral("A notification on this computer at about 9 AM on the due day, repeated weekly "
                                              "while overdue. Names are not shown on the lock screen.")));
    // filter keeps each text that contains the words, so a longer label that mentions them would
    // fail this too.
    EXPECT_TRUE(texts.filter(QStringLiteral("Unlock with biometrics")).isEmpty());
    EXPECT_TRUE(texts.contains(QStringLiteral("Lock when minimized")));
    EXPECT_TRUE(texts.contains(QStringLiteral(
        "Everything is stored only on this computer in an encrypted database. No accounts, no ads, no analytics, and this "
        "app does not connect to the internet.\n\nLinks (e.g. Laws & Resources) open in your web browser.")));
    // The key goes to a button inside the page, so Escape has to work from a child that has the
    // keyboard.
    QTest::keyClick(find("theme-dark"), Qt::Key_Escape);
    EXPECT_TRUE(QTest::qWaitFor([&] { return navigator.depth() == 1; }, 5000));
}

TEST_F(SettingsScreenTest, theEstateRowOpensTheEstatePageWithWhatIsStored)
{
    models::EstateInfo info;
    info.executorName = QStringLiteral("Jo Smith");
    // Written to the database and not through a page, so the estate page can show the name only by
    // reading it.
    await(data::SettingsRepository(*state->db()).write(models::kEstateInfoKey, info.encode()));
    ListTile* estate = tile("settings-estate");
    ASSERT_NE(estate, nullptr);
    ASSERT_TRUE(estate->isEnabled());
    QTest::mouseClick(estate, Qt::LeftButton);
    ui::EstateScreen* page = nullptr;
    ASSERT_TRUE(QTest::qWaitFor([&] { return (page = qobject_cast<ui::EstateScreen*>(navigator.currentPage())); }, 5000));
    // The page can be current before its data has arrived, so loading gets a wait of its own.
    ASSERT_TRUE(QTest::qWaitFor([&] { return page->isLoaded(); }, 5000));
    EXPECT_EQ(page->current().executorName, QStringLiteral("Jo Smith"));
    navigator.pop();
    EXPECT_EQ(navigator.currentPage(), screen);
}

} // namespace
