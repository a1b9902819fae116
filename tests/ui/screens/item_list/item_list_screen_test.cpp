/*
 * Exercises the item list page against a database, from the order of its rows down to the pixels
 * of a badge. Most tests store records, open the list, wait for the rows, act through key, mouse
 * or menu events, and compare the page with what is stored. Two clocks are at work: holds, undo
 * windows and the tap guard run on a scheduler the tests advance by hand, while database work runs
 * in real time and is polled with qWaitFor. Later tests listen to the model's signals, hold the
 * database worker to fix the order of reads, and watch for rows and widgets that outlive a closed
 * list.
 */
#include "item_list_fixture.h"

#include "app/data/transaction.h"
#include "app/models/list_rows.h"
#include "app/services/cleaning_service.h"
#include "app/services/trust_store.h"
#include "app/ui/widgets/ammo/ammo_adjust_panel.h"
#include "app/ui/widgets/ammo/ammo_adjust_state.h"
#include "app/ui/widgets/ammo/ammo_count_control.h"
#include "app/ui/screens/items/item_detail_screen.h"
#include "app/ui/widgets/actions_menu.h"
#include "app/ui/widgets/app_dropdown.h"
#include "app/ui/widgets/reason_chips.h"
#include "support/applied_theme.h"
#include "support/temp_dir.h"

#include <QAccessible>
#include <QFile>
#include <QHelpEvent>
#include <QToolTip>
#include <QImage>
#include <QLineEdit>
#include <QPointer>
#include <QScrollBar>
#include <QStackedWidget>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <future>
#include <thread>
#include <functional>
#include <memory>

namespace {

using data::Record;
using ui::ItemListScreen;

// Adds attachments, a direct look at stored records and a way to make updates fail. Tests use
// these to tell what the page shows from what the database and the disk hold.
class ItemListScreenTest : public ItemListFixture {
protected:
    // Holds the source files that attach makes. They are named after the item's id, so attachments
    // of two items don't overwrite each other.
    TempDir files;

    // A photo and a document on the item; gives their files.
    QStringList attach(const models::TableItemKind& kind, const QString& id)
    {
        QImage image(20, 20, QImage::Format_RGB32);
        image.fill(Qt::darkGreen);
        const QString picture = files.path(id + QStringLiteral(".png"));
        // EXPECT and not ASSERT, because ASSERT returns without a value and so can't stand in a
        // function that returns one.
        EXPECT_TRUE(image.save(picture));
        QFile text(files.path(id + QStringLiteral(".pdf")));
        EXPECT_TRUE(text.open(QIODevice::WriteOnly));
        text.write("%PDF-1.4\n%%EOF\n");
        // Closed before it is added, so that the buffered bytes are on disk when the document
        // store reads the file.
        text.close();
        const data::Photo photo = await(state->photos()->addFromFile(kind.id(), id, picture));
        const data::ItemDocument document =
            await(state->documents()->addFromFile(kind.id(), id, text.fileName(), QStringLiteral("Receipt")));
        // The paths come from the photo and document stores, not from the temporary folder, so the
        // checks below look at the files the app manages.
        return {state->photos()->fileFor(photo), state->documents()->fileFor(document)};
    }
    // Not the opposite of noneExist: with one of two files gone, both give false. An empty list
    // gives true in both.
    static bool allExist(const QStringList& paths)
    {
        for (const QString& path : paths)
            if (!QFile::exists(path))
                return false;
        return true;
    }
    // Gives false as soon as one file is left, so waiting for it means waiting until the last file
    // is gone.
    static bool noneExist(const QStringList& paths)
    {
        for (const QString& path : paths)
            if (QFile::exists(path))
                return false;
        return true;
    }
    // Reads past the list: an item that was deleted or archived there is still found here, with
    // its flags, which is how tests check what a bulk action wrote.
    std::optional<Record> stored(const models::TableItemKind& kind, const QString& id)
    {
        return await(kind.repo(db()).getOne(id));
    }
    // Makes every write to the kind's table fail, as a full disk would.
    void failWritesTo(const char* table)
    {
        // RAISE(ABORT) fails the UPDATE and takes back what it had changed. A table name can't be
        // bound as a parameter, so it is put into the text and must be a plain name. Rows a test
        // needs are stored before this is called.
        const QString sql = QStringLiteral("CREATE TRIGGER fail_update BEFORE UPDATE ON %1 BEGIN SELECT RAISE(ABORT, 'disk I/O error'); END;")
                                .arg(QString::fromLatin1(table));
        await(db().run([sql](data::Connection& connection) { connection.exec(sql); }));
    }
};

TEST_F(ItemListScreenTest, rowsAreKeyedSortedAndSearchedAndAnEmptySectionShowsTheEmptyPanel)
{
    // Stored before the Anschutz, so the order expected below comes from sorting and not from the
    // order of writing.
    const QString b = put(models::firearmKind(), Record{{"make", "Beretta"}, {"model", "92"}, {"firearmType", "Pistol"}});
    const QString a = put(models::firearmKind(), Record{{"make", "Anschutz"}, {"model", "1416"}, {"firearmType", "Rifle"}});
    ItemListScreen* screen = openList(models::firearmKind());
    ASSERT_TRUE(awaitRows(screen, {a, b}));
    EXPECT_EQ(rowOf(screen, a).data(ui::ItemListModel::keyRole).toString(), QStringLiteral("item-") + a);
    // "All" and one tab for each of the two types in use, Pistol and Rifle.
    EXPECT_EQ(screen->tabLabels().size(), 3);
    EXPECT_EQ(screen->tabBar()->tabText(0), QStringLiteral("All (2)"));
    // The box counts as focused through the page's focus proxy too, since hasFocus() is false
    // while the window isn't active.
    EXPECT_TRUE(screen->searchField()->hasFocus() || screen->focusProxy() == screen->searchField());

    QTest::keyClicks(screen->searchField(), QStringLiteral("beretta 92"));
    // Read with no wait after the typing: the search applies as the text changes. The words match
    // across make and model, whatever their case.
    EXPECT_EQ(rowIds(screen), QStringList{b});
    screen->searchField()->setText(QStringLiteral("nothing-like-this"));
    // The body is a stack of pages, and the name of its current page tells which state the list is
    // in: rows, no matches or empty.
    EXPECT_EQ(screen->findChild<QStackedWidget*>(QStringLiteral("item-list-body"))->currentWidget()->objectName(),
              QStringLiteral("item-list-no-matches"));
    // The tab counts follow the section, not the search.
    EXPECT_EQ(screen->tabBar()->tabText(0), QStringLiteral("All (2)"));

    ItemListScreen* bows = openList(models::bowKind());
    auto* body = bows->findChild<QStackedWidget*>(QStringLiteral("item-list-body"));
    EXPECT_EQ(body->currentWidget()->objectName(), QStringLiteral("item-list-empty"));
    EXPECT_EQ(bows->findChild<QLabel*>(QStringLiteral("item-list-empty-title"))->text(), QStringLiteral("No archery yet"));
}

TEST_F(ItemListScreenTest, theSearchBoxTakesTheKeyboardOnOpeningOnCtrlFAndOnALetterTyped)
{
    const QString colt = put(models::firearmKind(), Record{{"make", "Colt"}, {"model", "Python"}});
    const QString ruger = put(models::firearmKind(), Record{{"make", "Ruger"}, {"model", "Mk IV"}});
    ItemListScreen* screen = openList(models::firearmKind());
    ASSERT_TRUE(QTest::qWaitFor([&] { return rowIds(screen).size() == 2; }, 5000));
    QLineEdit* search = screen->searchField();
    // The focus arrives once the window is active, which may take some turns of the event loop.
    EXPECT_TRUE(QTest::qWaitFor([&] { return QApplication::focusWidget() == search; }, 2000));

    // Down moves into the rows; a letter typed there goes on in the search box.
    QTest::keyClick(search, Qt::Key_Down);
    ASSERT_EQ(QApplication::focusWidget(), screen->listView());
    // Both letters are sent to the list itself, so the second must be passed on as well although
    // the focus has moved to the box by then.
    QTest::keyClicks(screen->listView(), QStringLiteral("ru"));
    EXPECT_EQ(QApplication::focusWidget(), search);
    EXPECT_EQ(search->text(), QStringLiteral("ru"));
    EXPECT_EQ(rowIds(screen), QStringList{ruger});

    // Ctrl+F from anywhere on the page selects what the box holds, so typing replaces it.
    screen->listView()->setFocus();
    QTest::keyClick(screen->listView(), Qt::Key_F, Qt::ControlModifier);
    EXPECT_EQ(QApplication::focusWidget(), search);
    // The box still holds "ru". If Ctrl+F didn't select it, the typed word would join it and no
    // row would match.
    QTest::keyClicks(search, QStringLiteral("colt"));
    EXPECT_EQ(search->text(), QStringLiteral("colt"));
    EXPECT_EQ(rowIds(screen), QStringList{colt});
}

TEST_F(ItemListScreenTest, aSectionListsOnlyItsTypeAndTheAddButtonOpensTheFormWithItsPrefill)
{
    const QString pistol = put(models::firearmKind(), Record{{"model", "M"}, {"make", "Glock"}, {"firearmType", "Pistol"}});
    // A second type, so that a list that ignored its section would show two rows.
    put(models::firearmKind(), Record{{"model", "M"}, {"make", "Remington"}, {"firearmType", "Shotgun"}});
    ItemListScreen* screen = openList(models::firearmKind(), QStringLiteral("Pistol"));
    ASSERT_TRUE(awaitRows(screen, {pistol}));
    EXPECT_EQ(screen->title(), QStringLiteral("Pistols"));
    QPushButton* add = shown(screen, QStringLiteral("item-list-add"));
    ASSERT_NE(add, nullptr);
    EXPECT_EQ(add->text(), QStringLiteral("Add firearm"));
    add->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return qobject_cast<ui::ItemFormScreen*>(navigator->currentPage()) != nullptr; }, 5000));
    // The page is there before its fields are filled, so the dropdown is read only after the form
    // says it is loaded.
    ASSERT_TRUE(QTest::qWaitFor([&] { return static_cast<ui::ItemFormScreen*>(navigator->currentPage())->isLoaded(); }, 5000));
    EXPECT_EQ(dropdown(QStringLiteral("firearmType"))->value().toString(), QStringLiteral("Pistol"));
}

// The empty panel is about the section: a tile of revolvers shows it while the kind holds only
// pistols, and a search without hits among the pistols shows "No matches".
TEST_F(ItemListScreenTest, aSectionWithNoItemsOfItsOwnShowsTheEmptyPanel)
{
    put(models::firearmKind(), Record{{"model", "M"}, {"make", "Glock"}, {"firearmType", "Pistol"}});
    // Gives the name of the body's current page, on which the empty panel and "no matches" differ.
    const auto body = [](ItemListScreen* screen) {
        return screen->findChild<QStackedWidget*>(QStringLiteral("item-list-body"))->currentWidget()->objectName();
    };
    ItemListScreen* revolvers = openList(models::firearmKind(), QStringLiteral("Revolver"));
    EXPECT_EQ(body(revolvers), QStringLiteral("item-list-empty"));
    navigator->pop();
    ItemListScreen* pistols = openList(models::firearmKind(), QStringLiteral("Pistol"));
    // A search without hits in a section that has an item, so here the search and not the section
    // is what leaves the list bare.
    pistols->searchField()->setText(QStringLiteral("remington"));
    EXPECT_EQ(body(pistols), QStringLiteral("item-list-no-matches"));
}

TEST_F(ItemListScreenTest, theTrustAndLocationFiltersFollowTheirRows)
{
    const QString trust = await(state->trusts().save(Record{{"name", "Family Trust"}}));
    // An item belongs to a trust through the trust's id; the two below have none and count as
    // individual.
    const QString owned = put(models::firearmKind(), Record{{"model", "M"}, {"make", "Colt"}, {"registeredTo", "Trust"}, {"trustId", trust},
                                                             {"storageLocation", "Safe"}});
    // The spaces around the place are part of the test: " Safe " and "Safe" must become one entry,
    // and filtering by it must find both items.
    const QString mine = put(models::firearmKind(), Record{{"model", "M"}, {"make", "Ruger"}, {"storageLocation", " Safe "}});
    const QString elsewhere = put(models::firearmKind(), Record{{"model", "M"}, {"make", "Sig"}, {"storageLocation", "Closet"}});
    ItemListScreen* screen = openList(models::firearmKind());
    ASSERT_TRUE(QTest::qWaitFor([&] { return rowIds(screen).size() == 3; }, 5000));
    // Three items, two places: each place once, in alphabetical order.
    EXPECT_EQ(screen->locations(), (QStringList{"Closet", "Safe"}));

    auto* trustToggle = shown<QToolButton>(screen, QStringLiteral("trust-filter-toggle"));
    ASSERT_NE(trustToggle, nullptr);
    trustToggle->click();
    auto* trustFilter = shown<ui::AppDropdown>(screen, QStringLiteral("trust-filter"));
    ASSERT_NE(trustFilter, nullptr);
    // The trust's own name stands between the fixed entries, so this also shows that the filter
    // reads the stored trusts.
    EXPECT_EQ(labels(trustFilter), (QStringList{"All", "Any trust", "Family Trust", "Individual (no trust)"}));
    pick(trustFilter, QStringLiteral("Family Trust"));
    EXPECT_EQ(rowIds(screen), QStringList{owned});
    pick(trustFilter, QStringLiteral("Individual (no trust)"));
    EXPECT_EQ(rowIds(screen).size(), 2);

    // Deleting the chosen trust resets the filter to all items.
    pick(trustFilter, QStringLiteral("Family Trust"));
    // The filter would otherwise keep asking for a trust that no longer exists and show no rows.
    await(state->trusts().remove(trust));
    EXPECT_TRUE(QTest::qWaitFor([&] { return rowIds(screen).size() == 3; }, 5000));

    ASSERT_TRUE(press(screen, QStringLiteral("location-filter-toggle")));
    auto* locationFilter = shown<ui::AppDropdown>(screen, QStringLiteral("location-filter"));
    ASSERT_NE(locationFilter, nullptr);
    pick(locationFilter, QStringLiteral("Safe"));
    QStringList kept = rowIds(screen);
    // Sorted on both sides, as this check is about which items are kept and not about their order.
    kept.sort();
    QStringList expected{owned, mine};
    expected.sort();
    EXPECT_EQ(kept, expected);
    EXPECT_FALSE(kept.contains(elsewhere));
    // One press hides the row and clears its choice.
    ASSERT_TRUE(press(screen, QStringLiteral("location-filter-toggle")));
    // The filter gone from view must not go on filtering, hence the check that the three rows are
    // back.
    EXPECT_EQ(shown<ui::AppDropdown>(screen, QStringLiteral("location-filter")), nullptr);
    EXPECT_EQ(rowIds(screen).size(), 3);
}

TEST_F(ItemListScreenTest, selectionSpansTabsAndSelectAllTakesOnlyTheSearchedRowsOfTheTab)
{
    const QString p1 = put(models::firearmKind(), Record{{"make", "Glock"}, {"model", "17"}, {"firearmType", "Pistol"}});
    const QString p2 = put(models::firearmKind(), Record{{"make", "Glock"}, {"model", "19"}, {"firearmType", "Pistol"}});
    const QString p3 = put(models::firearmKind(), Record{{"make", "Sig"}, {"model", "P226"}, {"firearmType", "Pistol"}});
    const QString r1 = put(models::firearmKind(), Record{{"make", "Ruger"}, {"model", "10/22"}, {"firearmType", "Rifle"}});
    ItemListScreen* screen = openList(models::firearmKind());
    ASSERT_TRUE(QTest::qWaitFor([&] { return rowIds(screen).size() == 4; }, 5000));
    // Picked under "All", so that the tab and the search below can both hide a row that is picked.
    select(screen, {r1});
    EXPECT_TRUE(screen->selecting());
    // The add button is hidden while items are being picked.
    EXPECT_EQ(shown<QPushButton>(screen, QStringLiteral("item-list-add")), nullptr);

    // Found by its label, so the test doesn't depend on the order of the tabs.
    screen->tabBar()->setCurrentIndex(screen->tabLabels().indexOf(QStringLiteral("Pistol")));
    ASSERT_EQ(rowIds(screen).size(), 3);
    QTest::keyClicks(screen->searchField(), QStringLiteral("glock"));
    ASSERT_EQ(rowIds(screen).size(), 2);
    EXPECT_EQ(screen->findChild<QAction*>(QStringLiteral("select-all"))->text(), QStringLiteral("Select all in this tab"));
    menuEntry(screen, QStringLiteral("select-all"));
    // mid(0, 1) leaves just r1, to which the rows now shown are added in their order. Picks keep
    // the order in which they were made, so the rifle from the other tab comes first.
    EXPECT_EQ(screen->selection(), (QStringList{r1, p1, p2}).mid(0, 1) + QStringList(rowIds(screen)));
    EXPECT_FALSE(screen->selection().contains(p3));
    EXPECT_EQ(screen->findChild<QAction*>(QStringLiteral("select-all"))->text(), QStringLiteral("Unselect all in this tab"));
    menuEntry(screen, QStringLiteral("select-all"));
    // Unselecting takes away the two Glocks shown and leaves r1, which this tab doesn't show.
    EXPECT_EQ(screen->selection(), QStringList{r1});

    // A tap while selecting toggles; Back empties the selection instead of leaving.
    click(screen, p1);
    EXPECT_EQ(screen->selection(), (QStringList{r1, p1}));
    // The first try to leave is refused and empties the selection; with nothing picked the second
    // is allowed.
    EXPECT_FALSE(await(screen->mayLeave()));
    EXPECT_TRUE(screen->selection().isEmpty());
    EXPECT_TRUE(await(screen->mayLeave()));

    // From the keyboard: Space on the focused row selects it, Escape empties the selection and
    // then leaves the list.
    screen->listView()->setFocus();
    // Space acts on the current row, so that row is set first. The Pistol tab and the search for
    // "glock" still hold here, and p1 is among their rows.
    screen->listView()->setCurrentIndex(rowOf(screen, p1));
    QTest::keyClick(screen->listView(), Qt::Key_Space);
    EXPECT_EQ(screen->selection(), QStringList{p1});
    QTest::keyClick(screen->listView(), Qt::Key_Escape);
    // The page has to stay after the first Escape, so the emptied selection is waited for before
    // the current page is checked.
    ASSERT_TRUE(QTest::qWaitFor([&] { return screen->selection().isEmpty(); }, 5000));
    EXPECT_EQ(navigator->currentPage(), screen);
    QTest::keyClick(screen->listView(), Qt::Key_Escape);
    EXPECT_TRUE(QTest::qWaitFor([&] { return navigator->currentPage() != screen; }, 5000));
}

// The actions menu's entries are made again when their label or the busy flag changes, not at
// every delivery of the rows: with thousands of rows picked, each making meant a pass over them.
TEST_F(ItemListScreenTest, aDeliveryThatChangesNoEntryOfTheActionsMenuKeepsItsEntries)
{
    const QString a = put(models::firearmKind(), Record{{"make", "Glock"}, {"model", "17"}});
    const QString b = put(models::firearmKind(), Record{{"make", "Sig"}, {"model", "P226"}});
    ItemListScreen* screen = openList(models::firearmKind());
    ASSERT_TRUE(QTest::qWaitFor([&] { return rowIds(screen).size() == 2; }, 5000));
    select(screen, {a});
    // A QPointer turns null when its action is destroyed, which tells an entry that was kept from
    // a new one with the same text.
    QPointer<QAction> entry = screen->findChild<QAction*>(QStringLiteral("select-all"));
    ASSERT_FALSE(entry.isNull());
    EXPECT_EQ(entry->text(), QStringLiteral("Select all in this tab"));

    // One of three rows is now picked instead of one of two, so the label stays "Select all" and
    // the entry must survive.
    const QString c = put(models::firearmKind(), Record{{"make", "Ruger"}, {"model", "LCP"}});
    ASSERT_TRUE(QTest::qWaitFor([&] { return rowIds(screen).size() == 3; }, 5000));
    EXPECT_FALSE(entry.isNull());

    menuEntry(screen, QStringLiteral("select-all"));
    EXPECT_EQ(screen->selection().size(), 3);
    // Looked up again, because the label has changed and the entry held before may be gone.
    entry = screen->findChild<QAction*>(QStringLiteral("select-all"));
    EXPECT_EQ(entry->text(), QStringLiteral("Unselect all in this tab"));
    // Changes a picked row without changing which rows are picked, so the label again has no
    // reason to change.
    put(models::firearmKind(), Record{{"id", c}, {"model", "LCP II"}});
    ASSERT_TRUE(QTest::qWaitFor([&] { return rowOf(screen, c).data(Qt::DisplayRole).toString().contains("LCP II"); }, 5000));
    EXPECT_FALSE(entry.isNull());
    EXPECT_EQ(entry->text(), QStringLiteral("Unselect all in this tab"));

    // A new row not picked: the same delivery changes the label.
    put(models::firearmKind(), Record{{"make", "Colt"}, {"model", "Python"}});
    ASSERT_TRUE(QTest::qWaitFor([&] { return rowIds(screen).size() == 4; }, 5000));
    EXPECT_EQ(screen->findChild<QAction*>(QStringLiteral("select-all"))->text(), QStringLiteral("Select all in this tab"));
}

TEST_F(ItemListScreenTest, aHoldOfHalfASecondSelectsAndATapOpensTheItemsPage)
{
    const QString gun = put(models::firearmKind(), Record{{"model", "M"}, {"make", "Colt"}});
    ItemListScreen* screen = openList(models::firearmKind());
    ASSERT_TRUE(awaitRows(screen, {gun}));
    QListView* list = screen->listView();
    const QPoint at = list->visualRect(rowOf(screen, gun)).center();
    // Pressed and not released, so what follows is the hold and not a tap.
    QTest::mousePress(list->viewport(), Qt::LeftButton, {}, at);
    // The scheduler's time stands still until it is advanced: nothing at 499 ms, selected at 500
    // ms, however fast the test runs.
    scheduler->advance(std::chrono::milliseconds(499));
    EXPECT_FALSE(screen->selecting());
    scheduler->advance(std::chrono::milliseconds(1));
    EXPECT_EQ(screen->selection(), QStringList{gun});
    // The release that ends a hold must not count as a tap, which would untick the row again.
    QTest::mouseRelease(list->viewport(), Qt::LeftButton, {}, at);
    EXPECT_EQ(screen->selection(), QStringList{gun});
    screen->clearSelection();

    // Keyboard: Enter on the focused row opens it.
    list->setFocus();
    list->setCurrentIndex(rowOf(screen, gun));
    QTest::keyClick(list, Qt::Key_Return);
    ASSERT_TRUE(QTest::qWaitFor([&] { return qobject_cast<ui::ItemDetailScreen*>(navigator->currentPage()) != nullptr; }, 5000));
    EXPECT_EQ(static_cast<ui::ItemDetailScreen*>(navigator->currentPage())->itemId(), gun);
}

// While selecting, a double click on a row ticks it, or unticks it, once: the second press of a
// double click and its release are no second tap.
TEST_F(ItemListScreenTest, aDoubleClickWhileSelectingTicksOrUnticksTheRowOnce)
{
    const QString a = put(models::firearmKind(), Record{{"model", "M"}, {"make", "Colt"}});
    const QString b = put(models::firearmKind(), Record{{"model", "M"}, {"make", "Ruger"}});
    ItemListScreen* screen = openList(models::firearmKind());
    ASSERT_TRUE(QTest::qWaitFor([&] { return rowIds(screen).size() == 2; }, 5000));
    QListView* list = screen->listView();
    // Qt reports a double click as press, release, double click, release. The click gives the
    // first two events and the two calls after it the rest.
    const auto doubleClick = [&](const QString& id) {
        const QPoint at = list->visualRect(rowOf(screen, id)).center() - QPoint(60, 0);
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, at);
        QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, at);
        QTest::mouseRelease(list->viewport(), Qt::LeftButton, {}, at);
    };
    // Joined into a standard string so that a failed check prints the ids.
    const auto selected = [&] { return screen->selection().join(u' ').toStdString(); };
    select(screen, {a});
    doubleClick(b);
    // Picks keep their order, so b comes after a. Ticked twice, b would be missing here.
    EXPECT_EQ(selected(), (a + u' ' + b).toStdString());
    doubleClick(a);
    EXPECT_EQ(selected(), b.toStdString());
    // No tap of the double click may open an item's page.
    EXPECT_EQ(navigator->currentPage(), screen);
}

// When the focused row goes (here deleted elsewhere), the row after it becomes current, or
// the one before when it was the last, and the list keeps the keyboard.
TEST_F(ItemListScreenTest, theRowAfterTheFocusedOneThatGoesBecomesCurrent)
{
    const QString a = put(models::firearmKind(), Record{{"make", "Aa"}, {"model", "1"}});
    const QString b = put(models::firearmKind(), Record{{"make", "Bb"}, {"model", "2"}});
    const QString c = put(models::firearmKind(), Record{{"make", "Cc"}, {"model", "3"}});
    ItemListScreen* screen = openList(models::firearmKind());
    ASSERT_TRUE(awaitRows(screen, {a, b, c}));
    QListView* list = screen->listView();
    list->setFocus();
    // The steps build on each other in one list. From a, b, c: b goes and c follows it; c goes as
    // the last and a stands before it; a goes and nothing is left.
    const struct {
        QString current;
        QStringList left;
        QString then;
    } cases[] = {{b, {a, c}, c}, {c, {a}, a}, {a, {}, QString()}};
    for (const auto& step : cases) {
        list->setCurrentIndex(rowOf(screen, step.current));
        await(models::firearmKind().repo(db()).softDelete(step.current));
        ASSERT_TRUE(awaitRows(screen, step.left));
        // With no rows left the index is invalid and its data reads as an empty string, which is
        // what the last step expects.
        EXPECT_EQ(list->currentIndex().data(ui::ItemListModel::idRole).toString(), step.then);
        EXPECT_TRUE(list->hasFocus() || step.left.isEmpty()) << "the empty list gives way to its empty panel";
    }
}

// At a narrow width the lines a row cuts with an ellipsis are whole under the pointer and in what
// a screen reader says of the row (its second line, beside the title); a row cut nowhere shows no
// tool tip. A lot at its low-stock mark carries the mark in both.
TEST_F(ItemListScreenTest, linesCutShortAreWholeInTheToolTipAndTheRowsDescription)
{
    // Both the title and the second line are too long for the width set below.
    const QString cut = put(models::firearmKind(), Record{{"make", "Smith & Wesson"},
                                                           {"model", "Model 686 Plus Deluxe Stainless Seven-Shot"},
                                                           {"caliber", ".357 Magnum / .38 Special +P"},
                                                           {"serialNumber", "ABC123456789"}});
    // Short enough to fit, and without calibre or serial number, so its second line is empty.
    const QString whole = put(models::firearmKind(), Record{{"make", "Colt"}, {"model", "1911"}});
    // With 5 rounds and a mark of 10 the lot is low, which puts the "LOW" in front of its second
    // line.
    const QString lot = put(models::ammoKind(), Record{{"caliber", "9mm Luger"}, {"brand", "Federal"},
                                                       {"load", "FMJ"}, {"grain", qint64(124)},
                                                       {"quantity", qint64(5)}, {"lowStockThreshold", qint64(10)},
                                                       {"packaging", "Boxed, 50 per box"}});
    navigator->resize(420, 720);
    // Pointers let the loop tell the kinds apart by address further down, which relies on each
    // accessor giving the same object on every call.
    for (const models::TableItemKind* kind : {&models::firearmKind(), &models::ammoKind()}) {
        ItemListScreen* screen = openList(*kind);
        ASSERT_TRUE(QTest::qWaitFor([&] { return !rowIds(screen).isEmpty(); }, 5000));
        QListView* list = screen->listView();
        // Qt offers an item view to screen readers as a table, so a row of the list is a cell in
        // column 0.
        QAccessibleInterface* table = QAccessible::queryAccessibleInterface(list);
        ASSERT_TRUE(table && table->tableInterface());
        const auto tipOver = [&](const QString& id) {
            // A tip still showing from the row before would be taken for this row's, so it has to
            // be gone first.
            QToolTip::hideText();
            EXPECT_TRUE(QTest::qWaitFor([] { return !QToolTip::isVisible(); }, 5000));
            const QPoint at = list->visualRect(rowOf(screen, id)).center() - QPoint(60, 0);
            // Sent straight to the viewport, which skips the delay of a real hover. The event
            // carries the place twice: in the viewport for finding the row, and on the screen for
            // placing the tip.
            QHelpEvent event(QEvent::ToolTip, at, list->viewport()->mapToGlobal(at));
            QApplication::sendEvent(list->viewport(), &event);
            // No visible tip is an empty string, the same as what a row that isn't cut must give.
            return QToolTip::isVisible() ? QToolTip::text() : QString();
        };
        const auto expectWhole = [&](const QString& id, const QString& secondLine) {
            const QModelIndex row = rowOf(screen, id);
            // The tip is the whole title, a line break and the whole second line. The description
            // below leaves the title out, as a screen reader has it already from the row's text.
            EXPECT_EQ(tipOver(id).toStdString(), (row.data().toString() + u'\n' + secondLine).toStdString());
            EXPECT_EQ(row.data(Qt::AccessibleDescriptionRole).toString().toStdString(), secondLine.toStdString());
            // Asks through the accessibility interface too, since a right answer from the model
            // doesn't show that the view passes it on.
            EXPECT_EQ(table->tableInterface()->cellAt(row.row(), 0)->text(QAccessible::Description).toStdString(),
                      secondLine.toStdString());
        };
        if (kind == &models::firearmKind()) {
            expectWhole(cut, QStringLiteral(".357 Magnum / .38 Special +P \u2022 SN ABC123456789"));
            EXPECT_EQ(tipOver(whole), QString()) << "nothing is cut";
            EXPECT_EQ(rowOf(screen, whole).data(Qt::AccessibleDescriptionRole).toString(), QString());
        } else {
            expectWhole(lot, QStringLiteral("LOW \u2022 FMJ \u2022 124 gr \u2022 Boxed, 50 per box"));
        }
        // Hidden before the page goes, so that the next kind starts without a tip.
        QToolTip::hideText();
        navigator->pop();
    }
}

TEST_F(ItemListScreenTest, deleteThenUndoBringsTheItemsBackWithTheirFiles)
{
    const QString a = put(models::firearmKind(), Record{{"model", "M"}, {"make", "Colt"}});
    const QString b = put(models::firearmKind(), Record{{"model", "M"}, {"make", "Ruger"}});
    // Files of both items in one list, so a single file lost or left over fails the checks.
    const QStringList attachments = attach(models::firearmKind(), a) + attach(models::firearmKind(), b);
    ItemListScreen* screen = openList(models::firearmKind());
    ASSERT_TRUE(QTest::qWaitFor([&] { return rowIds(screen).size() == 2; }, 5000));
    select(screen, {a, b});
    menuEntry(screen, QStringLiteral("bulk-delete"));
    ASSERT_TRUE(awaitShown(screen, QStringLiteral("confirm-delete-bar")));
    ASSERT_TRUE(press(screen, QStringLiteral("confirm-delete")));
    ASSERT_TRUE(QTest::qWaitFor([&] { return undoMessage(screen) == QStringLiteral("2 firearms deleted"); }, 5000));
    ASSERT_TRUE(awaitRows(screen, {}));
    // The rows are gone but the files stay, because an undo must be able to bring them back.
    EXPECT_TRUE(allExist(attachments));
    // The add button is hidden while the undo bar is up and returns below once the undo is done.
    EXPECT_EQ(shown(screen, QStringLiteral("item-list-add")), nullptr);

    ASSERT_TRUE(press(screen, QStringLiteral("undo")));
    ASSERT_TRUE(QTest::qWaitFor([&] { return rowIds(screen).size() == 2; }, 5000));
    EXPECT_TRUE(allExist(attachments));
    EXPECT_EQ(screen->undoState(), nullptr);
    EXPECT_TRUE(awaitShown(screen, QStringLiteral("item-list-add")));
    // The undo window's timer does nothing more once undone.
    scheduler->advance(ui::BulkActions::undoWindow);
    // Removing files would run in real time, so it gets a moment to happen before the check that
    // it didn't.
    QTest::qWait(50);
    EXPECT_TRUE(allExist(attachments));
}

TEST_F(ItemListScreenTest, theDeletesFilesGoWhenTheWindowClosesByDismissTimerNextDeleteOrLeaving)
{
    enum class Close { dismiss, timer, nextDelete, leave };
    // The rounds share one database, so "Other" items and deleted rows of earlier rounds are still
    // there in later ones.
    for (Close how : {Close::dismiss, Close::timer, Close::nextDelete, Close::leave}) {
        SCOPED_TRACE(int(how));
        const QString a = put(models::firearmKind(), Record{{"model", "M"}, {"make", "Colt"}});
        const QString other = put(models::firearmKind(), Record{{"model", "M"}, {"make", "Other"}});
        const QStringList attachments = attach(models::firearmKind(), a);
        const QStringList otherFiles = attach(models::firearmKind(), other);
        ItemListScreen* screen = openList(models::firearmKind());
        // Looks for this round's item instead of the exact rows, which also hold what earlier
        // rounds left.
        ASSERT_TRUE(QTest::qWaitFor([&] { return rowIds(screen).contains(a); }, 5000));
        select(screen, {a});
        menuEntry(screen, QStringLiteral("bulk-delete"));
        ASSERT_TRUE(press(screen, QStringLiteral("confirm-delete")));
        ASSERT_TRUE(QTest::qWaitFor([&] { return undoMessage(screen) == QStringLiteral("1 firearm deleted"); }, 5000));
        // One millisecond short of the window's end the files must still be there. The timer case
        // then adds the last millisecond; the other cases close the window without it.
        scheduler->advance(ui::BulkActions::undoWindow - std::chrono::milliseconds(1));
        QTest::qWait(20);
        ASSERT_TRUE(allExist(attachments));
        switch (how) {
        case Close::dismiss:
            ASSERT_TRUE(press(screen, QStringLiteral("undo-dismiss")));
            break;
        case Close::timer:
            scheduler->advance(std::chrono::milliseconds(1));
            break;
        case Close::nextDelete:
            // Waits until the second item can be picked, as the rows may still be changing after
            // the first delete.
            ASSERT_TRUE(QTest::qWaitFor([&] { return rowOf(screen, other).isValid(); }, 5000));
            select(screen, {other});
            menuEntry(screen, QStringLiteral("bulk-delete"));
            ASSERT_TRUE(press(screen, QStringLiteral("confirm-delete")));
            ASSERT_TRUE(QTest::qWaitFor([&] { return undoMessage(screen) == QStringLiteral("1 firearm deleted"); }, 5000));
            // The second delete ends the first one's window and opens its own, so its files must
            // outlast the files of the first.
            EXPECT_TRUE(allExist(otherFiles));
            break;
        case Close::leave:
            navigator->pop();
            break;
        }
        EXPECT_TRUE(QTest::qWaitFor([&] { return noneExist(attachments); }, 5000));
        // Only the files go for good. The record stays in the database with its deleted flag set.
        EXPECT_TRUE(stored(models::firearmKind(), a)->value(QStringLiteral("deleted")).boolean().value_or(false));
        // The leave case has popped the list already; a second pop would take away the page under
        // it.
        if (how != Close::leave)
            navigator->pop();
        QTest::qWait(20);
    }
}

TEST_F(ItemListScreenTest, archiveWithAndWithoutAReasonAndSetTypeToNoType)
{
    // Has a reason from before, so that archiving without choosing one can be told from clearing
    // it.
    const QString a = put(models::firearmKind(), Record{{"model", "M"}, {"make", "Colt"}, {"firearmType", "Pistol"}, {"dispositionReason", "Kept"}});
    const QString b = put(models::firearmKind(), Record{{"model", "M"}, {"make", "Ruger"}, {"firearmType", "Rifle"}});
    ItemListScreen* screen = openList(models::firearmKind());
    ASSERT_TRUE(QTest::qWaitFor([&] { return rowIds(screen).size() == 2; }, 5000));

    select(screen, {a, b});
    menuEntry(screen, QStringLiteral("bulk-set-type"));
    ASSERT_TRUE(awaitShown(screen, QStringLiteral("confirm-type-bar")));
    ASSERT_TRUE(awaitShown(screen, QStringLiteral("confirm-type")));
    // Nothing is chosen yet, so there is nothing to confirm. "No type" is a choice of its own and
    // enables the button.
    EXPECT_FALSE(shown(screen, QStringLiteral("confirm-type"))->isEnabled());
    ASSERT_TRUE(press(screen, QStringLiteral("type-chip-none")));
    ASSERT_TRUE(press(screen, QStringLiteral("confirm-type")));
    ASSERT_TRUE(QTest::qWaitFor([&] { return undoMessage(screen) == QStringLiteral("2 firearms set to No type"); }, 5000));
    EXPECT_TRUE(stored(models::firearmKind(), a)->value(QStringLiteral("firearmType")).toString().isEmpty());
    ASSERT_TRUE(press(screen, QStringLiteral("undo")));
    // The undo puts each item's own earlier type back, not one value for both; the Pistol is
    // checked here.
    ASSERT_TRUE(QTest::qWaitFor([&] { return stored(models::firearmKind(), a)->value(QStringLiteral("firearmType")).toString() == QStringLiteral("Pistol"); }, 5000));

    // The database can be ahead of the page, so the row is waited for before it is picked.
    ASSERT_TRUE(QTest::qWaitFor([&] { return rowOf(screen, a).isValid(); }, 5000));
    select(screen, {a});
    menuEntry(screen, QStringLiteral("bulk-archive"));
    ASSERT_TRUE(awaitShown(screen, QStringLiteral("confirm-archive-bar")));
    ASSERT_TRUE(press(screen, QStringLiteral("confirm-archive")));
    ASSERT_TRUE(QTest::qWaitFor([&] { return undoMessage(screen) == QStringLiteral("1 firearm archived"); }, 5000));
    // Archiving without picking a reason leaves the field as it was instead of emptying it.
    EXPECT_EQ(stored(models::firearmKind(), a)->value(QStringLiteral("dispositionReason")).toString(), QStringLiteral("Kept"));

    ASSERT_TRUE(QTest::qWaitFor([&] { return rowOf(screen, b).isValid(); }, 5000));
    select(screen, {b});
    menuEntry(screen, QStringLiteral("bulk-archive"));
    ASSERT_TRUE(awaitShown(screen, QStringLiteral("confirm-archive-bar")));
    ASSERT_TRUE(press(screen, QStringLiteral("reason-Sold")));
    // Cancel and open again: the reason chosen before is still there.
    ASSERT_TRUE(press(screen, QStringLiteral("cancel-archive")));
    // Opens again without picking the item anew: Cancel closes the bar and keeps the selection.
    menuEntry(screen, QStringLiteral("bulk-archive"));
    ASSERT_TRUE(awaitShown(screen, QStringLiteral("confirm-archive-bar")));
    ASSERT_TRUE(awaitShown(screen, QStringLiteral("reason-Sold")));
    EXPECT_TRUE(shown<QToolButton>(screen, QStringLiteral("reason-Sold"))->isChecked());
    ASSERT_TRUE(press(screen, QStringLiteral("confirm-archive")));
    ASSERT_TRUE(QTest::qWaitFor([&] { return undoMessage(screen) == QStringLiteral("1 firearm archived (Sold)"); }, 5000));
    EXPECT_EQ(stored(models::firearmKind(), b)->value(QStringLiteral("dispositionReason")).toString(), QStringLiteral("Sold"));
    // Both items are archived by now, so the list has no rows left.
    EXPECT_TRUE(awaitRows(screen, {}));
}

TEST_F(ItemListScreenTest, bulkCleanMarksEachItemWithoutConfirmingAndUndoPutsTheOldDatesBack)
{
    // A time in milliseconds that lies in the past, so today's cleaning can't equal it by chance.
    const qint64 before = 1'600'000'000'000;
    const QString a = put(models::firearmKind(), Record{{"model", "M"}, {"make", "Colt"}, {"lastCleanedDate", before}});
    // Has no cleaning date. The undo must give it back an empty field and not some date.
    const QString b = put(models::firearmKind(), Record{{"model", "M"}, {"make", "Ruger"}});
    ItemListScreen* screen = openList(models::firearmKind());
    ASSERT_TRUE(QTest::qWaitFor([&] { return rowIds(screen).size() == 2; }, 5000));
    select(screen, {a, b});
    menuEntry(screen, QStringLiteral("bulk-clean"));
    // No confirm button is pressed before this: the action runs straight from the menu.
    ASSERT_TRUE(QTest::qWaitFor([&] { return undoMessage(screen) == QStringLiteral("2 firearms marked cleaned today"); }, 5000));
    EXPECT_NE(stored(models::firearmKind(), a)->value(QStringLiteral("lastCleanedDate")), data::Value(before));
    EXPECT_FALSE(stored(models::firearmKind(), b)->value(QStringLiteral("lastCleanedDate")).isNull());
    ASSERT_TRUE(press(screen, QStringLiteral("undo")));
    ASSERT_TRUE(QTest::qWaitFor([&] { return stored(models::firearmKind(), b)->value(QStringLiteral("lastCleanedDate")).isNull(); }, 5000));
    // Read without a wait, once b is empty again: the undo must have restored a by then as well.
    EXPECT_EQ(stored(models::firearmKind(), a)->value(QStringLiteral("lastCleanedDate")), data::Value(before));

    ItemListScreen* lots = openList(models::ammoKind());
    // Stored after the list is open, so the row arrives as a change to an empty list.
    put(models::ammoKind(), Record{{"caliber", "9mm"}, {"brand", "Federal"}, {"quantity", qint64(5)}});
    ASSERT_TRUE(QTest::qWaitFor([&] { return rowIds(lots).size() == 1; }, 5000));
    select(lots, rowIds(lots));
    // Ammo can be neither cleaned nor given a type this way, so these entries are not made at all,
    // not just disabled.
    EXPECT_EQ(lots->findChild<QAction*>(QStringLiteral("bulk-clean")), nullptr);
    EXPECT_EQ(lots->findChild<QAction*>(QStringLiteral("bulk-set-type")), nullptr);
}

TEST_F(ItemListScreenTest, aFailingBulkActionSaysSoAndKeepsTheSelectionAndItsButton)
{
    const QString a = put(models::firearmKind(), Record{{"model", "M"}, {"make", "Colt"}});
    ItemListScreen* screen = openList(models::firearmKind());
    ASSERT_TRUE(awaitRows(screen, {a}));
    // Set after the item is stored and shown, so that the bulk action is the first write to fail.
    failWritesTo("firearms");
    select(screen, {a});
    menuEntry(screen, QStringLiteral("bulk-delete"));
    ASSERT_TRUE(press(screen, QStringLiteral("confirm-delete")));
    ASSERT_TRUE(QTest::qWaitFor([&] { return snacks->message() == QStringLiteral("Could not finish this action."); }, 5000));
    EXPECT_FALSE(screen->isBusy());
    // The selection and the open confirm bar stay, so the user can press the same button again
    // without starting over.
    EXPECT_EQ(screen->selection(), QStringList{a});
    EXPECT_EQ(screen->pending(), ItemListScreen::Pending::remove);
    QPushButton* confirm = shown(screen, QStringLiteral("confirm-delete"));
    ASSERT_NE(confirm, nullptr);
    EXPECT_TRUE(confirm->isEnabled());
    // Nothing was deleted, so there is nothing to undo.
    EXPECT_EQ(screen->undoState(), nullptr);
}

TEST_F(ItemListScreenTest, aMergeFromTheAddFormOpensTheUndoBarAndUndoPutsTheCountBack)
{
    const QString lot = put(models::ammoKind(), Record{{"caliber", "9mm"}, {"brand", "Federal"}, {"quantity", qint64(100)}});
    ItemListScreen* screen = openList(models::ammoKind());
    ASSERT_TRUE(awaitRows(screen, {lot}));
    // Opening the form doesn't end until the form is closed, so it is started and left running
    // while the test plays the form's part.
    runDetached(screen->openAddForm());
    ASSERT_TRUE(QTest::qWaitFor([&] { return qobject_cast<ui::ItemFormScreen*>(navigator->currentPage()) != nullptr; }, 5000));
    // The form hands back a merge of 50 rounds into the lot, as its merge card does.
    services::BoxMerge merge{*stored(models::ammoKind(), lot), 50};
    // The merge tells of a change that is already stored, so the 150 is written before the form
    // closes.
    await(models::ammoKind().repo(db()).save(Record{{"id", lot}, {"quantity", qint64(150)}}));
    // The page tells by the value it gets back what the form did; here it is a merge, where a new
    // lot would give its id.
    navigator->pop(QVariant::fromValue(merge));
    ASSERT_TRUE(QTest::qWaitFor([&] { return undoMessage(screen) == merge.message(); }, 5000));
    ASSERT_TRUE(press(screen, QStringLiteral("undo")));
    EXPECT_TRUE(QTest::qWaitFor([&] { return stored(models::ammoKind(), lot)->value(QStringLiteral("quantity")) == data::Value(qint64(100)); }, 5000));
}

TEST_F(ItemListScreenTest, aTapWithin400msAfterTheQuantityPanelClosedDoesNotOpenTheItem)
{
    const QString lot = put(models::ammoKind(), Record{{"caliber", "9mm"}, {"brand", "Federal"}, {"quantity", qint64(10)}});
    ItemListScreen* screen = openList(models::ammoKind());
    ASSERT_TRUE(awaitRows(screen, {lot}));
    screen->openAdjust(*stored(models::ammoKind(), lot), ui::AmmoAdjustMode::add);
    EXPECT_EQ(screen->adjustTargetId(), lot);
    EXPECT_EQ(shown(screen, QStringLiteral("item-list-add")), nullptr);
    // The tap on the list closes the panel and does not open the row under it.
    click(screen, lot);
    EXPECT_FALSE(screen->adjustTargetId());
    scheduler->advance(std::chrono::milliseconds(399));
    click(screen, lot);
    // Opening a page takes turns of the event loop, so it gets the time to appear before the check
    // that it hasn't.
    QTest::qWait(20);
    EXPECT_EQ(navigator->currentPage(), screen);
    scheduler->advance(std::chrono::milliseconds(1));
    click(screen, lot);
    EXPECT_TRUE(QTest::qWaitFor([&] { return qobject_cast<ui::ItemDetailScreen*>(navigator->currentPage()) != nullptr; }, 5000));
}

TEST_F(ItemListScreenTest, rowsAndTheirCountControlsFollowTheWindowWhenItNarrows)
{
    const QString lot = put(models::ammoKind(), Record{{"caliber", "9mm"}, {"brand", "Federal"}, {"quantity", qint64(10)}});
    ItemListScreen* screen = openList(models::ammoKind());
    ASSERT_TRUE(awaitRows(screen, {lot}));
    // Narrow, wide and in between, so the rows have to grow as well as shrink.
    for (const int width : {420, 1280, 600}) {
        SCOPED_TRACE(width);
        window->resize(width, 720);
        navigator->resize(width, 720);
        // Lets the layout run, since a resize is not spread to the widgets inside until events are
        // handled.
        QCoreApplication::processEvents();
        const int shown = screen->listView()->viewport()->width();
        // QRect::right() is the last column inside the rectangle, so a row as wide as the viewport
        // ends at its width less 1.
        EXPECT_EQ(screen->listView()->visualRect(rowOf(screen, lot)).right(), shown - 1);
        auto* control = screen->findChild<ui::AmmoCountControl*>(QStringLiteral("count-") + lot);
        ASSERT_NE(control, nullptr);
        EXPECT_TRUE(control->isVisible());
        EXPECT_LE(control->geometry().right(), shown);
        // The control stays within the right half, so it moves with the edge and doesn't keep the
        // place it had at another width.
        EXPECT_GE(control->geometry().left(), shown / 2);
    }
}

// The add button stands at the lower right of the list and each row's count control at the right
// of its row: back on the list after the window was resized, whichever way, under a lot's page,
// and once the quantity panel under the list has closed and given its room back to the list.
TEST_F(ItemListScreenTest, theAddButtonAndTheCountControlsFollowTheListAsItIsLaidOut)
{
    QStringList lots;
    for (int i = 0; i < 3; ++i)
        lots << put(models::ammoKind(), Record{{"caliber", "9mm"}, {"brand", QStringLiteral("Brand %1").arg(i)},
                                               {"quantity", qint64(10 + i)}});
    ItemListScreen* screen = openList(models::ammoKind());
    ASSERT_TRUE(QTest::qWaitFor([&] { return rowIds(screen).size() == 3; }, 5000));
    QListView* list = screen->listView();
    // Compares places in the coordinates of the page, into which the list is mapped first. An
    // ASSERT that fails in here ends just this lambda, and the test goes on after the call.
    const auto expectLaidOutOnTheList = [&] {
        const QRect shownList(list->mapTo(screen, QPoint()), list->size());
        QPushButton* add = shown(screen, QStringLiteral("item-list-add"));
        ASSERT_NE(add, nullptr);
        // 16 pixels of the list under the button and 24 at its right.
        EXPECT_EQ(shownList.bottom() - add->geometry().bottom(), 17);
        // The last column of the page is width() - 1, so a difference of 24 leaves 24 free columns
        // beside the button.
        EXPECT_EQ(screen->width() - 1 - add->geometry().right(), 24);
        for (const QString& lot : lots) {
            auto* control = screen->findChild<ui::AmmoCountControl*>(QStringLiteral("count-") + lot);
            ASSERT_NE(control, nullptr);
            const QRect row = list->visualRect(rowOf(screen, lot));
            EXPECT_EQ(row.right(), list->viewport()->width() - 1);
            EXPECT_EQ(control->geometry().right(), row.right() - 13) << lot.toStdString();
            // One pixel off is allowed, as a difference in height that is odd can't be split
            // evenly above and below the control.
            EXPECT_LE(std::abs(control->geometry().center().y() - row.center().y()), 1) << lot.toStdString();
        }
    };

    // Once narrower and once wider. The list is hidden under the item's page while the size
    // changes, so it has to catch up when it is shown again.
    for (const QSize& size : {QSize(420, 600), QSize(1280, 720)}) {
        SCOPED_TRACE(size.width());
        click(screen, lots.front());
        ASSERT_TRUE(QTest::qWaitFor([&] { return qobject_cast<ui::ItemDetailScreen*>(navigator->currentPage()); }, 5000));
        auto* page = static_cast<ui::ItemDetailScreen*>(navigator->currentPage());
        // The item's page has to finish loading before the resize, so that leaving it doesn't cut
        // its reading short.
        ASSERT_TRUE(QTest::qWaitFor([page] { return page->isLoaded(); }, 5000));
        window->resize(size);
        navigator->resize(size);
        QCoreApplication::processEvents();
        navigator->pop();
        ASSERT_TRUE(QTest::qWaitFor([&] { return navigator->currentPage() == screen; }, 5000));
        QCoreApplication::processEvents();
        // Without the new size on the page itself the checks after it would prove nothing about
        // the resize.
        ASSERT_EQ(screen->size(), size);
        expectLaidOutOnTheList();
    }

    screen->findChild<ui::AmmoCountControl*>(QStringLiteral("count-") + lots.front())->plusButton()->click();
    auto* panel = screen->findChild<ui::AmmoAdjustPanel*>(QStringLiteral("adjust-") + lots.front());
    ASSERT_NE(panel, nullptr);
    // Lets the panel take its room from the list first. Closed at once, the list might never have
    // shrunk, and there would be nothing to give back.
    QCoreApplication::processEvents();
    QTest::keyClick(panel->amountField(), Qt::Key_Escape);
    ASSERT_FALSE(screen->adjustTargetId());
    // The list gets its room back when the layout runs, and the button has to follow it down.
    QCoreApplication::processEvents();
    expectLaidOutOnTheList();
}

TEST_F(ItemListScreenTest, aRowsCountControlOpensTheQuantityPanelWhichSavesAndCloses)
{
    // A lot that stands exactly at its mark, 10 of 10, counts as low; the one below it has no mark
    // and doesn't.
    const QString nine = put(models::ammoKind(), Record{{"caliber", "9mm"}, {"brand", "Federal"}, {"quantity", qint64(10)},
                                                        {"lowStockThreshold", qint64(10)}});
    const QString other = put(models::ammoKind(), Record{{"caliber", ".45 ACP"}, {"brand", "Blazer"}, {"quantity", qint64(50)}});
    ItemListScreen* screen = openList(models::ammoKind());
    ASSERT_TRUE(QTest::qWaitFor([&] { return rowIds(screen).size() == 2; }, 5000));
    EXPECT_TRUE(rowOf(screen, nine).data(ui::ItemListModel::lowRole).toBool());
    EXPECT_FALSE(rowOf(screen, other).data(ui::ItemListModel::lowRole).toBool());
    // Two rows, two controls: none is made twice while the rows load.
    EXPECT_EQ(screen->rowWidgetsMade(), 2);

    auto* control = screen->findChild<ui::AmmoCountControl*>(QStringLiteral("count-") + nine);
    ASSERT_NE(control, nullptr);
    control->plusButton()->click();
    auto* panel = screen->findChild<ui::AmmoAdjustPanel*>(QStringLiteral("adjust-") + nine);
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->mode(), ui::AmmoAdjustMode::add);
    // The row's own control also shows which of its two buttons the open panel belongs to.
    EXPECT_EQ(control->activeMode(), ui::AmmoAdjustMode::add);
    EXPECT_EQ(shown(screen, QStringLiteral("item-list-add")), nullptr);
    // Another row's control moves the panel to that lot.
    screen->findChild<ui::AmmoCountControl*>(QStringLiteral("count-") + other)->minusButton()->click();
    EXPECT_EQ(screen->adjustTargetId(), other);
    screen->findChild<ui::AmmoCountControl*>(QStringLiteral("count-") + nine)->plusButton()->click();
    // Looked up again, as the panel has gone to the other lot and back and the earlier pointer may
    // no longer be valid.
    panel = screen->findChild<ui::AmmoAdjustPanel*>(QStringLiteral("adjust-") + nine);
    ASSERT_NE(panel, nullptr);
    QTest::keyClicks(panel->amountField(), QStringLiteral("5"));
    QTest::keyClick(panel->amountField(), Qt::Key_Return);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !screen->adjustTargetId(); }, 5000));
    // 10 and 5 make 15, which is over the mark of 10, so the row loses its low state as well.
    EXPECT_EQ(stored(models::ammoKind(), nine)->value(QStringLiteral("quantity")), data::Value(qint64(15)));
    EXPECT_TRUE(QTest::qWaitFor([&] { return !rowOf(screen, nine).data(ui::ItemListModel::lowRole).toBool(); }, 5000));
    EXPECT_TRUE(awaitShown(screen, QStringLiteral("item-list-add")));

    // Selecting a row closes the panel and takes the count controls away.
    screen->findChild<ui::AmmoCountControl*>(QStringLiteral("count-") + nine)->plusButton()->click();
    ASSERT_TRUE(screen->adjustTargetId());
    select(screen, {other});
    EXPECT_FALSE(screen->adjustTargetId());
    // The controls may be taken away a little after the selection starts, so their end is waited
    // for.
    EXPECT_TRUE(QTest::qWaitFor([&] { return screen->findChild<ui::AmmoCountControl*>() == nullptr; }, 5000));
}

TEST_F(ItemListScreenTest, aListOfFirearmsMakesNoRowWidgetsWhileScrolling)
{
    // More rows than fit in the window, so scrolling brings up rows that were not shown before.
    for (int i = 0; i < 40; ++i)
        put(models::firearmKind(), Record{{"make", "Make"}, {"model", QString::number(i)}});
    ItemListScreen* screen = openList(models::firearmKind());
    ASSERT_TRUE(QTest::qWaitFor([&] { return rowIds(screen).size() == 40; }, 5000));
    screen->listView()->scrollToBottom();
    QTest::qWait(20);
    // Firearms have no count to change, so their rows are painted and need no widget. One widget
    // per row would slow down scrolling in a long list.
    EXPECT_EQ(screen->rowWidgetsMade(), 0);
}

TEST_F(ItemListScreenTest, aWriteWhileTheListIsOpenShowsItsChangeInTheRowsAndTheSearch)
{
    const QString a = put(models::firearmKind(), Record{{"make", "Anschutz"}, {"model", "1416"}});
    const QString b = put(models::firearmKind(), Record{{"make", "Beretta"}, {"model", "92"}});
    ItemListScreen* screen = openList(models::firearmKind());
    ASSERT_TRUE(awaitRows(screen, {a, b}));

    // A save with an id changes the fields it names and keeps the others: the model is still "92"
    // in the title below. The new make moves the row from second place to first.
    put(models::firearmKind(), Record{{"id", b}, {"make", "Aaron"}, {"notes", "Kept at the cabin"}});
    ASSERT_TRUE(awaitRows(screen, {b, a}));
    EXPECT_EQ(rowOf(screen, b).data(Qt::DisplayRole).toString(), QStringLiteral("Aaron 92"));
    // The word stands just in the notes, which the row doesn't show, so the search text must have
    // been renewed along with the title.
    QTest::keyClicks(screen->searchField(), QStringLiteral("cabin"));
    EXPECT_EQ(rowIds(screen), QStringList{b});

    // The search would hide the deleted row in any case, so it is cleared first.
    screen->searchField()->clear();
    await(models::firearmKind().repo(db()).softDelete(a));
    EXPECT_TRUE(awaitRows(screen, {b}));
}

// A write changes in the open list only the rows it touched: the model announces those rows and
// no other, and the order and the search stay right.
TEST_F(ItemListScreenTest, aWriteChangesOnlyTheRowsItTouched)
{
    QStringList ids;
    // Two digits with a leading zero make the order of the text the order of the numbers, so
    // ids[n] is the item in row n at the start.
    for (int i = 0; i < 30; ++i)
        ids << put(models::firearmKind(), Record{{"make", "Make"}, {"model", QStringLiteral("%1").arg(i, 2, 10, QChar('0'))}});
    ItemListScreen* screen = openList(models::firearmKind());
    ASSERT_TRUE(awaitRows(screen, ids));
    ui::ItemListModel* model = screen->model();
    // Each announcement as "changed 3-3", "removed 5-5", "inserted 30-31" or "reset".
    QStringList announced;
    // The connections end with the test, before the list closes.
    QObject listening;
    // Makes a slot for one kind of signal. The slot takes two arguments and leaves out the roles
    // that dataChanged also sends, which Qt allows.
    const auto note = [&announced](const char* what) {
        return [&announced, what](const QModelIndex& first, const QModelIndex& last) {
            announced << QStringLiteral("%1 %2-%3").arg(QLatin1String(what)).arg(first.row()).arg(last.row());
        };
    };
    QObject::connect(model, &QAbstractItemModel::dataChanged, &listening, note("changed"));
    QObject::connect(model, &QAbstractItemModel::rowsRemoved, &listening,
            [&](const QModelIndex&, int first, int last) { announced << QStringLiteral("removed %1-%2").arg(first).arg(last); });
    QObject::connect(model, &QAbstractItemModel::rowsInserted, &listening,
            [&](const QModelIndex&, int first, int last) { announced << QStringLiteral("inserted %1-%2").arg(first).arg(last); });
    QObject::connect(model, &QAbstractItemModel::modelReset, &listening, [&] { announced << QStringLiteral("reset"); });

    QStringList imported;
    // The cases run in turn on the same rows, so each starts from what the one before left. The
    // expected rows are a function because the ids of the imported items are known only after the
    // write.
    const struct {
        const char* name;
        std::function<void()> write;
        std::function<QStringList()> rows;
        QStringList announced;
    } cases[] = {
        {"a save that keeps the row's place",
         [&] { put(models::firearmKind(), Record{{"id", ids[3]}, {"notes", "Kept at the cabin"}}); },
         [&] { return ids; }, {"changed 3-3"}},
        {"an archive", [&] { put(models::firearmKind(), Record{{"id", ids[5]}, {"archived", true}}); },
         [&] { return QStringList(ids).mid(0, 5) + QStringList(ids).mid(6); }, {"removed 5-5"}},
        {"a delete", [&] { await(models::firearmKind().repo(db()).softDelete(ids[7])); },
         [&] {
             // Without ids[5] the item ids[7] has moved up to row 6, hence "removed 6-6" below.
             QStringList left = QStringList(ids).mid(0, 5) + QStringList(ids).mid(6);
             left.removeOne(ids[7]);
             return left;
         },
         {"removed 6-6"}},
        {"rows written in one transaction, as an import writes them",
         [&] {
             data::AppDatabase* database = &db();
             // Both rows are saved on the one connection under one commit, so the list gets them
             // together and announces one run. Of 30 rows 28 are left, and "90" and "91" sort
             // last, which gives rows 28 and 29.
             QFuture<QStringList> writing = db().run([database](data::Connection& connection) {
                 data::Transaction transaction(connection);
                 const data::SyncRepository firearms = models::firearmKind().repo(*database);
                 QStringList made;
                 for (const char* model : {"90", "91"})
                     made << firearms.saveOn(connection, Record{{"make", "Make"}, {"model", QString::fromLatin1(model)}});
                 transaction.commit();
                 return made;
             });
             // Waited for here, so that the ids are known when the expected rows are asked for.
             imported = await(writing);
         },
         [&] {
             QStringList left = QStringList(ids).mid(0, 5) + QStringList(ids).mid(6);
             left.removeOne(ids[7]);
             return left + imported;
         },
         {"inserted 28-29"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        announced.clear();
        c.write();
        // Waits until the announcements are exactly those expected. Further ones could still
        // follow, so the events are handled and the comparison is made once more.
        ASSERT_TRUE(QTest::qWaitFor([&] { return announced == c.announced; }, 5000)) << announced.join(u',').toStdString();
        QCoreApplication::processEvents();
        EXPECT_EQ(announced, c.announced);
        EXPECT_EQ(rowIds(screen), c.rows());
    }
    // The notes saved in the first case must still be found after the rows around the item have
    // come and gone.
    QTest::keyClicks(screen->searchField(), QStringLiteral("cabin"));
    EXPECT_EQ(rowIds(screen), QStringList{ids[3]});
}

// The items picked whose rows a write takes away leave the selection, and only those, whether the
// list's rows are patched with a few rows written or made anew after a write to most of them.
TEST_F(ItemListScreenTest, aWriteUnpicksOnlyThePickedItemsItTookAway)
{
    QStringList ids;
    for (int i = 0; i < 40; ++i)
        ids << put(models::firearmKind(), Record{{"make", "Make"}, {"model", QStringLiteral("%1").arg(i, 2, 10, QChar('0'))}});
    ItemListScreen* screen = openList(models::firearmKind());
    ASSERT_TRUE(awaitRows(screen, ids));
    // The first ten, so that a write can take a picked row, one that isn't picked, or both.
    QStringList picked = ids.mid(0, 10);
    select(screen, picked);
    ASSERT_EQ(screen->selection(), picked);
    const auto softDelete = [this](const QStringList& gone) {
        for (const QString& id : gone)
            await(models::firearmKind().repo(db()).softDelete(id));
    };
    // Every row saved again in one transaction, the rows given deleted: the list's rows are made anew.
    const auto rewriteAll = [this, &ids](const QStringList& gone) {
        data::AppDatabase* database = &db();
        const QStringList all = ids;
        await(db().run([database, all, gone](data::Connection& connection) {
            data::Transaction transaction(connection);
            const data::SyncRepository firearms = models::firearmKind().repo(*database);
            // The number in the notes differs between the two cases that use this, "Checked 1" and
            // then "Checked 0", so the second one changes the rows again instead of writing what
            // they hold already.
            for (const QString& id : all)
                firearms.saveOn(connection, Record{{"id", id}, {"notes", QStringLiteral("Checked %1").arg(gone.size())}});
            for (const QString& id : gone)
                firearms.softDeleteOn(connection, id);
            transaction.commit();
        }));
    };
    // The ids to delete are fixed when the table is made, before the loop shortens the list. Rows
    // go from 40 to 38 to 37, picks from 10 to 9 to 8.
    const struct {
        const char* name;
        std::function<void(const QStringList& gone)> write;
        QStringList gone;
    } cases[] = {
        {"a picked row saved stays picked",
         [&](const QStringList&) { put(models::firearmKind(), Record{{"id", ids[2]}, {"notes", "Oiled"}}); }, {}},
        {"a picked row and another deleted", softDelete, {ids[3], ids[20]}},
        {"every row written, one picked row deleted", rewriteAll, {ids[5]}},
        {"every row written again, none deleted", rewriteAll, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        c.write(c.gone);
        for (const QString& id : c.gone) {
            ids.removeOne(id);
            // Does nothing for an item that wasn't picked, such as the one from row 20.
            picked.removeOne(id);
        }
        ASSERT_TRUE(awaitRows(screen, ids));
        EXPECT_EQ(screen->selection(), picked);
    }
}

// A character deleted from the search goes back to the rows of the shorter query, which were kept
// while it was typed; a delivery in between makes them stale, so then the rows are searched again.
TEST_F(ItemListScreenTest, deletingCharactersGoesBackToTheRowsOfTheShorterQueryAlsoAfterAWrite)
{
    const QString a = put(models::firearmKind(), Record{{"make", "Anschutz"}, {"model", "1416"}});
    const QString b = put(models::firearmKind(), Record{{"make", "Beretta"}, {"model", "92"}});
    const QString c = put(models::firearmKind(), Record{{"make", "Beretta"}, {"model", "86"}});
    ItemListScreen* screen = openList(models::firearmKind());
    // The two Berettas are sorted by model, 86 before 92, though they were stored the other way
    // round.
    ASSERT_TRUE(awaitRows(screen, {a, c, b}));
    QLineEdit* search = screen->searchField();

    QTest::keyClicks(search, QStringLiteral("beretta 9"));
    EXPECT_EQ(rowIds(screen), QStringList{b});
    // Leaves "beretta " with its space, which matches both Berettas.
    QTest::keyClick(search, Qt::Key_Backspace);
    EXPECT_EQ(rowIds(screen), (QStringList{c, b}));
    // Eight characters are left after the first Backspace, so eight more empty the box.
    for (int i = 0; i < 8; ++i)
        QTest::keyClick(search, Qt::Key_Backspace);
    EXPECT_EQ(rowIds(screen), (QStringList{a, c, b}));

    QTest::keyClicks(search, QStringLiteral("beretta 9"));
    // Arrives while "beretta 9" is in the box and matches it. The rows kept for the shorter query
    // were made without it, so going back to them unchanged would leave it out below.
    const QString d = put(models::firearmKind(), Record{{"make", "Beretta"}, {"model", "96"}});
    ASSERT_TRUE(awaitRows(screen, {b, d}));
    QTest::keyClick(search, Qt::Key_Backspace);
    EXPECT_EQ(rowIds(screen), (QStringList{c, b, d}));
}

// A word that leaves every other row of hundreds takes rows away in as many runs: the list shows
// its rows anew in one reset instead of laying itself out after each run, the current row stays on
// its item, and a key that changes a few runs is still announced run by run.
TEST_F(ItemListScreenTest, aWordThatTakesRowsAwayInManyRunsShowsTheRowsAnewAndKeepsTheCurrentRow)
{
    QStringList ids;
    QStringList alphas;
    for (int i = 0; i < 300; ++i) {
        // Even numbers get "Alpha", so the 150 rows to take away lie singly between the 150 that
        // stay.
        const bool alpha = i % 2 == 0;
        ids << put(models::firearmKind(), Record{{"make", "Make"}, {"model", QStringLiteral("%1").arg(i, 3, 10, QChar('0'))},
                                                 {"notes", alpha ? "Alpha" : "Bravo"}});
        if (alpha)
            alphas << ids.back();
    }
    ItemListScreen* screen = openList(models::firearmKind());
    // Waits for the list to be loaded as well as for the count, since the first rows can be shown
    // before the search is ready.
    ASSERT_TRUE(QTest::qWaitFor([&] { return screen->model()->rowCount() == 300 && screen->isLoaded(); }, 10000));
    QListView* list = screen->listView();
    // This is row 200 of 300 and becomes row 100 of 150, so keeping the row number instead of the
    // item would fail.
    list->setCurrentIndex(rowOf(screen, alphas[100]));
    int resets = 0;
    int removals = 0;
    // Declared after the counters, so it is destroyed before them and takes the connections along.
    QObject listening;
    QObject::connect(screen->model(), &QAbstractItemModel::modelReset, &listening, [&] { ++resets; });
    QObject::connect(screen->model(), &QAbstractItemModel::rowsRemoved, &listening, [&] { ++removals; });

    QTest::keyClicks(screen->searchField(), QStringLiteral("alpha"));
    EXPECT_EQ(screen->model()->rowCount(), 150);
    // Five keys and one reset: once the Bravo rows are gone, the remaining letters of the word
    // change nothing.
    EXPECT_EQ(resets, 1);
    EXPECT_EQ(removals, 0);
    EXPECT_EQ(list->currentIndex().data(ui::ItemListModel::idRole).toString(), alphas[100]);

    // "alpha 0" and "alpha 00" take rows away in a few long runs.
    QTest::keyClicks(screen->searchField(), QStringLiteral(" 00"));
    EXPECT_GT(screen->model()->rowCount(), 0);
    EXPECT_LT(screen->model()->rowCount(), 150);
    // Still the one reset from before, so these keys were announced as removals.
    EXPECT_EQ(resets, 1);
    EXPECT_GT(removals, 0);
}

// A delivery that changes rows the user is not looking at, or the looks of the current row,
// leaves the view where it was: the same scroll position, the same first row shown and the same
// current row.
TEST_F(ItemListScreenTest, theViewKeepsItsPlaceAndCurrentRowAcrossADelivery)
{
    QStringList ids;
    for (int i = 0; i < 60; ++i)
        ids << put(models::firearmKind(), Record{{"make", "Make"}, {"model", QStringLiteral("%1").arg(i, 2, 10, QChar('0'))}});
    ItemListScreen* screen = openList(models::firearmKind());
    ASSERT_TRUE(awaitRows(screen, ids));
    QListView* list = screen->listView();
    // Puts row 30 at the top, with rows out of sight on both sides. Row 32 is then in view, so
    // making it current doesn't need to scroll.
    list->scrollTo(rowOf(screen, ids[30]), QAbstractItemView::PositionAtTop);
    list->setCurrentIndex(rowOf(screen, ids[32]));
    const int scroll = list->verticalScrollBar()->value();
    ASSERT_GT(scroll, 0);
    // Asks the view which item lies just inside its upper left corner, since the scroll value
    // alone would not show that rows had moved under it.
    const auto firstShown = [&] { return list->indexAt(QPoint(10, 10)).data(ui::ItemListModel::idRole).toString(); };
    // Checks the starting place, without which the comparisons in the loop would say nothing.
    ASSERT_EQ(firstShown(), ids[30]);

    QString added;
    // Each case has its own sign that the write has reached the page. Without waiting for it, a
    // view that hasn't changed yet would pass.
    const struct {
        const char* name;
        std::function<void()> write;
        std::function<bool()> delivered;
    } cases[] = {
        {"a row out of view gets a new title in the same place",
         [&] { put(models::firearmKind(), Record{{"id", ids[55]}, {"model", "55b"}}); },
         [&] { return rowOf(screen, ids[55]).data(Qt::DisplayRole).toString() == QStringLiteral("Make 55b"); }},
        {"the current row gets new notes",
         [&] { put(models::firearmKind(), Record{{"id", ids[32]}, {"notes", "Kept at the cabin"}}); },
         [&] { return screen->rows() && std::any_of(screen->rows()->begin(), screen->rows()->end(), [&](const auto& row) {
                       // New notes don't change the title, so the delivery is recognised by the
                       // row's search text. The rows are tested for null before they are looked
                       // through.
                       return row->id == ids[32] && row->searchText.contains("cabin");
                   }); }},
        {"a new item sorts after the view",
         [&] { added = put(models::firearmKind(), Record{{"make", "Zastava"}, {"model", "M70"}}); },
         [&] { return rowIds(screen).size() == 61 && rowIds(screen).back() == added; }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        c.write();
        ASSERT_TRUE(QTest::qWaitFor(c.delivered, 5000));
        QCoreApplication::processEvents();
        // The scroll value is compared as a number with the one taken before the first write, so
        // small shifts can't add up over the cases.
        EXPECT_EQ(list->verticalScrollBar()->value(), scroll);
        EXPECT_EQ(firstShown(), ids[30]);
        EXPECT_EQ(list->currentIndex().data(ui::ItemListModel::idRole).toString(), ids[32]);
    }
}

namespace {

// A job that holds the worker until hold is set, and a long read queued behind it, as the reads of
// the screens made at an unlock are, that lasts until shown is set (or gives up after a while).
struct HeldWorker {
    // The first job waits on this promise, so a test must set it, or the worker stays held.
    std::shared_ptr<std::promise<void>> hold;
    // Shared with the job that reads it on the worker, and atomic because the test sets it from
    // its own thread.
    std::shared_ptr<std::atomic<bool>> shown;
    QFuture<void> running;
    // Gives true if shown was set before the long read gave up, and false if it wasn't.
    QFuture<bool> waiting;
};
HeldWorker holdTheWorker(data::AppDatabase& database)
{
    HeldWorker held{std::make_shared<std::promise<void>>(), std::make_shared<std::atomic<bool>>(false), {}, {}};
    // Queued first, so it is the one that holds the worker. The future is shared because that kind
    // can be copied along with the job, which a plain std::future can't.
    held.running = database.run([until = held.hold->get_future().share()](data::Connection&) { until.wait(); });
    held.waiting = database.run([shown = held.shown](data::Connection&) {
        // 800 turns of 10 ms, so about 8 seconds at most. The limit ends a failing test instead of
        // letting it hang.
        for (int i = 0; i < 800 && !*shown; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        return shown->load();
    });
    return held;
}

} // namespace

TEST_F(ItemListScreenTest, theFirstRowsPassTheReadsWaitingForTheDatabase)
{
    const QString b = put(models::firearmKind(), Record{{"make", "Beretta"}, {"model", "92"}});
    const QString a = put(models::firearmKind(), Record{{"make", "Anschutz"}, {"model", "1416"}});
    // A job holds the worker while a long read queues behind it, as the reads of the screens made
    // at an unlock do; the read lasts until the list shows its rows (or gives up after a while).
    auto [hold, shown, running, waiting] = holdTheWorker(db());
    models::HomeSection section;
    section.kindId = models::firearmKind().id();
    // The list asks for its rows while the worker is still held, so its read joins a queue in
    // which the long read is already waiting.
    ItemListScreen* screen = pushList(models::firearmKind(), section);
    // Let go only now: the worker next chooses between the long read, which came first, and the
    // list's read, which must pass it.
    hold->set_value();
    EXPECT_TRUE(awaitRows(screen, {a, b}));
    *shown = true;
    // The long read ended after the rows were shown, and the search comes after it.
    EXPECT_TRUE(await(waiting));
    EXPECT_TRUE(QTest::qWaitFor([screen] { return screen->isLoaded(); }, 5000));
    await(running);
}

// The kind's rows read ahead (as after an unlock), then written: a list opened while the worker
// has a long queue shows the kept rows, with what was written since and their search texts,
// before the reads waiting, as a read of every row made then has them.
TEST_F(ItemListScreenTest, theFirstRowsAreTheRowsReadAheadWithTheWritesSince)
{
    const QString b = put(models::firearmKind(), Record{{"make", "Beretta"}, {"model", "92"}});
    const QString a = put(models::firearmKind(), Record{{"make", "Anschutz"}, {"model", "1416"}});
    await(models::keepListRows(db(), models::firearmKind()));
    // Makes sure the rows are kept before the writes, or the list could pass by reading them from
    // the database anew.
    ASSERT_TRUE(models::keptListRowsRead(db(), models::firearmKind()));
    // One kept row changes its title and its place in the order, and the next line adds a row the
    // kept ones lack. Both must be taken in without another read of the whole kind.
    put(models::firearmKind(), Record{{"id", b}, {"make", "Walther"}, {"model", "PPK"}});
    const QString c = put(models::firearmKind(), Record{{"make", "Colt"}, {"model", "Python"}});

    auto [hold, shown, running, waiting] = holdTheWorker(db());
    models::HomeSection section;
    section.kindId = models::firearmKind().id();
    ItemListScreen* screen = pushList(models::firearmKind(), section);
    hold->set_value();
    EXPECT_TRUE(awaitRows(screen, {a, c, b}));
    ASSERT_NE(screen->rows(), nullptr);
    // One line for a row with its id, title and search text, so that two sets of rows can be
    // compared as lists and a difference can be read.
    const auto described = [](const models::ListRows& rows) {
        QStringList all;
        for (const models::ListRowPtr& row : rows)
            all << row->id + u'|' + row->title + u'|' + QString::fromUtf8(row->searchText);
        return all;
    };
    // Taken while the long read still waits for its flag, so these are the first rows shown and
    // not those of a later read.
    const QStringList kept = described(*screen->rows());
    *shown = true;
    EXPECT_TRUE(await(waiting));
    await(running);

    // Reads the kind from the database once the queue is free. The kept rows with the writes added
    // must equal this, order and search texts included.
    const models::ListRows read = await(db().run(
        [reading = models::listRowsReading(db(), models::firearmKind())](data::Connection& connection) {
            return reading(connection, data::TableMarks()).rows;
        }));
    EXPECT_EQ(kept, described(read));
    ASSERT_EQ(kept.size(), 3);
    // Walther sorts after Anschutz and Colt, so b is the third row, with its new title.
    EXPECT_TRUE(kept.at(2).startsWith(b + QStringLiteral("|Walther PPK|")));
    EXPECT_TRUE(kept.at(2).contains(QStringLiteral("walther")));
}

TEST_F(ItemListScreenTest, openingAndClosingTheListLeavesNothingBehind)
{
    for (int i = 0; i < 30; ++i)
        put(models::firearmKind(), Record{{"make", "Make"}, {"model", QString::number(i)}});
    // Objects given to deleteLater go when their DeferredDelete event is delivered, so these
    // events are sent by hand before anything is counted.
    const auto settle = [] { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); };
    // A first list is opened and closed before the count, so that what is made once and kept
    // doesn't look like something left behind.
    ItemListScreen* first = openList(models::firearmKind());
    ASSERT_TRUE(QTest::qWaitFor([&] { return rowIds(first).size() == 30; }, 5000));
    navigator->pop();
    settle();
    const qsizetype widgets = QApplication::allWidgets().size();
    // The rows a closed list showed, a row changed while it was open among them.
    std::vector<std::weak_ptr<const models::ListRow>> closedRows;
    for (int round = 0; round < 5; ++round) {
        ItemListScreen* screen = openList(models::firearmKind());
        ASSERT_TRUE(QTest::qWaitFor([&] { return rowIds(screen).size() == 30 && screen->isLoaded(); }, 5000));
        ASSERT_NE(screen->rows(), nullptr);
        // The kind's rows are kept for the next list, which shows them again: of the rows the list
        // before showed, only those are still held (a read still running when the list closed
        // lets go of its rows once it ends).
        EXPECT_TRUE(QTest::qWaitFor([&] {
            // In the first round nothing is watched yet and this holds at once. Later a row passes
            // if it is gone or if the list now open shows the same object.
            return std::all_of(closedRows.begin(), closedRows.end(), [&](const auto& row) {
                const models::ListRowPtr held = row.lock();
                return !held || std::find(screen->rows()->begin(), screen->rows()->end(), held) != screen->rows()->end();
            });
        }, 5000)) << round;
        closedRows.assign(screen->rows()->begin(), screen->rows()->end());
        // The round's number picks the row, and new notes don't move a row, so each round changes
        // another one.
        const QString changed = rowIds(screen).at(round);
        put(models::firearmKind(), Record{{"id", changed}, {"notes", QStringLiteral("Round %1").arg(round)}});
        ASSERT_TRUE(QTest::qWaitFor([&] {
            return std::any_of(screen->rows()->begin(), screen->rows()->end(), [&](const auto& row) {
                // The search text is in lower case and in UTF-8, hence "round" here for the
                // "Round" that was saved.
                return row->id == changed && row->searchText.contains(QStringLiteral("round %1").arg(round).toUtf8());
            });
        }, 5000)) << round;
        // Added to the rows noted before the change, so both the old and the new version of the
        // changed row are watched.
        closedRows.insert(closedRows.end(), screen->rows()->begin(), screen->rows()->end());
        QPointer<ItemListScreen> closed(screen);
        navigator->pop();
        settle();
        // The page itself must be destroyed, and the count of widgets below must be back at its
        // start, which would also show a tool tip or menu left without a parent.
        EXPECT_TRUE(closed.isNull()) << round;
        EXPECT_EQ(QApplication::allWidgets().size(), widgets) << round;
    }
}

} // namespace

namespace {

// The pixels of the picture inside the area that have exactly this colour.
int pixelsOf(const QImage& picture, const QRect& area, const QColor& colour)
{
    // The bounds of a QRect lie inside it, so the loops run up to and including bottom and right.
    // Blended pixels at the edges of shapes and letters don't count, as the colour must be exactly
    // equal.
    int found = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            found += picture.pixelColor(x, y) == colour;
    return found;
}

TEST_F(ItemListScreenTest, aFirearmUsedSinceItsLastCleaningCarriesTheDirtyBadgeInItsOwnColoursInBothThemes)
{
    // Noon on two days. The first firearm was used on the 3rd and cleaned on the 1st, so it is
    // dirty; the second has the dates the other way round and is not.
    const qint64 march1 = QDateTime(QDate(2026, 3, 1), QTime(12, 0)).toMSecsSinceEpoch();
    const qint64 march3 = QDateTime(QDate(2026, 3, 3), QTime(12, 0)).toMSecsSinceEpoch();
    const QString used = put(models::firearmKind(), Record{{"make", "Colt"}, {"model", "Python"}, {"lastUsedDate", march3},
                                                           {"lastCleanedDate", march1}});
    const QString clean = put(models::firearmKind(), Record{{"make", "Ruger"}, {"model", "Mk IV"}, {"lastUsedDate", march1},
                                                            {"lastCleanedDate", march3}});
    // The same two colours are expected in both rounds, so the badge must not take its colours
    // from the theme.
    const QColor fill(255, 152, 0);
    const QColor text(30, 15, 0);
    for (const ui::Brightness brightness : {ui::Brightness::dark, ui::Brightness::light}) {
        // Lives for one round, so the list is made while its theme is in force.
        const AppliedTheme theme(brightness);
        ItemListScreen* screen = openList(models::firearmKind());
        ASSERT_TRUE(QTest::qWaitFor([&] { return rowIds(screen).size() == 2; }, 5000));
        EXPECT_EQ(rowOf(screen, used).data(ui::ItemListModel::dirtyBadgeKeyRole).toString(), QStringLiteral("dirty-badge-") + used);
        // The role holds no value for a clean firearm, which also means there is no badge to look
        // up by name.
        EXPECT_FALSE(rowOf(screen, clean).data(ui::ItemListModel::dirtyBadgeKeyRole).isValid());

        // A picture of the viewport, the same widget whose coordinates visualRect gives, so the
        // rows' rectangles fit it as they are.
        const QImage rows = screen->listView()->viewport()->grab().toImage();
        const QRect dirtyRow = screen->listView()->visualRect(rowOf(screen, used));
        const QRect cleanRow = screen->listView()->visualRect(rowOf(screen, clean));
        EXPECT_GT(pixelsOf(rows, dirtyRow, fill), 200);
        // A low limit, since thin letters are mostly blended with the fill and leave few pixels of
        // the pure text colour.
        EXPECT_GT(pixelsOf(rows, dirtyRow, text), 5);
        EXPECT_EQ(pixelsOf(rows, cleanRow, fill), 0);
        // Closes this round's list before the next theme is applied, so the second picture is of a
        // list made under that theme.
        navigator->popToFirst();
        QCoreApplication::processEvents();
    }
}

} // namespace
