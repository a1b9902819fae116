/*
 * Drives the home grid through its edit mode with real widgets, mouse and key events, and follows
 * each change into the stored layout. Tests either call startEditing(), which saves the standard
 * layout and clicks the edit button, or save that layout themselves and start outside edit mode.
 * Layout writes finish later than the click that causes them, so stored results are polled with
 * storedBecomes() while the grid's own state is read at once. Long presses run on the manual
 * scheduler and pass only when a test advances it; drags, scrolling and database deliveries take
 * real time.
 */
#include "ui/screens/home/home_grid_edit_fixture.h"

#include "app/ui/screens/home/section_tile.h"
#include "app/ui/screens/item_list/item_list_screen.h"

#include <QLineEdit>

namespace {

using models::HomeLayout;
using models::HomeSection;

class HomeGridEditTest : public HomeGridEditFixture {};

TEST_F(HomeGridEditTest, editModeOffersTheBarAndPlusSlotsAndHidesTheCounts)
{
    startEditing();
    EXPECT_TRUE(find<QWidget>("home-edit-bar")->isVisible());
    EXPECT_FALSE(find<QWidget>("edit-home")->isVisible());
    EXPECT_FALSE(find<QWidget>("home-count-firearm")->isVisible());
    EXPECT_TRUE(find<QWidget>("home-remove-firearm")->isVisible());
    EXPECT_EQ(find<QWidget>("home-remove-firearm")->toolTip(), QStringLiteral("Remove Firearms from home"));
    // Five full rows: only the extra row is free.
    EXPECT_NE(find<QWidget>("home-slot-5-0"), nullptr);
    // Slot names carry the row and then the column, both from 0. Rows 0 to 4 are full, so row 5 is
    // the extra one, with a slot in its left half at column 0 and in its right half at column 2.
    EXPECT_NE(find<QWidget>("home-slot-5-2"), nullptr);
    EXPECT_EQ(find<QWidget>("home-slot-4-0"), nullptr);
    EXPECT_EQ(find<QWidget>("home-slot-5-0")->accessibleName(), QStringLiteral("Add a section here"));
}

TEST_F(HomeGridEditTest, addIsAbsentAndCtrlNDoesNothingUntilEditingEnds)
{
    startEditing();
    EXPECT_TRUE(home->gridEditing());
    EXPECT_FALSE(find<QWidget>("home-add")->isVisible());
    // The same shortcut is sent again after "home-done", where it does open a panel; that shows
    // the first press was refused because of editing and not because the key went nowhere.
    ctrl(Qt::Key_N);
    EXPECT_EQ(openPanel(), nullptr);
    clickNamed(QStringLiteral("home-done"));
    EXPECT_FALSE(home->gridEditing());
    EXPECT_TRUE(find<QWidget>("home-add")->isVisible());
    ctrl(Qt::Key_N);
    EXPECT_TRUE(QTest::qWaitFor([&] { return openPanel() != nullptr; }, 2000));
}

TEST_F(HomeGridEditTest, aPlusSlotAddsAHalfRowFirearmTileThereAndOpensItsEditor)
{
    startEditing();
    clickNamed(QStringLiteral("home-slot-5-2"));
    // The standard layout already has a tile with the id "firearm", so the added one is stored as
    // "firearm-1".
    EXPECT_TRUE(storedBecomes([](const HomeLayout& stored) {
        const HomeSection* added = sectionOf(stored, QStringLiteral("firearm-1"));
        return added && added->width == 2 && added->row == 5 && added->col == 2 && added->kindId == "firearm";
    }));
    ASSERT_NE(editor(), nullptr);
    EXPECT_EQ(editor()->section().id, QStringLiteral("firearm-1"));
    // The half row beside it is free now.
    EXPECT_NE(find<QWidget>("home-slot-5-0"), nullptr);
    // Once row 5 holds a tile it is no longer the extra row, so a free row 6 appears below it.
    EXPECT_NE(find<QWidget>("home-slot-6-2"), nullptr);
}

TEST_F(HomeGridEditTest, aMouseDragMovesATileStoresTheLayoutAndNeverScrollsTheList)
{
    startEditing();
    list()->resize(list()->width(), 2000); // room for the whole grid: no edge band near the tiles
    QApplication::processEvents();
    // Read after the resize, which can itself change the scroll position.
    const int scrolled = list()->verticalScrollBar()->value();
    QWidget* ammo = tile(QStringLiteral("ammo"));
    const QPoint target = tile(QStringLiteral("firearm"))->mapToGlobal(tile(QStringLiteral("firearm"))->rect().center());
    // pressAndMove leaves the button down, so the state in the middle of the drag can be examined
    // before release() drops the tile.
    pressAndMove(ammo, target);
    ASSERT_TRUE(grid()->isDragging());
    // The pointer is over the middle of the first row, yet the cell is column 0: the ammo tile
    // fills a whole row and can start nowhere else.
    EXPECT_EQ(grid()->hoverCell(), std::optional<ui::HomeGrid::Cell>(ui::HomeGrid::Cell{0, 0}));
    // The landing spot stands where the tile will land: the first row; the other tiles make room.
    auto* landing = find<QWidget>("home-landing-ammo");
    ASSERT_NE(landing, nullptr);
    EXPECT_TRUE(landing->isVisible());
    EXPECT_EQ(landing->y(), 0);
    EXPECT_GT(tile(QStringLiteral("firearm"))->y(), 0);
    release(ammo, target);
    EXPECT_FALSE(grid()->isDragging());
    // The expected layout comes from the model's own moveTile, so the line below first makes sure
    // that this really puts ammo first.
    const HomeLayout moved = HomeLayout::standard().moveTile(QStringLiteral("ammo"), 0, 0);
    EXPECT_EQ(order(moved).first(), QStringLiteral("ammo"));
    EXPECT_EQ(grid()->layout(), moved);
    EXPECT_TRUE(storedBecomes([](const HomeLayout& stored) {
        return stored == HomeLayout::standard().moveTile(QStringLiteral("ammo"), 0, 0);
    }));
    EXPECT_EQ(list()->verticalScrollBar()->value(), scrolled);
}

TEST_F(HomeGridEditTest, escapeOrAReleaseOutsideTheListCancelsADrag)
{
    startEditing();
    QWidget* ammo = tile(QStringLiteral("ammo"));
    const QPoint target = tile(QStringLiteral("firearm"))->mapToGlobal(tile(QStringLiteral("firearm"))->rect().center());
    pressAndMove(ammo, target);
    ASSERT_TRUE(grid()->isDragging());
    // The key arrives while the button is still down. It ends the drag only, and edit mode stays
    // on.
    QTest::keyClick(ammo, Qt::Key_Escape);
    EXPECT_FALSE(grid()->isDragging());
    EXPECT_TRUE(grid()->isEditing());
    // The button comes up after the cancelled drag. This release must not drop the tile, and it
    // also ends the first press before the second begins.
    release(ammo, target);

    // 200 pixels above the viewport there is no cell to hover over, and the point is too far out
    // to start scrolling.
    const QPoint outside = list()->viewport()->mapToGlobal(QPoint(list()->viewport()->width() / 2, -200));
    pressAndMove(ammo, outside);
    ASSERT_TRUE(grid()->isDragging());
    EXPECT_FALSE(grid()->hoverCell().has_value());
    EXPECT_FALSE(grid()->isAutoScrolling());
    release(ammo, outside);
    EXPECT_FALSE(grid()->isDragging());
    // An unwanted write would reach the database late, so it gets a moment to arrive before both
    // layouts are compared with the standard one.
    QTest::qWait(50);
    EXPECT_EQ(grid()->layout(), HomeLayout::standard());
    EXPECT_EQ(storedLayout(), HomeLayout::standard());
}

TEST_F(HomeGridEditTest, aDraggedTileNearTheBottomEdgeScrollsTheListDown)
{
    startEditing();
    QScrollBar* bar = list()->verticalScrollBar();
    // Without a list taller than its viewport there would be nothing to scroll and the wait below
    // could not succeed.
    ASSERT_GT(bar->maximum(), 0);
    QWidget* firearm = tile(QStringLiteral("firearm"));
    QWidget* view = list()->viewport();
    // The two halves of 96 cancel out, so the point lies 10 pixels above the viewport's bottom
    // edge.
    const QPoint bottom = view->mapToGlobal(QPoint(view->width() / 2, view->height() - 10 - 96 / 2 + 96 / 2));
    pressAndMove(firearm, bottom);
    EXPECT_TRUE(grid()->isAutoScrolling());
    // No mouse event is sent during the wait: scrolling must go on by itself while the pointer
    // rests near the edge.
    EXPECT_TRUE(QTest::qWaitFor([&] { return bar->value() >= 30; }, 3000)) << bar->value();
    release(firearm, bottom);
    EXPECT_FALSE(grid()->isAutoScrolling());
}

TEST_F(HomeGridEditTest, aTapOutsideEditModeOpensTheSection)
{
    await(models::saveHomeLayout(state.db(), HomeLayout::standard()));
    // The counts arrive after the layout is saved, and a count for the bow tile shows that the
    // grid has loaded its data.
    ASSERT_TRUE(QTest::qWaitFor([&] { return grid()->countOf(QStringLiteral("bow")).has_value(); }, 5000));
    QStringList opened;
    QObject::connect(grid(), &ui::HomeGrid::tileOpened, [&opened](const HomeSection& section) { opened.append(section.id); });
    QWidget* bow = tile(QStringLiteral("bow"));
    // A press and release at the same point with no scheduler time between them is a tap, neither
    // a drag nor a long press.
    mouse(bow, QEvent::MouseButtonPress, bow->rect().center(), Qt::LeftButton);
    release(bow, bow->mapToGlobal(bow->rect().center()));
    EXPECT_EQ(opened, QStringList{"bow"});
    // The section's item list is the page in front.
    auto* list = qobject_cast<ui::ItemListScreen*>(navigator->currentPage());
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->kind().id(), QStringLiteral("bow"));
    navigator->pop();
    // The list must be gone before the keyboard part, which starts again from the home page.
    ASSERT_EQ(navigator->currentPage(), home);
    // Enter on a focused tile does the same; a mouse drag outside edit mode moves nothing.
    bow->setFocus();
    QTest::keyClick(bow, Qt::Key_Return);
    // One opening from the tap and one from the Return key.
    EXPECT_EQ(opened.size(), 2);
    pressAndMove(bow, tile(QStringLiteral("firearm"))->mapToGlobal(QPoint(10, 10)));
    EXPECT_FALSE(grid()->isDragging());
}

// In edit mode a tap opens the tile's editor, or closes it when it is the open one: a double
// click is one tap, as on the rows of the item list and the picker.
TEST_F(HomeGridEditTest, aDoubleClickInEditModeOpensOrClosesTheEditorOnce)
{
    startEditing();
    QWidget* bow = tile(QStringLiteral("bow"));
    const QPoint centre = bow->rect().center();
    // Qt delivers the second press of a double click as MouseButtonDblClick, so the sequence is
    // press, release, double click, release.
    const auto doubleClick = [&] {
        mouse(bow, QEvent::MouseButtonPress, centre, Qt::LeftButton);
        release(bow, bow->mapToGlobal(centre));
        mouse(bow, QEvent::MouseButtonDblClick, centre, Qt::LeftButton);
        release(bow, bow->mapToGlobal(centre));
    };
    // If both clicks counted, the first double click would open and close the editor, leaving
    // nothing selected, and the second would close and reopen it. One tap each gives "bow" and
    // then no selection.
    doubleClick();
    EXPECT_EQ(grid()->selectedId(), std::optional<QString>(QStringLiteral("bow")));
    doubleClick();
    EXPECT_FALSE(grid()->selectedId().has_value());
}

TEST_F(HomeGridEditTest, holdingATileDownOpensEditModeWithItsEditor)
{
    await(models::saveHomeLayout(state.db(), HomeLayout::standard()));
    ASSERT_TRUE(QTest::qWaitFor([&] { return grid()->countOf(QStringLiteral("bow")).has_value(); }, 5000));
    QStringList opened;
    QObject::connect(grid(), &ui::HomeGrid::tileOpened, [&opened](const HomeSection& section) { opened.append(section.id); });
    QWidget* bow = tile(QStringLiteral("bow"));
    mouse(bow, QEvent::MouseButtonPress, bow->rect().center(), Qt::LeftButton);
    // One millisecond short of the hold time nothing may happen, and the single millisecond after
    // it completes the hold. The manual scheduler makes this exact limit testable.
    holdFor(holdMs - 1);
    EXPECT_FALSE(grid()->isEditing());
    holdFor(1);
    EXPECT_TRUE(grid()->isEditing());
    release(bow, bow->mapToGlobal(bow->rect().center()));
    // The release that ends a long press must not count as a tap too, or the section would open on
    // top of edit mode.
    EXPECT_TRUE(opened.isEmpty());
    ASSERT_NE(editor(), nullptr);
    EXPECT_EQ(editor()->section().id, QStringLiteral("bow"));
}

TEST_F(HomeGridEditTest, holdingTheListDownWhereNoTileIsOpensEditModeWithoutAnEditor)
{
    await(models::saveHomeLayout(state.db(), HomeLayout::standard()));
    ASSERT_TRUE(QTest::qWaitFor([&] { return grid()->countOf(QStringLiteral("bow")).has_value(); }, 5000));
    // The free space under the grid: the press reaches the list through what holds the grid.
    QWidget* canvas = list()->widget();
    const QPoint below(canvas->width() / 2, canvas->height() - 20);
    // Makes sure the point is really free: on a child widget the press would test something else.
    ASSERT_EQ(canvas->childAt(below), nullptr);

    // The event goes to the widget inside the scroll area, not to a tile, so there is no tile for
    // an editor to open on.
    mouse(canvas, QEvent::MouseButtonPress, below, Qt::LeftButton);
    holdFor(holdMs - 1);
    EXPECT_FALSE(grid()->isEditing());
    holdFor(1);
    EXPECT_TRUE(grid()->isEditing());
    release(canvas, canvas->mapToGlobal(below));
    EXPECT_EQ(editor(), nullptr);
    EXPECT_FALSE(grid()->selectedId().has_value());
}

// A press on the list ends with its release wherever that lands: the "Last backup" row above the
// grid takes the release of a tap on it, and a window opened meanwhile takes the release as its
// own. Neither press is a long press, and the page the row opens takes Escape at once.
TEST_F(HomeGridEditTest, aPressReleasedOutsideTheListsViewIsNoLongPress)
{
    await(models::saveHomeLayout(state.db(), HomeLayout::standard()));
    ASSERT_TRUE(QTest::qWaitFor([&] { return grid()->countOf(QStringLiteral("bow")).has_value(); }, 5000));
    QWindow* window = navigator->windowHandle();
    // The QTest calls on a window take positions in that window, so points in a widget are mapped
    // to the navigator first.
    const auto inWindow = [&](QWidget* widget, QPoint local) { return widget->mapTo(navigator.get(), local); };

    // A tap on the row, as the window system delivers it.
    QWidget* row = find<QWidget>(QStringLiteral("backup-row"));
    ASSERT_TRUE(row && row->isVisible());
    // Sent to the window and not straight to a widget as mouse() does, so Qt itself decides which
    // widget gets the press and the release.
    QTest::mouseClick(window, Qt::LeftButton, {}, inWindow(row, row->rect().center()));
    ASSERT_NE(navigator->currentPage(), home) << "the row opens the backup page";
    // Twice the hold time is more than enough for a press still being counted to open edit mode.
    holdFor(2 * holdMs);
    EXPECT_FALSE(grid()->isEditing());
    // A single Escape has to bring the home page back; were it used up by something else, the wait
    // below would run out.
    QTest::keyClick(window, Qt::Key_Escape);
    EXPECT_TRUE(QTest::qWaitFor([&] { return navigator->currentPage() == home; }, 2000));
    EXPECT_FALSE(grid()->isEditing());

    // A press on the free space under the grid whose release another window takes.
    QWidget* canvas = list()->widget();
    const QPoint below(canvas->width() / 2, canvas->height() - 20);
    ASSERT_EQ(canvas->childAt(below), nullptr);
    QWidget other;
    other.resize(200, 100);
    // Only the press goes to the home window. The other window is shown while the button is down
    // and then gets the release, so the list sees no release at its own position.
    QTest::mousePress(window, Qt::LeftButton, {}, inWindow(canvas, below));
    other.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&other));
    QTest::mouseRelease(other.windowHandle(), Qt::LeftButton, {}, QPoint(10, 10));
    holdFor(2 * holdMs);
    EXPECT_FALSE(grid()->isEditing());
}

TEST_F(HomeGridEditTest, resetThenUndoBringsTheEarlierLayoutBack)
{
    startEditing();
    clickNamed(QStringLiteral("home-remove-bow"));
    // The standard layout has five sections, so four remain without the bow.
    ASSERT_TRUE(storedBecomes([](const HomeLayout& stored) { return stored.sections.size() == 4; }));
    clickNamed(QStringLiteral("home-reset"));
    EXPECT_TRUE(storedBecomes([](const HomeLayout& stored) { return stored == HomeLayout::standard(); }));
    EXPECT_TRUE(grid()->offersUndoReset());
    clickNamed(QStringLiteral("home-undo-reset"));
    // Undo goes back to the layout just before the reset, which had no bow tile, and not to the
    // standard layout that was there before the removal.
    EXPECT_TRUE(storedBecomes([](const HomeLayout& stored) { return !sectionOf(stored, QStringLiteral("bow")); }));
    EXPECT_NE(find<QWidget>("home-reset"), nullptr);
    // Reset then "Save changes" keeps the standard layout and forgets the undo.
    clickNamed(QStringLiteral("home-reset"));
    // Leaving edit mode settles the reset, so the undo must no longer be on offer.
    clickNamed(QStringLiteral("home-done"));
    EXPECT_FALSE(grid()->isEditing());
    EXPECT_FALSE(grid()->offersUndoReset());
    EXPECT_TRUE(storedBecomes([](const HomeLayout& stored) { return stored == HomeLayout::standard(); }));
}

TEST_F(HomeGridEditTest, aFailedLayoutWriteSaysSoAndTheGridTakesTheStoredLayoutAgain)
{
    startEditing();
    await(state.db()->run([](data::Connection& connection) {
        // The trigger makes SQLite abort each update of the settings table while reads still work.
        // It is created after startEditing(), whose own save of the layout has to succeed.
        connection.exec(QStringLiteral("CREATE TRIGGER refuse BEFORE UPDATE ON app_settings BEGIN SELECT RAISE(ABORT, 'refused'); END"));
    }));
    // Clicked directly because clickNamed() also processes events, which could bring the tile back
    // before the next line sees it gone.
    find<QAbstractButton>("home-remove-bow")->click();
    EXPECT_FALSE(shownTile(QStringLiteral("bow"))); // shown at once
    EXPECT_TRUE(QTest::qWaitFor([&] { return snacks->hasMessage(); }, 5000));
    EXPECT_EQ(snacks->message(), QStringLiteral("Could not finish this action."));
    // The message and the tile's return are waited for separately, so neither has to come first.
    EXPECT_TRUE(QTest::qWaitFor([&] { return shownTile(QStringLiteral("bow")); }, 5000));
    EXPECT_EQ(grid()->layout(), HomeLayout::standard());
}

TEST_F(HomeGridEditTest, fastChangesNeverFallBackToAnOlderDelivery)
{
    startEditing();
    clickNamed(QStringLiteral("home-slot-5-0"));
    ASSERT_NE(editor(), nullptr);
    auto* label = find<QLineEdit>("tile-label");
    label->setFocus();
    // Each keystroke is a write; between keystrokes the deliveries of earlier writes arrive, and
    // the shown layout never steps back to a shorter label.
    QString typed;
    for (const QChar c : QStringLiteral("Safe room")) {
        QTest::keyClick(label, c.toLatin1());
        typed += c;
        // Long enough for some earlier writes to be delivered while newer ones are under way.
        // After "Sa" is typed, a delivery that still carries "S" must not replace it.
        QTest::qWait(3);
        EXPECT_EQ(sectionOf(grid()->layout(), QStringLiteral("firearm-1"))->label.value_or(QString()), typed);
    }
    EXPECT_TRUE(storedBecomes([](const HomeLayout& stored) {
        const HomeSection* section = sectionOf(stored, QStringLiteral("firearm-1"));
        return section && section->label == QStringLiteral("Safe room");
    }));
    // Deliveries still on their way after the last write get time to arrive, then the field and
    // the grid are checked once more.
    QTest::qWait(50);
    EXPECT_EQ(label->text(), QStringLiteral("Safe room"));
    EXPECT_EQ(sectionOf(grid()->layout(), QStringLiteral("firearm-1"))->label, QStringLiteral("Safe room"));
}

TEST_F(HomeGridEditTest, theKeyboardOpensAndClosesTheEditorAndLeavesEditMode)
{
    startEditing();
    QWidget* firearm = tile(QStringLiteral("firearm"));
    // Entering edit mode puts the focus on the first tile, so the keyboard can be used without a
    // click.
    EXPECT_TRUE(firearm->hasFocus());
    QTest::keyClick(firearm, Qt::Key_Return);
    EXPECT_EQ(grid()->selectedId(), std::optional<QString>("firearm"));
    ASSERT_NE(editor(), nullptr);
    EXPECT_EQ(editor()->section().id, QStringLiteral("firearm"));
    // The focus moves to the size the tile has now, 4 for a full row.
    EXPECT_TRUE(find<QWidget>("tile-size-4")->hasFocus());
    // Tab to "Half row" and Enter chooses it; focus stays on the same choice.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget()->objectName(), QStringLiteral("tile-size-2"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    EXPECT_EQ(editor()->section().width, 2);
    // Choosing a size changes the layout, and the focus must survive that or the next Escape would
    // not reach the editor.
    EXPECT_EQ(QApplication::focusWidget()->objectName(), QStringLiteral("tile-size-2"));
    // Escape works one level at a time: the first closes the editor and gives the focus back to
    // its tile, the second, sent to that tile, leaves edit mode.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    EXPECT_EQ(editor(), nullptr);
    EXPECT_TRUE(firearm->hasFocus());
    QTest::keyClick(firearm, Qt::Key_Escape);
    EXPECT_FALSE(grid()->isEditing());
    EXPECT_TRUE(find<QWidget>("edit-home")->isVisible());
}

} // namespace
