/*
 * Drives the round log entry screen as a user would and then compares the screen with what the
 * database holds. A test usually makes a firearm and an ammo lot, opens the screen, picks a
 * source, types the rounds and saves. Simple input errors show at once, but other results come
 * from the database's thread, so tests wait for the screen to close, an error line or a question's
 * button. Stock, round count and log entries are checked together, because one save changes all
 * three.
 */
#include "round_log_fixture.h"

#include "app/data/settings_repository.h"
#include "app/services/hidden_menu_values.h"
#include "app/ui/action_failure.h"
#include "app/ui/widgets/ammo/ammo_source_picker.h"
#include "app/ui/widgets/ammo/lot_choice.h"
#include "app/ui/widgets/busy_button.h"
#include "app/ui/widgets/date_field.h"

#include <QPlainTextEdit>
#include <QSemaphore>

namespace {

using data::Record;
using ui::RoundLogEntryScreen;

// Adds shortcuts for saving, filling in new ammo and reading the error line to the shared round
// log fixture.
class RoundLogEntryScreenTest : public RoundLogFixture {
protected:
    // A hidden or absent label reads as empty, so a wait for a non-empty line ends only when the
    // user could see the message.
    QString errorLine() const
    {
        auto* label = find<QLabel>("round-log-error");
        return label && label->isVisible() ? label->text() : QString();
    }
    // Runs the waiting events once, which is enough for the checks made before any database work.
    // For the outcome of a real save the caller has to wait.
    void save(RoundLogEntryScreen* screen)
    {
        screen->saveButton()->click();
        QCoreApplication::processEvents();
    }
    // Called after ui::newAmmoChoice has been picked as the source, which is when these fields are
    // in view.
    void typeNewAmmo(const QString& caliber, const QString& brand)
    {
        line("new-ammo-caliber")->setText(caliber);
        find<ui::SuggestField>("new-ammo-brand")->setText(brand);
    }
};

TEST_F(RoundLogEntryScreenTest, theChecksComeInOrderBeforeAnythingIsWritten)
{
    const QString gun = firearm();
    RoundLogEntryScreen* screen = openEntry(gun);
    // The steps build on each other. Each mends what the last message complained about, so the
    // next check in line has to speak, and changing the order of the steps breaks the test.
    struct Step {
        std::function<void()> change;
        QString error;
    } steps[] = {
        {[] {}, "Enter how many rounds (1 or more)."},
        {[&] { typeRounds(screen, "0"); }, "Enter how many rounds (1 or more)."},
        {[&] {
             // The rounds become valid and the date is emptied in one step; otherwise the missing
             // source would be reported next instead of the date.
             typeRounds(screen, "20");
             find<ui::DateTextField>("round-log-date")->clear();
         },
         "Enter the date."},
        {[&] { find<ui::DateTextField>("round-log-date")->takePick(noon()); }, "Choose where the rounds came from."},
        {[&] {
             screen->pickSource(ui::newAmmoChoice);
             // Emptied so that a value already in the field cannot satisfy the check.
             line("new-ammo-caliber")->clear();
         },
         "Enter the caliber of the ammo."},
    };
    for (const Step& step : steps) {
        step.change();
        save(screen);
        EXPECT_EQ(errorLine(), step.error);
    }
    // Five refused saves must leave no entry behind.
    EXPECT_TRUE(entries(gun).empty());
    // Typing in the rounds field clears the line.
    QTest::keyClicks(screen->roundsField(), "1");
    EXPECT_EQ(errorLine(), QString());
}

TEST_F(RoundLogEntryScreenTest, thePreviewsFollowTheRoundsAndTheLot)
{
    const QString gun = firearm();
    const QString fed = lot("9mm Luger", "Federal", 20);
    RoundLogEntryScreen* screen = openEntry(gun);
    // Until rounds are typed the unknown numbers show as question marks, while the firearm's
    // present count, here 0, is already known.
    EXPECT_EQ(screen->previewText(), QStringLiteral("Round count: 0 + ? = ?"));
    screen->pickSource(fed);
    typeRounds(screen, "15");
    EXPECT_EQ(screen->previewText(), QStringLiteral("Round count: 0 + 15 = 15"));
    EXPECT_EQ(screen->stockPreviewText(), QStringLiteral("In stock: 20 \u2212 15 = 5"));
    // Too many rounds only turn the preview into an error; Save can still be pressed. The refusal
    // that follows is a different sentence, shown in the error line.
    typeRounds(screen, "25");
    EXPECT_EQ(screen->stockPreviewText(), QStringLiteral("Only 20 rounds in stock in this lot."));
    EXPECT_EQ(find<QLabel>("round-log-stock-preview")->property("role").toString(), QStringLiteral("error"));
    save(screen);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !errorLine().isEmpty(); }, 5000));
    EXPECT_TRUE(errorLine().startsWith(QStringLiteral("Only 20 rounds are left in "))) << errorLine().toStdString();
    // After the refusal the screen stays open and usable, and neither stock nor log has changed.
    EXPECT_FALSE(screen->isBusy());
    EXPECT_FALSE(closed(screen));
    EXPECT_EQ(quantity(fed), 20);
    EXPECT_TRUE(entries(gun).empty());
}

TEST_F(RoundLogEntryScreenTest, roundsFromALotDrawStockRaiseTheCountAndMergeOnTheSameDay)
{
    // Starting at 100 shows that rounds are added to the existing count: 100 + 50 + 50 = 200.
    const QString gun = firearm({{"roundCount", 100}});
    const QString fed = lot("9x19", "Federal", 500);
    // Two separate visits to the screen with the same firearm, lot and day, differing only in the
    // note.
    for (const QString& note : {QStringLiteral("Range day"), QStringLiteral("Match")}) {
        RoundLogEntryScreen* screen = openEntry(gun);
        screen->pickSource(fed);
        typeRounds(screen, "50");
        find<QPlainTextEdit>("round-log-notes")->setPlainText(note);
        save(screen);
        ASSERT_TRUE(QTest::qWaitFor([&] { return closed(screen); }, 5000)) << errorLine().toStdString();
    }
    EXPECT_EQ(quantity(fed), 400);
    EXPECT_EQ(roundCount(gun), 200);
    const std::vector<data::RoundLog> logged = entries(gun);
    // The second save joins the first entry instead of adding one: 50 + 50 = 100 rounds, with the
    // notes linked by "; ".
    ASSERT_EQ(logged.size(), 1u);
    EXPECT_EQ(logged.front().rounds(), 100);
    EXPECT_EQ(logged.front().notes(), QStringLiteral("Range day; Match"));
}

TEST_F(RoundLogEntryScreenTest, anEntryFromALotSaysNothingOfTheLotUntilTheLotsAreRead)
{
    const QString gun = firearm();
    await(service().add(gun, models::firearmKind(), lot("9mm Luger", "Federal", 500), QString(), 50, noon()));
    // The item and the entry must be read before the database thread is blocked below. Awaiting a
    // read after that would never finish, as the release comes later on this same thread.
    const data::Record item = stored(models::firearmKind(), gun);
    const data::RoundLog entry = entries(gun).front();
    // The database's one thread is kept busy, so the lots cannot arrive while the page is built.
    QSemaphore gate;
    const QFuture<void> held = state->db()->run([&gate](data::Connection&) { gate.acquire(); });
    // Built by hand so that it can be examined before it is shown and before its lots have
    // arrived.
    auto* screen = new RoundLogEntryScreen(*state, models::firearmKind(), item, entry);
    EXPECT_FALSE(screen->isLoaded());
    EXPECT_EQ(screen->findChild<QLabel*>("round-log-source-note")->text(), QString());
    // From here the database can answer again, and the note has to appear once the lots are in.
    gate.release();
    navigator->push(screen);
    ASSERT_TRUE(QTest::qWaitFor([&] {
        return shownText("round-log-source-note") == QStringLiteral("Taken from this lot. Fewer rounds asks whether to return them to stock.");
    }, 5000));
}

TEST_F(RoundLogEntryScreenTest, fewerRoundsOnAnEntryFromALotAskFirstAndReturnPutsThemBack)
{
    const QString gun = firearm();
    const QString fed = lot("9mm Luger", "Federal", 500);
    // Leaves 450 of the 500 rounds in the lot, which is the number the checks below start from.
    await(service().add(gun, models::firearmKind(), fed, QString(), 50, noon()));
    RoundLogEntryScreen* screen = openEntry(gun, entries(gun).front());
    EXPECT_EQ(shownText("round-log-source-note"),
              QStringLiteral("Taken from this lot. Fewer rounds asks whether to return them to stock."));
    typeRounds(screen, "30");
    // When editing, the preview shows the change against the saved entry: going from 50 to 30
    // takes 20 off the round count.
    EXPECT_EQ(screen->previewText(), QStringLiteral("Round count: 50 \u2212 20 = 30"));
    EXPECT_FALSE(screen->stockPreviewText().has_value());
    save(screen);
    ASSERT_TRUE(waitForButton("round-log-return"));
    // Cancelling the question must cancel the whole save: the entry keeps its 50 rounds and the
    // lot its 450.
    button("round-log-return-cancel")->click();
    // Nothing is expected to happen, so there is no condition to wait for. The short pause gives
    // an unwanted save time to show itself.
    QTest::qWait(20);
    EXPECT_FALSE(closed(screen));
    EXPECT_EQ(entries(gun).front().rounds(), 50);
    EXPECT_EQ(quantity(fed), 450);

    save(screen);
    ASSERT_TRUE(waitForButton("round-log-return"));
    button("round-log-return")->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return closed(screen); }, 5000));
    EXPECT_EQ(entries(gun).front().rounds(), 30);
    // The 20 rounds taken off the entry go back to the lot: 450 + 20 = 470.
    EXPECT_EQ(quantity(fed), 470);
    EXPECT_EQ(roundCount(gun), 30);
}

TEST_F(RoundLogEntryScreenTest, anEntryNotFromStockChangesWithoutAQuestion)
{
    const QString gun = firearm();
    // This ammo never came from a lot, so there is no stock to return rounds to and Save can close
    // the screen without asking.
    await(service().addNewAmmo(false, Record{{"caliber", "9mm"}, {"brand", "Wolf"}}, gun, models::firearmKind(),
                               QString(), 50, noon()));
    RoundLogEntryScreen* screen = openEntry(gun, entries(gun).front());
    EXPECT_EQ(shownText("round-log-source-note"), QStringLiteral("Not from your inventory."));
    typeRounds(screen, "30");
    save(screen);
    ASSERT_TRUE(QTest::qWaitFor([&] { return closed(screen); }, 5000));
    EXPECT_EQ(entries(gun).front().rounds(), 30);
}

TEST_F(RoundLogEntryScreenTest, newAmmoMatchingALotByCalibreAliasAsksAlreadyInStock)
{
    const QString gun = firearm();
    const QString fed = lot("9mm Luger", "Federal", 300, {{"lotNumber", "B7"}});
    RoundLogEntryScreen* screen = openEntry(gun);
    typeRounds(screen, "40");
    screen->pickSource(ui::newAmmoChoice);
    EXPECT_TRUE(find<QWidget>("round-log-new-ammo-fields")->isVisible());
    // Typed as "9x19" while the lot says "9mm Luger". The match has to come from the two names
    // meaning the same caliber, not from equal text.
    typeNewAmmo("9x19", "Federal");
    save(screen);
    ASSERT_TRUE(waitForButton("new-ammo-use-lot"));
    EXPECT_TRUE(find<QLabel>("new-ammo-match-text")->text().startsWith(
        QStringLiteral("You already have this in stock (300 on hand). Use that lot?\n\n9mm Luger \u2013 Federal \u2022 Lot B7")));
    button("new-ammo-use-lot")->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return closed(screen); }, 5000));
    // Using the lot draws the rounds from it, 300 - 40 = 260, and the entry is marked as taken
    // from stock.
    EXPECT_EQ(quantity(fed), 260);
    ASSERT_EQ(entries(gun).size(), 1u);
    EXPECT_TRUE(entries(gun).front().fromStock());
}

TEST_F(RoundLogEntryScreenTest, yesWithoutABrandSaysSoBeforeAskingForRoundsOnHand)
{
    const QString gun = firearm();
    RoundLogEntryScreen* screen = openEntry(gun);
    typeRounds(screen, "50");
    screen->pickSource(ui::newAmmoChoice);
    // The caliber alone is enough to pass the first check and reach the question. The brand is
    // needed only once the user wants the ammo added to stock.
    typeNewAmmo("6.5 Creedmoor", "");
    save(screen);
    ASSERT_TRUE(waitForButton("new-ammo-yes"));
    button("new-ammo-yes")->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !errorLine().isEmpty(); }, 5000));
    EXPECT_EQ(errorLine(), QStringLiteral("Enter the brand to add this ammo to stock."));
    // The message must come instead of the next question, so the dialog for rounds on hand may not
    // have opened.
    EXPECT_EQ(button("new-ammo-on-hand-ok"), nullptr);
    EXPECT_FALSE(closed(screen));
}

TEST_F(RoundLogEntryScreenTest, roundsOnHandBelowTheRoundsStayOpenThenMakeTheNewLot)
{
    const QString gun = firearm();
    RoundLogEntryScreen* screen = openEntry(gun);
    typeRounds(screen, "50");
    screen->pickSource(ui::newAmmoChoice);
    typeNewAmmo("6.5 Creedmoor", "Hornady");
    save(screen);
    ASSERT_TRUE(waitForButton("new-ammo-yes"));
    button("new-ammo-yes")->click();
    ASSERT_TRUE(waitForButton("new-ammo-on-hand-ok"));
    QLineEdit* onHand = line("new-ammo-on-hand");
    // The dialog starts with the number of rounds being logged, which is also the least it
    // accepts.
    EXPECT_EQ(onHand->text(), QStringLiteral("50"));
    onHand->setText(QStringLiteral("40"));
    // Return goes through the same check as the OK button: 40 is below 50, so the dialog stays
    // open and names the minimum.
    QTest::keyClick(onHand, Qt::Key_Return);
    QTest::qWait(20);
    EXPECT_NE(button("new-ammo-on-hand-ok"), nullptr);
    EXPECT_TRUE(window->findChild<QWidget*>("rounds-on-hand")->findChild<QLabel*>("fieldError")->text() ==
                QStringLiteral("Enter at least 50."));
    onHand->setText(QStringLiteral("200"));
    button("new-ammo-on-hand-ok")->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return closed(screen); }, 5000)) << errorLine().toStdString();
    data::RecordList lots = all(models::ammoKind());
    ASSERT_EQ(lots.size(), 1u);
    // The number on hand is taken as the stock before these rounds were fired, so the new lot ends
    // with 200 - 50 = 150.
    EXPECT_EQ(data::quantityOf(lots.front()), 150);
    EXPECT_EQ(roundCount(gun), 50);
}

TEST_F(RoundLogEntryScreenTest, aFailureThatIsNoSentenceOfTheLogSaysSoAndFreesTheScreen)
{
    const QString gun = firearm();
    const QString fed = lot("9mm Luger", "Federal", 500);
    // Makes the insert of the log entry fail inside SQLite. A TEMP trigger exists only on the
    // connection that created it, so this works because the screen's save uses that same
    // connection.
    await(db().run([](data::Connection& connection) {
        connection.exec("CREATE TEMP TRIGGER refuse BEFORE INSERT ON round_logs BEGIN SELECT RAISE(ABORT, 'refused'); END");
    }));
    RoundLogEntryScreen* screen = openEntry(gun);
    screen->pickSource(fed);
    typeRounds(screen, "10");
    save(screen);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !errorLine().isEmpty(); }, 5000));
    // The user sees the general sentence, not the database's own text "refused".
    EXPECT_EQ(errorLine(), ui::actionFailedSentence);
    EXPECT_FALSE(screen->isBusy());
    EXPECT_TRUE(screen->saveButton()->isEnabled());
    // What was typed stays in place, so the user can try again without filling in the screen anew.
    EXPECT_EQ(screen->roundsField()->text(), QStringLiteral("10"));
    // Nothing half-written: the lot keeps its rounds.
    EXPECT_EQ(quantity(fed), 500);
    EXPECT_EQ(roundCount(gun), 0);
}

TEST_F(RoundLogEntryScreenTest, backWithAListOpenClosesOnlyTheList)
{
    const QString gun = firearm();
    lot("9mm Luger", "Federal", 500);
    RoundLogEntryScreen* screen = openEntry(gun);
    EXPECT_TRUE(screen->roundsField()->hasFocus());
    screen->picker()->setOpen(ui::AmmoSourcePicker::List::matching);
    // The first step back is used up by the open list: maybePop reports false and the screen
    // remains. Only the second one leaves the screen.
    EXPECT_FALSE(await(navigator->maybePop()));
    EXPECT_FALSE(screen->picker()->openList().has_value());
    EXPECT_FALSE(closed(screen));
    EXPECT_TRUE(await(navigator->maybePop()));
}

TEST_F(RoundLogEntryScreenTest, theKeyboardStartsInRoundsTabsDownThePageAndEnterSaves)
{
    const QString gun = firearm();
    lot("9mm Luger", "Federal", 500);
    lot(".308 Win", "Hornady", 20);
    RoundLogEntryScreen* screen = openEntry(gun);
    ASSERT_TRUE(QTest::qWaitFor([&] { return screen->roundsField()->hasFocus(); }, 2000));
    QTest::keyClicks(screen->roundsField(), "20");
    // Return in the rounds field acts like Save. The complaint about the source shows that the 20
    // was accepted and that the checks ran.
    QTest::keyClick(screen->roundsField(), Qt::Key_Return);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !errorLine().isEmpty(); }, 2000));
    EXPECT_EQ(errorLine(), QStringLiteral("Choose where the rounds came from."));
    // Puts the focus back to a known start, wherever the failed save left it, so that the Tab
    // steps can be counted.
    screen->roundsField()->setFocus();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    // The focus lands on the line edit inside the date field, so it is compared by pointer and not
    // by object name like the stops that follow.
    EXPECT_EQ(QApplication::focusWidget(), find<ui::DateTextField>("round-log-date")->lineEdit());
    QStringList order;
    for (int step = 0; step < 5; ++step) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        order << QApplication::focusWidget()->objectName();
    }
    EXPECT_EQ(order, QStringList({"round-log-new-ammo", "round-log-source-matching", "round-log-source-other",
                                  "round-log-notes", "round-log-save"}))
        << order.join(", ").toStdString();
}

TEST_F(RoundLogEntryScreenTest, loadsTheMenuValuesWithoutHiddenOnesAndArchivedLotsBrands)
{
    const QString gun = firearm();
    lot("9mm Luger", "Tula", 10);
    // Archived, and the only lot with this brand and load, so finding both among the options shows
    // that archived lots still teach the menus.
    lot("9mm Luger", "Old Brand Co", 10, {{"archived", true}, {"load", "Soft point"}});
    const services::HiddenMenuValues hidden =
        services::hideMenuValues({}, models::ammoKind().id(), "brand", {QStringLiteral("Tula")});
    // Has to be written before the screen opens, since the screen takes its menu values when it
    // loads. "Tula" must then be absent although a lot uses it.
    await(data::SettingsRepository(db()).write(services::kHiddenMenuValuesKey, services::encodeHiddenMenus(hidden)));
    RoundLogEntryScreen* screen = openEntry(gun);
    EXPECT_FALSE(screen->brandOptions().contains(QStringLiteral("Tula")));
    EXPECT_TRUE(screen->brandOptions().contains(QStringLiteral("Old Brand Co")));
    EXPECT_TRUE(screen->loadOptions().contains(QStringLiteral("Soft point")));
}

TEST_F(RoundLogEntryScreenTest, anEditedEntrysLotIsKnownWhenArchivedAndGoneWhenDeleted)
{
    struct Case {
        const char* name;
        data::Record change;
        QString note;
        // The lot stands at 450 after the first 50 rounds. Cutting the entry to 20 returns 30 to
        // the archived lot, giving 480, while the deleted lot stays at 450.
        qint64 lotAfter;
    } cases[] = {
        {"archived", Record{{"archived", true}},
         "Taken from this lot. Fewer rounds asks whether to return them to stock.", 480},
        {"deleted", Record{{"deleted", true}}, "This ammo lot was deleted. Changes only update the round count.", 450},
    };
    for (const Case& c : cases) {
        const QString gun = firearm();
        const QString fed = lot("9mm Luger", "Federal", 500);
        await(service().add(gun, models::firearmKind(), fed, QString(), 50, noon()));
        Record change = c.change;
        // The id exists only once the lot has been made inside the loop, so it cannot be part of
        // the table above.
        change.set("id", fed);
        // The "deleted" value is only a marker that selects softDelete; it is not written to the
        // record itself. The archived case is stored as an ordinary change.
        if (c.change.contains("deleted"))
            await(models::ammoKind().repo(db()).softDelete(fed));
        else
            put(models::ammoKind(), change);
        RoundLogEntryScreen* screen = openEntry(gun, entries(gun).front());
        EXPECT_EQ(shownText("round-log-source-note"), c.note) << c.name;
        // Fewer rounds: the archived lot asks and gets them back; the deleted one counts them fired.
        typeRounds(screen, "20");
        save(screen);
        // Only the archived lot leads to a question. For the deleted one the save must close the
        // screen unaided, so a question there would make the wait below time out.
        if (c.change.contains("archived")) {
            ASSERT_TRUE(waitForButton("round-log-return")) << c.name;
            button("round-log-return")->click();
        }
        ASSERT_TRUE(QTest::qWaitFor([&] { return closed(screen); }, 5000)) << c.name;
        EXPECT_EQ(entries(gun).front().rounds(), 20) << c.name;
        EXPECT_EQ(data::quantityOf(stored(models::ammoKind(), fed)), c.lotAfter) << c.name;
    }
}

} // namespace
