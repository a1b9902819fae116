/*
 * Tests the round-log section of a firearm's page, from its texts and rows to opening, deleting,
 * keyboard focus and the page's scroll position. Most tests write entries through the service,
 * open the page with page(), which also sets the section pointer the other helpers read, and then
 * act on the list as a user would. Writes reach the section later through the event loop, so
 * results are polled for with a time limit. Stored entries, lot quantities and round counts are
 * then read back to confirm what the section shows.
 */
#include "round_log_fixture.h"

#include "app/ui/screens/items/item_detail_screen.h"
#include "app/ui/format.h"
#include "app/ui/screens/items/round_log_section.h"
#include "app/ui/widgets/rows_view.h"
#include "app/ui/widgets/tile_delegate.h"

#include "support/on_screen.h"

#include <QRegularExpression>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolButton>

namespace {

using data::Record;
using models::firearmKind;

// A firearm's page with its round-log section.
class RoundLogSectionTest : public RoundLogFixture {
protected:
    // Set by page() and replaced by each further call; the helpers below need it, so page() must
    // come first.
    ui::RoundLogSection* section = nullptr;

    ui::ItemDetailScreen* page(const QString& id)
    {
        auto* screen = new ui::ItemDetailScreen(*state, firearmKind(), id);
        navigator->push(screen);
        // Two waits follow each other because the section loads separately from the screen that
        // holds it.
        EXPECT_TRUE(QTest::qWaitFor([screen] { return screen->isLoaded(); }, 10000));
        section = screen->findChild<ui::RoundLogSection*>();
        // The && keeps a section that wasn't found from being dereferenced in the wait.
        EXPECT_TRUE(section && QTest::qWaitFor([this] { return section->isLoaded(); }, 10000));
        QCoreApplication::processEvents();
        return screen;
    }
    // The text of the label of that name while it shows.
    QString shown(const QString& name) const
    {
        auto* label = section->findChild<QLabel*>(name);
        // Visibility is asked relative to the section, so the text can also be read while another
        // page covers this one.
        return label && label->isVisibleTo(section) ? label->text() : QString();
    }
    // The entry's row in the section's list; invalid while there is none.
    QModelIndex entryRow(const QString& entryId) const
    {
        QAbstractItemModel* model = section->listView()->model();
        for (int row = 0; row < model->rowCount(); ++row)
            if (model->index(row, 0).data(ui::TileDelegate::keyRole).toString() == "round-log-" + entryId)
                return model->index(row, 0);
        return {};
    }
    QStringList rowTexts(const QString& entryId) const
    {
        const QModelIndex row = entryRow(entryId);
        // The display text is first and the subtitle second. With an invalid row both are empty,
        // so the list has two items either way.
        return {row.data().toString(), row.data(ui::TileDelegate::subtitleRole).toString()};
    }
    // Scrolls the page to the entry's row, as the user would to reach it.
    void scrollToRow(const QString& entryId) const
    {
        ui::RowsView* list = section->listView();
        // The page scrolls, not the list, so the search climbs from the section to the nearest
        // scroll area around it.
        for (QWidget* up = section; up; up = up->parentWidget())
            if (auto* area = qobject_cast<QScrollArea*>(up)) {
                // ensureVisible takes coordinates of the scrolled content, while visualRect gives
                // those of the list's viewport, hence the mapping.
                const QPoint centre = list->viewport()->mapTo(area->widget(), list->visualRect(entryRow(entryId)).center());
                // The margin of 60 pixels above and below the centre brings more than the row's
                // middle line into view.
                area->ensureVisible(centre.x(), centre.y(), 0, 60);
                break;
            }
        QCoreApplication::processEvents();
    }
    void clickRow(const QString& entryId) const
    {
        scrollToRow(entryId);
        ui::RowsView* list = section->listView();
        const QRect row = list->visualRect(entryRow(entryId));
        // An item view gets its mouse events on the viewport, and visualRect is in that viewport's
        // coordinates, so the click goes there and not to the list.
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, QPoint(row.left() + 80, row.center().y()));
    }
    QToolButton* deleteButton(const QString& entryId) const
    {
        // Buttons exist only for entries in sight, so the row is brought into view before its
        // button is looked for. Polling this method therefore scrolls again on each try.
        scrollToRow(entryId);
        // A hidden button of the same name is passed over. Null means that the entry shows no
        // delete button.
        for (auto* button : section->findChildren<QToolButton*>("round-log-delete-" + entryId))
            if (button->isVisibleTo(section))
                return button;
        return nullptr;
    }
    QString addFromLot(const QString& gun, const QString& lotId, qint64 rounds)
    {
        // The rounds come out of the lot's stock: 30 from a lot of 100 leave 70.
        return await(service().add(gun, firearmKind(), lotId, QString(), rounds, noon()));
    }
};

// The page is opened before anything is logged and never reopened, so each later text shows that
// the section follows the database by itself.
TEST_F(RoundLogSectionTest, showsTheCountTheTotalAndOneRowPerEntry)
{
    const QString gun = firearm();
    page(gun);
    // The dash stands in place of a number while the firearm has no count.
    EXPECT_EQ(shown("round-log-count"), QStringLiteral("Round count: \u2014"));
    EXPECT_EQ(shown("round-log-empty"), QStringLiteral("No rounds logged yet. \"Add rounds\" takes them from one of your "
                                                       "ammo lots or from a New Ammo Entry."));
    const QString id = await(service().addNewAmmo(false, Record{{"caliber", "9mm"}, {"brand", "Wolf"}}, gun,
                                                  firearmKind(), QString(), 1, noon()))
                           .id;
    // "entry" follows the number but "rounds" does not: one round still reads "1 rounds".
    ASSERT_TRUE(QTest::qWaitFor([&] { return shown("round-log-logged") == "Logged: 1 rounds in 1 entry"; }, 5000));
    ASSERT_TRUE(QTest::qWaitFor([&] { return shown("round-log-count") == "Round count: 1"; }, 5000));
    const QStringList texts = rowTexts(id);
    ASSERT_EQ(texts.size(), 2);
    EXPECT_TRUE(texts[0].startsWith(QStringLiteral("1 rounds \u2022 9mm"))) << texts[0].toStdString();
    // With no lot and no note the subtitle is the date alone; the second entry below has all three
    // parts.
    EXPECT_EQ(texts[1], formatDate(noon()));

    const QString fed = lot("9mm Luger", "Federal", 2000);
    // The clock moves on with the second entry, whose date would otherwise lie a day ahead of the
    // current time.
    scheduler->now = noon().addDays(1);
    await(service().add(gun, firearmKind(), fed, QStringLiteral("Match"), 1200, noon().addDays(1)));
    // 1 + 1,200 gives 1,201, which checks the thousands separator along with the plural "entries".
    ASSERT_TRUE(QTest::qWaitFor([&] { return shown("round-log-logged") == "Logged: 1,201 rounds in 2 entries"; }, 5000))
        << shown("round-log-logged").toStdString();
    const std::vector<data::RoundLog> logged = entries(gun);
    // The entry with the later date comes first in the service's list, so front() is the one just
    // added.
    EXPECT_EQ(rowTexts(logged.front().id()).at(1),
              formatDate(noon().addDays(1)) + QStringLiteral(" \u2022 from stock \u2022 Match"));
}

TEST_F(RoundLogSectionTest, anArchivedItemShowsItsEntriesReadOnly)
{
    // The service takes the entry although the firearm is archived, so the read-only behaviour
    // checked below is the page's own.
    const QString gun = firearm({{"archived", true}});
    const QString id = await(service().addNewAmmo(false, Record{{"caliber", "9mm"}, {"brand", "Wolf"}}, gun,
                                                  firearmKind(), QString(), 20, noon()))
                           .id;
    page(gun);
    ASSERT_TRUE(QTest::qWaitFor([&] { return entryRow(id).isValid(); }, 5000));
    EXPECT_FALSE(section->findChild<QPushButton*>("add-rounds")->isVisibleTo(section));
    // Buttons appear on a later turn of the event loop; without the pause their absence would
    // prove nothing.
    QTest::qWait(20);
    EXPECT_EQ(deleteButton(id), nullptr);
    clickRow(id);
    QTest::qWait(20);
    // The depth counts the item page and the one beneath it. An entry screen opened by the click
    // would make it 3.
    EXPECT_EQ(navigator->depth(), 2);
}

// A new entry and an existing one open the same screen class, so isEditing() is what tells the two
// ways in apart.
TEST_F(RoundLogSectionTest, addRoundsAndARowOpenTheEntryScreen)
{
    const QString gun = firearm();
    const QString id = await(service().addNewAmmo(false, Record{{"caliber", "9mm"}, {"brand", "Wolf"}}, gun,
                                                  firearmKind(), QString(), 20, noon()))
                           .id;
    auto* screen = page(gun);
    ASSERT_TRUE(QTest::qWaitFor([&] { return entryRow(id).isValid(); }, 5000));
    section->findChild<QPushButton*>("add-rounds")->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return qobject_cast<ui::RoundLogEntryScreen*>(navigator->currentPage()); }, 5000));
    EXPECT_FALSE(qobject_cast<ui::RoundLogEntryScreen*>(navigator->currentPage())->isEditing());
    navigator->pop();
    QTest::qWait(20);
    // The item page has to be on top again before the row is clicked, or the second wait could be
    // met by the first entry screen.
    ASSERT_EQ(navigator->currentPage(), screen);
    clickRow(id);
    ASSERT_TRUE(QTest::qWaitFor([&] { return qobject_cast<ui::RoundLogEntryScreen*>(navigator->currentPage()); }, 5000));
    EXPECT_TRUE(qobject_cast<ui::RoundLogEntryScreen*>(navigator->currentPage())->isEditing());
}

// Traces the lot through both answers: 100 less 30 is 70, cancelling leaves it at 70, and
// returning the rounds makes it 100 again with a round count of 0.
TEST_F(RoundLogSectionTest, deletingAnEntryFromALotAsksAndReturnPutsTheRoundsBack)
{
    const QString gun = firearm();
    const QString fed = lot("9mm Luger", "Federal", 100);
    const QString id = addFromLot(gun, fed, 30);
    page(gun);
    ASSERT_TRUE(QTest::qWaitFor([&] { return deleteButton(id); }, 5000));
    deleteButton(id)->click();
    ASSERT_TRUE(waitForButton("round-log-return"));
    button("round-log-return-cancel")->click();
    // Gives a deletion started by mistake time to show before the entry is counted.
    QTest::qWait(20);
    EXPECT_EQ(entries(gun).size(), 1u);
    EXPECT_EQ(quantity(fed), 70);

    // The button is looked up afresh, since the section may have rebuilt it while the dialog was
    // open.
    deleteButton(id)->click();
    ASSERT_TRUE(waitForButton("round-log-return"));
    button("round-log-return")->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return entries(gun).empty(); }, 5000));
    EXPECT_EQ(quantity(fed), 100);
    EXPECT_EQ(roundCount(gun), 0);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !shown("round-log-empty").isEmpty(); }, 5000));
}

// A long log is one list: delete buttons are made for the entries in sight only, the arrows move
// through the entries with the page following, Enter opens the current one and Tab reaches its
// delete button.
TEST_F(RoundLogSectionTest, aLongLogMakesButtonsForTheEntriesInSightAndWorksFromTheKeyboard)
{
    const QString gun = firearm();
    const QString fed = lot("9mm Luger", "Federal", 1000);
    // Each entry is dated a day before the last, so the rows have distinct dates to be ordered by.
    // One round each takes 60 of the lot's 1,000.
    for (int i = 0; i < 60; ++i)
        await(service().add(gun, firearmKind(), fed, QString(), 1, noon().addDays(-i)));
    page(gun);
    ASSERT_TRUE(QTest::qWaitFor([&] { return section->listView()->model()->rowCount() == 60; }, 5000));
    ui::RowsView* list = section->listView();
    QAbstractItemModel* model = list->model();
    // "round-log-" is 10 characters long, so mid(10) leaves the bare entry id.
    const auto idAt = [&](int row) { return model->index(row, 0).data(ui::TileDelegate::keyRole).toString().mid(10); };
    ASSERT_TRUE(QTest::qWaitFor([&] { return deleteButton(idAt(0)) != nullptr; }, 5000));
    // Counted as they stand, not as made: sections that come in above the log move it, and the
    // entries in sight with it.
    const qsizetype buttons = section->findChildren<QToolButton*>(QRegularExpression("^round-log-delete-")).size();
    // The lower bound matters as well: with no buttons at all the limit of 20 would hold for
    // nothing.
    EXPECT_GT(buttons, 0);
    EXPECT_LT(buttons, 20) << "buttons on the entries in sight only";

    // Qt reports a focus widget only in the active window, so the focus checks below depend on
    // this.
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    list->setFocus();
    list->setCurrentIndex(model->index(0, 0));
    for (int step = 0; step < 30; ++step)
        QTest::keyClick(list, Qt::Key_Down);
    // Thirty presses from row 0 must end on row 30: one row per press, with none skipped.
    ASSERT_EQ(list->currentIndex().row(), 30);
    QTest::qWait(20);
    // The page scrolled with the keyboard: the current entry and its delete button are in sight.
    QToolButton* remove = nullptr;
    // The button may be made only after the scrolling, so the search is repeated; the lambda
    // leaves the one it found in remove for the Tab check.
    ASSERT_TRUE(QTest::qWaitFor([&] {
        for (auto* button : section->findChildren<QToolButton*>("round-log-delete-" + idAt(30)))
            if (onScreen(button))
                remove = button;
        return remove != nullptr;
    }, 5000));
    // Tab must go to the current entry's button, not to the button of the first row in sight, and
    // Backtab must lead back to the list.
    QTest::keyClick(list, Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), remove);
    QTest::keyClick(remove, Qt::Key_Backtab);
    EXPECT_EQ(QApplication::focusWidget(), list);
    QTest::keyClick(list, Qt::Key_Return);
    ui::RoundLogEntryScreen* entry = nullptr;
    // The assignment inside the condition keeps the page for the check below; it stays null until
    // an entry screen is on top.
    ASSERT_TRUE(QTest::qWaitFor([&] { return (entry = qobject_cast<ui::RoundLogEntryScreen*>(navigator->currentPage())); }, 5000));
    EXPECT_TRUE(entry->isEditing());
}

// An entry deleted from the keyboard (Tab to its delete button, Space, then the confirmation's
// Delete) leaves the focus in the log, on the entry after it, or the one before when it was the
// last; once the last entry is gone the log's "Add rounds" has it.
TEST_F(RoundLogSectionTest, deletingTheFocusedEntryLeavesTheFocusOnTheNextEntry)
{
    const QString gun = firearm();
    for (int day = 0; day < 3; ++day)
        await(service().addNewAmmo(false, Record{{"caliber", "9mm"}, {"brand", "Wolf"}}, gun, firearmKind(), QString(),
                                   10 + day, noon().addDays(-day)));
    page(gun);
    ui::RowsView* list = section->listView();
    QAbstractItemModel* model = list->model();
    ASSERT_TRUE(QTest::qWaitFor([&] { return model->rowCount() == 3; }, 5000));
    const auto idAt = [&](int row) { return model->index(row, 0).data(ui::TileDelegate::keyRole).toString().mid(10); };
    // Taken before any deletion, because row numbers shift as entries go and only the ids still
    // say which entry is meant.
    const QStringList ids{idAt(0), idAt(1), idAt(2)};
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    // Deletes the list's current entry and waits until the given number of rows is left. A failed
    // ASSERT in here leaves only the lambda, not the test.
    const auto deleteCurrentFromTheKeyboard = [&](int left) {
        const QString id = idAt(list->currentIndex().row());
        ASSERT_TRUE(QTest::qWaitFor([&] { return deleteButton(id) != nullptr; }, 5000));
        QTest::keyClick(list, Qt::Key_Tab);
        ASSERT_EQ(QApplication::focusWidget(), deleteButton(id));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
        ASSERT_TRUE(waitForButton("round-log-delete-confirm"));
        QPushButton* confirm = button("round-log-delete-confirm");
        confirm->setFocus();
        QTest::keyClick(confirm, Qt::Key_Space);
        ASSERT_TRUE(QTest::qWaitFor([&] { return model->rowCount() == left; }, 5000));
        // The row count can be right before the focus has settled, so pending events run before
        // the caller looks.
        QCoreApplication::processEvents();
    };
    list->setFocus();
    list->setCurrentIndex(model->index(1, 0));
    deleteCurrentFromTheKeyboard(2);
    EXPECT_EQ(QApplication::focusWidget(), list);
    // Row 1 of 3 was deleted, so the entry that was at row 2 has moved up and is current.
    EXPECT_EQ(idAt(list->currentIndex().row()), ids[2]);
    deleteCurrentFromTheKeyboard(1);
    EXPECT_EQ(QApplication::focusWidget(), list);
    // The entry deleted was the last of the two left, so the one before it takes over.
    EXPECT_EQ(idAt(list->currentIndex().row()), ids[0]);
    deleteCurrentFromTheKeyboard(0);
    EXPECT_EQ(QApplication::focusWidget(), section->findChild<QPushButton*>("add-rounds"));
}

// Runs the same deletion for an entry that never had a lot and for one whose lot is gone. Both
// must skip the offer to return rounds and still lower the count from 20 to 0.
TEST_F(RoundLogSectionTest, withoutALotOnlyThePlainConfirmationIsAsked)
{
    struct Case {
        const char* name;
        bool fromLot;
        QString text;
    } cases[] = {
        {"not from stock", false, QStringLiteral("The round count goes down by 20.")},
        {"lot deleted", true,
         QStringLiteral("The round count goes down by 20. The ammo lot was deleted, so nothing goes back into stock.")},
    };
    for (const Case& c : cases) {
        // Each case has its own firearm, so no entry or count of the first can reach the second.
        const QString gun = firearm();
        QString id;
        if (c.fromLot) {
            const QString fed = lot("9mm Luger", "Federal", 100);
            id = addFromLot(gun, fed, 20);
            // The lot goes only after the rounds were taken from it, so the entry still refers to
            // a lot that can't take them back.
            await(models::ammoKind().repo(db()).softDelete(fed));
        } else {
            id = await(service().addNewAmmo(false, Record{{"caliber", "9mm"}, {"brand", "Wolf"}}, gun, firearmKind(),
                                            QString(), 20, noon()))
                     .id;
        }
        page(gun);
        ASSERT_TRUE(QTest::qWaitFor([&] { return deleteButton(id); }, 5000)) << c.name;
        deleteButton(id)->click();
        ASSERT_TRUE(waitForButton("round-log-delete-confirm")) << c.name;
        // Searched from the window because the confirmation is not part of the section.
        EXPECT_EQ(window->findChild<QLabel*>("round-log-delete-text")->text(), c.text) << c.name;
        EXPECT_EQ(button("round-log-return"), nullptr) << c.name;
        button("round-log-delete-confirm")->click();
        ASSERT_TRUE(QTest::qWaitFor([&] { return entries(gun).empty(); }, 5000)) << c.name;
        EXPECT_EQ(roundCount(gun), 0) << c.name;
        // Takes the item page off again, so the next case opens its own from the same starting
        // point.
        navigator->pop();
        QTest::qWait(20);
    }
}

} // namespace

namespace {

// The page keeps its scroll position across its own redraws: after "Cleaned today" the user
// still sees the cleaning section with "Logged as cleaned today." and its Undo, and coming back
// from "Add rounds", whose entry redrew the page while it was covered, finds the page where it was.
class ItemPageScrollTest : public RoundLogSectionTest {
protected:
    // How far the page is scrolled at the widget of that name: the position of the scroll area
    // that holds it.
    int scrolledAt(ui::ItemDetailScreen* screen, const QString& name) const
    {
        for (QWidget* up = visible(screen, name); up; up = up->parentWidget())
            if (auto* area = qobject_cast<QScrollArea*>(up))
                return area->verticalScrollBar()->value();
        // A scroll bar here starts at 0, so -1 can't be mistaken for a position; it means no
        // visible widget or no scroll area around it.
        return -1;
    }
    // Scrolls the page to put the widget of that name near the top.
    void scrollTo(ui::ItemDetailScreen* screen, const QString& name) const
    {
        QWidget* target = visible(screen, name);
        for (QWidget* up = target; up; up = up->parentWidget())
            if (auto* area = qobject_cast<QScrollArea*>(up)) {
                // Leaves 16 pixels above the widget. The scroll bar limits the value to its range,
                // so a widget near the page's end may stay lower, which is why tests read the
                // position back.
                area->verticalScrollBar()->setValue(target->mapTo(area->widget(), QPoint()).y() - 16);
                break;
            }
        QCoreApplication::processEvents();
    }
    // Lets every redraw that a write started run to its end.
    void settle()
    {
        // A redraw may itself read from the database and so need another turn. Each round waits
        // for an empty database job and then handles events; the number of rounds is fixed, not
        // tied to a condition.
        for (int round = 0; round < 5; ++round) {
            await(db().run([](data::Connection&) {}));
            QCoreApplication::processEvents();
        }
    }
    QWidget* visible(ui::ItemDetailScreen* screen, const QString& name) const
    {
        // isVisible() also needs the page itself to be showing, so this finds nothing on a page
        // that is covered. Hidden copies left by a redraw are passed over.
        for (QWidget* candidate : screen->findChildren<QWidget*>(name))
            if (candidate->isVisible())
                return candidate;
        return nullptr;
    }
};

TEST_F(ItemPageScrollTest, cleanedTodayAndComingBackFromAddRoundsKeepThePageWhereItWas)
{
    // A short window, so that the page scrolls.
    window->resize(1280, 420);
    navigator->resize(1280, 420);
    const QString gun = firearm({{"serialNumber", "AB123"}, {"notes", "Range gun"}});
    auto* screen = page(gun);
    settle();
    scrollTo(screen, "mark-cleaned");
    const int before = scrolledAt(screen, "mark-cleaned");
    // At 0 the test could not notice a redraw that jumps to the top, so it stops here if the page
    // didn't scroll.
    ASSERT_GT(before, 0) << "the cleaning section lies below the first screenful";

    QTest::mouseClick(static_cast<QPushButton*>(visible(screen, "mark-cleaned")), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return visible(screen, "undo-cleaned") != nullptr; }, 5000));
    settle();
    // Asked through the Undo button, since the redraw may have taken "mark-cleaned" away; both sit
    // in the same scroll area, so the positions compare.
    EXPECT_EQ(scrolledAt(screen, "undo-cleaned"), before);
    // An unchanged position is not enough if the content above changed height, so the button must
    // also be in sight.
    EXPECT_TRUE(onScreen(visible(screen, "undo-cleaned")));

    // Add rounds covers the page; the entry saved meanwhile redraws it.
    scrollTo(screen, "add-rounds");
    const int atRounds = scrolledAt(screen, "add-rounds");
    ASSERT_GT(atRounds, 0);
    static_cast<QPushButton*>(visible(screen, "add-rounds"))->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return navigator->currentPage() != screen; }, 5000));
    // Saved through the service while the entry screen lies open and unused, so the redraw falls
    // in the time the page is covered.
    await(service().addNewAmmo(false, Record{{"caliber", "9mm"}, {"brand", "Wolf"}}, gun, firearmKind(), QString(), 50,
                               noon()));
    // Proves that the redraw did happen before the page is uncovered; otherwise the position would
    // be kept trivially.
    ASSERT_TRUE(QTest::qWaitFor([&] { return shown("round-log-count") == "Round count: 50"; }, 5000));
    settle();
    navigator->pop();
    settle();
    EXPECT_EQ(scrolledAt(screen, "add-rounds"), atRounds);
    EXPECT_TRUE(onScreen(visible(screen, "add-rounds")));
}

} // namespace
