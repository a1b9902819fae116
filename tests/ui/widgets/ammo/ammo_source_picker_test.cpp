/*
 * Exercises the picker for where ammo comes from: one dropdown for lots of the item's caliber, one
 * for the others, and a button for new ammo. The picker gets the lots and the caliber, keeps at
 * most one list open and reports a choice through picked(); the tests then call setSelected() as
 * its host would. Mouse, keyboard and search are driven on shown widgets, so events have to be
 * processed between an action and a check that depends on layout or on a list closing. The count
 * of open dropdowns is shared by the whole process and is therefore compared with a value read at
 * the start of the test.
 */
#include "app/ui/widgets/ammo/ammo_source_picker.h"
#include "app/ui/widgets/ammo/lot_choice.h"
#include "app/ui/widgets/app_dropdown_tracker.h"
#include "app/ui/widgets/lot_dropdown.h"
#include "app/ui/widgets/lot_rows.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

#include <memory>

namespace {

using data::Record;
using ui::AmmoSourcePicker;
using List = ui::AmmoSourcePicker::List;

// For an item in 9mm Luger these lots cover the cases: "fed" matches by name, "win" by the alias
// 9x19, "hor" is another caliber, and "empty" matches but has no rounds left and must not be
// offered.
data::RecordList sampleLots()
{
    return {Record{{"id", "fed"}, {"caliber", "9mm Luger"}, {"brand", "Federal"}, {"grain", 124}, {"quantity", 1200}},
            Record{{"id", "empty"}, {"caliber", "9mm Luger"}, {"brand", "CCI"}, {"quantity", 0}},
            Record{{"id", "win"}, {"caliber", "9x19"}, {"brand", "Winchester"}, {"quantity", 50}},
            Record{{"id", "hor"}, {"caliber", ".308 Win"}, {"brand", "Hornady"}, {"quantity", 20}}};
}

// The window is the parent of the outside button and of the pickers, so they go with it at the end
// of each test. No picker needs deleting unless a test puts several into one window.
class AmmoSourcePickerTest : public ::testing::Test {
protected:
    std::unique_ptr<QWidget> window = std::make_unique<QWidget>();
    QPushButton* outside = new QPushButton(QStringLiteral("Elsewhere"), window.get());

    AmmoSourcePicker* picker(const QString& caliber, data::RecordList lots = sampleLots())
    {
        auto* shown = new AmmoSourcePicker(std::move(lots), caliber, std::nullopt, window.get());
        // Placed below the top edge so that the outside button stays uncovered and can take a
        // click.
        shown->move(0, 40);
        shown->resize(500, 600);
        window->resize(500, 700);
        window->show();
        QCoreApplication::processEvents();
        return shown;
    }
    // Lets the event loop run for a few milliseconds, so that work queued by a click, such as
    // closing a list, is done before the checks.
    static void settle() { QTest::qWait(5); }
    // A list closed during the test gives its count back on the next turn of the event loop:
    // that turn comes before the test ends, so the count the next test starts from is settled.
    void TearDown() override { QCoreApplication::processEvents(); }
};

TEST_F(AmmoSourcePickerTest, offersOnlyLotsInStockSplitByTheItemsCalibre)
{
    AmmoSourcePicker* shown = picker(QStringLiteral("9mm Luger"));
    ui::LotDropdown* matching = shown->dropdown(List::matching);
    ui::LotDropdown* other = shown->dropdown(List::other);
    EXPECT_EQ(matching->findChild<QLabel*>("fieldLabel")->text(), QStringLiteral("Matching caliber (9mm Luger)"));
    EXPECT_EQ(matching->fieldText(), QStringLiteral("Choose a lot"));
    // The ids are read while the list is open, and the second call switches to the other list
    // without closing the first by hand.
    shown->setOpen(List::matching);
    EXPECT_EQ(matching->shownIds(), QStringList({"fed", "win"}));
    shown->setOpen(List::other);
    EXPECT_EQ(other->shownIds(), QStringList({"hor"}));
}

TEST_F(AmmoSourcePickerTest, anItemWithoutCalibreListsEveryLotUnderOtherCalibres)
{
    // Without a caliber nothing can match, so the first field is disabled and says why. The lots
    // move to the other list in their given order, still without "empty", which has no rounds.
    AmmoSourcePicker* shown = picker(QString());
    ui::LotDropdown* matching = shown->dropdown(List::matching);
    EXPECT_FALSE(matching->field()->isEnabled());
    EXPECT_EQ(matching->fieldText(), QStringLiteral("This item has no caliber"));
    EXPECT_EQ(matching->findChild<QLabel*>("fieldLabel")->text(), QStringLiteral("Matching caliber"));
    shown->setOpen(List::other);
    EXPECT_EQ(shown->dropdown(List::other)->shownIds(), QStringList({"fed", "win", "hor"}));
}

TEST_F(AmmoSourcePickerTest, withNoLotsInStockOnlyNewAmmoCanBeChosen)
{
    // The only lot has the right caliber but a quantity of 0, so both lists are empty and each
    // field names its own reason. New ammo has to remain possible.
    AmmoSourcePicker* shown = picker(QStringLiteral("9mm Luger"), {Record{{"id", "x"}, {"caliber", "9mm"}, {"quantity", 0}}});
    EXPECT_FALSE(shown->dropdown(List::matching)->field()->isEnabled());
    EXPECT_FALSE(shown->dropdown(List::other)->field()->isEnabled());
    EXPECT_EQ(shown->dropdown(List::matching)->fieldText(), QStringLiteral("No 9mm Luger lots in stock"));
    EXPECT_EQ(shown->dropdown(List::other)->fieldText(), QStringLiteral("No other calibers in stock"));
    QSignalSpy picks(shown, &AmmoSourcePicker::picked);
    shown->newAmmoButton()->click();
    ASSERT_EQ(picks.size(), 1);
    EXPECT_EQ(picks.at(0).at(0).toString(), ui::newAmmoChoice);
    // The picker is told the choice from outside; the button's text follows the selected value.
    shown->setSelected(ui::newAmmoChoice);
    EXPECT_EQ(shown->newAmmoButton()->text(), QStringLiteral("New Ammo Entry (selected)"));
}

TEST_F(AmmoSourcePickerTest, aPressOnTheOtherFieldSwitchesListsAndOneCountsAsOpen)
{
    AmmoSourcePicker* shown = picker(QStringLiteral("9mm Luger"));
    // Read once the events of the picker's showing have run: a close left by an earlier test
    // has then given its count back.
    const int before = ui::AppDropdownTracker::openCount();
    QTest::mouseClick(shown->dropdown(List::matching)->field(), Qt::LeftButton);
    settle();
    EXPECT_EQ(shown->openList(), List::matching);
    EXPECT_EQ(ui::AppDropdownTracker::openCount(), before + 1);
    // This one press has to close the first list and open the second. The count stays at one above
    // the start: two would mean that the first list was not given back.
    QTest::mouseClick(shown->dropdown(List::other)->field(), Qt::LeftButton);
    settle();
    EXPECT_EQ(shown->openList(), List::other);
    EXPECT_FALSE(shown->dropdown(List::matching)->isOpen());
    EXPECT_EQ(ui::AppDropdownTracker::openCount(), before + 1);
    QTest::mouseClick(outside, Qt::LeftButton);
    settle();
    EXPECT_FALSE(shown->openList().has_value());
    EXPECT_EQ(ui::AppDropdownTracker::openCount(), before);
}

TEST_F(AmmoSourcePickerTest, theSearchFiltersCountsAndIsEmptiedWhenTheListCloses)
{
    AmmoSourcePicker* shown = picker(QStringLiteral("9mm Luger"));
    ui::LotDropdown* matching = shown->dropdown(List::matching);
    shown->setOpen(List::matching);
    auto* count = matching->findChild<QLabel*>("round-log-source-count-matching");
    EXPECT_EQ(count->text(), QStringLiteral("2 lots"));
    // The words are looked up separately: "federal" is found in the brand and "124" in the grain
    // of "fed", while "win" has neither.
    QTest::keyClicks(matching->searchField(), QStringLiteral("federal 124"));
    EXPECT_EQ(matching->shownIds(), QStringList({"fed"}));
    EXPECT_EQ(count->text(), QStringLiteral("Showing 1 of 2 lots"));
    // Blanks alone are no search, so the label returns to the plain count and not to "Showing 2 of
    // 2 lots".
    matching->searchField()->setText(QStringLiteral("   "));
    EXPECT_EQ(count->text(), QStringLiteral("2 lots"));
    matching->searchField()->setText(QStringLiteral("zzz  "));
    auto* noMatch = matching->findChild<QLabel*>("round-log-no-match-matching");
    EXPECT_TRUE(noMatch->isVisible());
    // The message quotes the search as typed, trailing blanks included.
    EXPECT_EQ(noMatch->text(), QStringLiteral("No lots match \u201Czzz  \u201D."));
    // Escape in the search closes the list, and it opens again with an empty search.
    QTest::keyClick(matching->searchField(), Qt::Key_Escape);
    EXPECT_FALSE(shown->openList().has_value());
    shown->setOpen(List::matching);
    EXPECT_EQ(matching->searchField()->text(), QString());
}

TEST_F(AmmoSourcePickerTest, theKeyboardPicksALotAndTheOtherFieldKeepsItsHint)
{
    AmmoSourcePicker* shown = picker(QStringLiteral("9mm Luger"));
    QSignalSpy picks(shown, &AmmoSourcePicker::picked);
    ui::LotDropdown* other = shown->dropdown(List::other);
    other->field()->setFocus();
    // Enter opens the list and moves the focus to its search field, so the second Enter goes there
    // and picks the current row. "hor" is the only row in this list.
    QTest::keyClick(other->field(), Qt::Key_Return);
    EXPECT_EQ(shown->openList(), List::other);
    EXPECT_TRUE(other->searchField()->hasFocus());
    QTest::keyClick(other->searchField(), Qt::Key_Return);
    ASSERT_EQ(picks.size(), 1);
    EXPECT_EQ(picks.at(0).at(0).toString(), QStringLiteral("hor"));
    EXPECT_FALSE(shown->openList().has_value());
    shown->setSelected(QStringLiteral("hor"));
    EXPECT_EQ(other->fieldText(), QStringLiteral(".308 Win \u2013 Hornady \u2022 20 on hand"));
    // A selected lot shows only in the dropdown that contains it; the other goes on asking for a
    // choice.
    EXPECT_EQ(shown->dropdown(List::matching)->fieldText(), QStringLiteral("Choose a lot"));
}

// A list of many lots is a view over a model: rows of one height in a list of at most 320 pixels
// that scrolls, the chosen lot checked and current when the list opens, the arrows of the search
// field moving the current row, Enter and a click picking.
TEST_F(AmmoSourcePickerTest, aLongListOfLotsScrollsWithinItsHeightAndPicksFromTheKeyboardAndTheMouse)
{
    data::RecordList lots;
    // Lot i has grain 100 + i, so the grains run from 100 to 599 and a search for digits has a
    // known result.
    for (int i = 0; i < 500; ++i)
        lots.push_back(Record{{"id", QStringLiteral("lot%1").arg(i)}, {"caliber", "9mm Luger"}, {"brand", "Federal"},
                              {"grain", 100 + i}, {"quantity", 50}});
    AmmoSourcePicker* shown = picker(QStringLiteral("9mm Luger"), lots);
    ui::LotDropdown* matching = shown->dropdown(List::matching);
    shown->setSelected(QStringLiteral("lot250"));
    shown->setOpen(List::matching);
    // The list needs its layout before row rectangles, height and scroll position mean anything.
    QCoreApplication::processEvents();
    QListView* list = matching->list();
    ASSERT_EQ(list->model()->rowCount(), 500);
    EXPECT_EQ(list->height(), 320);
    // First and last row are compared as a sample for the height shared by the rows.
    EXPECT_EQ(list->visualRect(list->model()->index(0, 0)).height(), list->visualRect(list->model()->index(499, 0)).height());
    EXPECT_EQ(list->currentIndex().row(), 250);
    EXPECT_TRUE(list->currentIndex().data(ui::LotRowsModel::chosenRole).toBool());
    EXPECT_TRUE(list->viewport()->rect().intersects(list->visualRect(list->currentIndex()))) << "the chosen lot is in view";

    QSignalSpy picks(shown, &AmmoSourcePicker::picked);
    // The list opened on the chosen row 250, so one Down leads to 251. The key goes to the search
    // field, which keeps the focus.
    QTest::keyClick(matching->searchField(), Qt::Key_Down);
    QTest::keyClick(matching->searchField(), Qt::Key_Return);
    ASSERT_EQ(picks.size(), 1);
    EXPECT_EQ(picks.at(0).at(0).toString(), QStringLiteral("lot251"));

    shown->setOpen(List::matching);
    QCoreApplication::processEvents();
    QTest::keyClicks(matching->searchField(), QStringLiteral("12"));
    const QStringList found = matching->shownIds();
    // The ids are not part of the searched text: lot120 has grain 220 and must stay out, although
    // its id contains 12.
    ASSERT_EQ(found.size(), 15) << "grains 112, 120 to 129, 212, 312, 412 and 512";
    EXPECT_EQ(list->currentIndex().row(), 0);
    // The filter puts the current row back to the top. Found grains begin with 112 and 120, so row
    // 1 is grain 120, which is lot20.
    const QRect second = list->visualRect(list->model()->index(1, 0));
    // A list view takes its mouse events on the viewport, and visualRect() is in viewport
    // coordinates too.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, second.center());
    ASSERT_EQ(picks.size(), 2);
    EXPECT_EQ(picks.at(1).at(0).toString(), QStringLiteral("lot20"));
}

TEST_F(AmmoSourcePickerTest, aChosenLotShowsWholeOnUpToTwoLinesInAFieldAsTallAsThey)
{
    const data::RecordList lots{
        Record{{"id", "short"}, {"caliber", ".22 LR"}, {"brand", "CCI"}, {"quantity", 500}},
        Record{{"id", "long"}, {"caliber", ".22 LR"}, {"brand", "CCI Mini-Mag"}, {"grain", 40},
               {"load", "Copper-Plated Round Nose High Velocity Hunting Match Target Load"}, {"quantity", 500}}};
    // The same long text fits on two lines at 500 pixels but not at 300, where its end is cut. The
    // short text must stay on one line, so the field does not grow without need.
    const struct {
        const char* name;
        const char* lot;
        int width;
        int lines;
        bool cut;
    } cases[] = {
        {"short text in a wide field", "short", 500, 1, false},
        {"long text in a wide field", "long", 500, 2, false},
        {"long text in a narrow field", "long", 300, 2, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        AmmoSourcePicker* shown = picker(QStringLiteral(".22 LR"), lots);
        shown->resize(c.width, 600);
        shown->show();
        shown->setSelected(QString::fromLatin1(c.lot));
        QCoreApplication::processEvents();
        ui::LotDropdown* matching = shown->dropdown(List::matching);
        const QLabel* value = matching->valueLabel();
        // The line breaks are part of the label's text, so the lines can be counted and measured
        // one by one.
        const QStringList lines = value->text().split(u'\n');
        EXPECT_EQ(lines.size(), c.lines) << value->text().toStdString();
        EXPECT_TRUE(lines.front().startsWith(QStringLiteral(".22 LR"))) << value->text().toStdString();
        // A cut text ends in an ellipsis (U+2026), and an uncut one must not.
        EXPECT_EQ(lines.back().endsWith(QChar(0x2026)), c.cut) << value->text().toStdString();
        // A break stands in place of one blank, so joining the lines with blanks must give back
        // the whole text. A cut text has lost its end and cannot be compared this way.
        if (!c.cut) {
            EXPECT_EQ(lines.join(u' '), matching->fieldText());
        }
        // Every line lies inside the field, each as wide as the label gives it.
        const QRect inField(value->mapTo(matching->field(), QPoint(0, 0)), value->size());
        EXPECT_TRUE(matching->field()->rect().contains(inField));
        // The label must be tall enough for its lines, or the second would be clipped even inside
        // the field.
        EXPECT_GE(value->height(), c.lines * value->fontMetrics().lineSpacing());
        for (const QString& line : lines)
            EXPECT_LE(value->fontMetrics().horizontalAdvance(line), value->width()) << line.toStdString();
        // The cases share one window, and each picker is placed at the same spot, so the old one
        // is removed before the next is shown.
        delete shown;
    }
}

} // namespace
