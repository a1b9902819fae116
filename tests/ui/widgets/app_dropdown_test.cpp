#include "app/ui/widgets/app_dropdown.h"

#include "app/ui/kit/row_metrics.h"
#include "app/ui/widgets/app_dropdown_tracker.h"
#include "support/applied_theme.h"
#include "support/asked_rows.h"

#include <QAbstractItemModelTester>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionViewItem>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

namespace {

QList<ui::AppDropdownItem> entries(int count)
{
    QList<ui::AppDropdownItem> items;
    for (int i = 0; i < count; ++i)
        items.append({QStringLiteral("v%1").arg(i), QStringLiteral("Entry %1").arg(i)});
    return items;
}

class AppDropdownTest : public ::testing::Test {
protected:
    QWidget window;
    ui::AppDropdown* dropdown = new ui::AppDropdown(QStringLiteral("Type"), false, &window);

    void SetUp() override
    {
        dropdown->setGeometry(10, 10, 300, 80);
        window.resize(400, 600);
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    }
    // Lets the deferred close of a panel take effect.
    static void settle() { QCoreApplication::processEvents(); }
};

TEST_F(AppDropdownTest, showsTheEntryOfTheValueElseTheHintElseADash)
{
    struct Case {
        QVariant value;
        std::optional<QString> hint;
        const char* shown;
    } cases[] = {
        {QStringLiteral("b"), std::nullopt, "Bee"},
        {QVariant(), std::nullopt, "None yet"},
        {QStringLiteral("zz"), QStringLiteral("Pick one"), "Pick one"},
        {QStringLiteral("zz"), std::nullopt, "—"},
    };
    dropdown->setItems({{QVariant(), QStringLiteral("None yet")}, {QStringLiteral("b"), QStringLiteral("Bee")}});
    for (const Case& c : cases) {
        dropdown->setHint(c.hint);
        dropdown->setValue(c.value);
        EXPECT_EQ(dropdown->shownText(), QString::fromUtf8(c.shown));
    }
}

TEST_F(AppDropdownTest, aPickIsReportedAndTheTickFollowsTheOwnersValue)
{
    dropdown->setItems(entries(3));
    dropdown->setValue(QStringLiteral("v0"));
    QSignalSpy picks(dropdown, &ui::AppDropdown::picked);
    dropdown->openMenu();
    ASSERT_TRUE(dropdown->menuList());
    dropdown->pickIndex(2);
    ASSERT_EQ(picks.size(), 1);
    EXPECT_EQ(picks.at(0).at(0).toString(), QStringLiteral("v2"));
    EXPECT_FALSE(dropdown->isOpen());
    // The owner kept the old value: the menu still marks it.
    EXPECT_EQ(dropdown->shownText(), QStringLiteral("Entry 0"));
    dropdown->openMenu();
    EXPECT_EQ(dropdown->menuList()->currentIndex().row(), 0);
    dropdown->closeMenu();
}

// A menu opens under its field, as high as its entries need up to 340; a long one scrolls in a
// lazily built list at that height. The list has all of it but for the find box of a long menu.
TEST_F(AppDropdownTest, menusOpenUnderTheFieldAtMost340HighAndLongOnesScrollInALazyList)
{
    const QWidget* box = dropdown->findChild<QFrame*>(QStringLiteral("dropdownBox"));
    const int fieldBottom = box->mapToGlobal(QPoint(0, box->height())).y();
    ASSERT_GT(box->screen()->availableGeometry().bottom() + 1 - fieldBottom, ui::AppDropdown::menuMaxHeight)
        << "room for the highest menu under the field";
    ASSERT_EQ(ui::AppDropdown::menuMaxHeight, 340);
    struct Case {
        int count;
        bool lazy;
        bool filled; // 340 high and scrolling, else as high as the rows
    } cases[] = {{3, false, false}, {60, false, true}, {61, true, true}, {30'000, true, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.count);
        dropdown->setItems(entries(c.count));
        dropdown->openMenu();
        QListView* list = dropdown->menuList();
        ASSERT_TRUE(list);
        QCoreApplication::processEvents();
        EXPECT_EQ(list->property("lazy").toBool(), c.lazy);
        EXPECT_EQ(list->window()->width(), box->width());
        EXPECT_EQ(list->window()->geometry().top(), fieldBottom) << "under the field";
        if (c.filled)
            EXPECT_EQ(list->window()->height(), 340);
        else
            EXPECT_LT(list->window()->height(), 4 * ui::RowMetrics::menuRow);
        // Every row's room is the list's: what is left of the menu is its frame, padding and find box.
        const QLineEdit* find = dropdown->findBox();
        const int rest = list->window()->height() - list->height() - (find ? find->height() : 0);
        EXPECT_LE(rest, 24);
        EXPECT_EQ(list->verticalScrollBar()->isVisible(), c.filled);
        dropdown->closeMenu();
        settle();
    }
}

// A menu opens under its field wherever the field is in the window, and over it only where it
// would leave the screen under it; with room for it neither under nor over the field, it takes
// the side with more room, and shows a few rows however little that is.
TEST_F(AppDropdownTest, aMenuOpensOverItsFieldOnlyWhereItWouldLeaveTheScreen)
{
    const QWidget* box = dropdown->findChild<QFrame*>(QStringLiteral("dropdownBox"));
    const QRect screen = box->screen()->availableGeometry();
    ASSERT_GE(screen.height(), 600);
    dropdown->setItems(entries(40));
    const struct {
        const char* name;
        QSize window;
        int fieldTop; // in the window
        bool over;
    } cases[] = {
        {"low in a short window, high on the screen", {400, 200}, 100, false},
        {"low on the screen", {400, screen.height()}, screen.height() - 100, true},
        {"in the middle of the screen", {400, screen.height()}, screen.height() / 2 - 40, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        window.resize(c.window);
        window.move(screen.topLeft());
        dropdown->move(10, c.fieldTop);
        QCoreApplication::processEvents();
        dropdown->openMenu();
        const QListView* list = dropdown->menuList();
        ASSERT_TRUE(list);
        const QRect menu = list->window()->geometry();
        const int fieldTop = box->mapToGlobal(QPoint(0, 0)).y();
        const int fieldBottom = fieldTop + box->height();
        const int room = c.over ? fieldTop - screen.top() : screen.bottom() + 1 - fieldBottom;
        EXPECT_EQ(menu.height(), std::min(ui::AppDropdown::menuMaxHeight, room));
        if (c.over)
            EXPECT_EQ(menu.bottom() + 1, fieldTop);
        else
            EXPECT_EQ(menu.top(), fieldBottom);
        EXPECT_TRUE(screen.contains(menu));
        dropdown->closeMenu();
        settle();
    }

    // With no room under nor over a field as high as the screen, the menu still shows a few rows.
    window.resize(400, screen.height());
    dropdown->findChild<QFrame*>(QStringLiteral("dropdownBox"))->setMinimumHeight(screen.height() - 60);
    dropdown->setGeometry(10, 0, 300, screen.height());
    QCoreApplication::processEvents();
    dropdown->openMenu();
    ASSERT_TRUE(dropdown->menuList());
    EXPECT_EQ(dropdown->menuList()->window()->height(), 3 * ui::RowMetrics::menuRow);
    dropdown->closeMenu();
    settle();
}

// The field shows the chosen entry's text on one line, cut with an ellipsis, and nothing under
// it: the line that tells look-alike entries apart is the menu's.
TEST_F(AppDropdownTest, theFieldShowsTheChosenEntrysTextOnOneLine)
{
    QList<ui::AppDropdownItem> items = entries(3);
    items[1].label = QStringLiteral("Firearm: Colt Python 357 Magnum with a six-inch barrel and adjustable sights");
    items[1].detail = QStringLiteral("Serial number: BXR-1107");
    items[1].detailFixedPitch = true;
    items[2].detail = QStringLiteral("Storage location: Safe");
    dropdown->setItems(items);
    dropdown->resize(220, dropdown->height());
    const QWidget* box = dropdown->findChild<QFrame*>(QStringLiteral("dropdownBox"));
    dropdown->setValue(QStringLiteral("v0"));
    QCoreApplication::processEvents();
    const int oneLine = box->sizeHint().height();
    for (const char* value : {"v1", "v2"}) {
        SCOPED_TRACE(value);
        dropdown->setValue(QString::fromLatin1(value));
        QCoreApplication::processEvents();
        EXPECT_EQ(box->sizeHint().height(), oneLine);
        QStringList shown;
        for (const QLabel* label : box->findChildren<QLabel*>())
            if (label->isVisible() && !label->text().isEmpty())
                shown << label->text();
        EXPECT_EQ(shown.join(u'|').toStdString(), (dropdown->shownText() + QStringLiteral("|▾")).toStdString());
    }
}

// A menu of every item of a large collection (the link targets of an accessory) opens on the
// ticked entry and makes only the rows it shows.
TEST_F(AppDropdownTest, aMenuOfThirtyThousandEntriesMakesOnlyTheRowsInSight)
{
    dropdown->setItems(entries(30'000));
    dropdown->setValue(QStringLiteral("v20000"));
    QSignalSpy picks(dropdown, &ui::AppDropdown::picked);
    dropdown->openMenu();
    QAbstractItemView* list = dropdown->menuList();
    ASSERT_TRUE(list);
    EXPECT_EQ(list->currentIndex().row(), 20'000);
    EXPECT_EQ(list->model()->rowCount(), 30'000);
    const AskedRows* asked = countAskedRows(list);
    list->scrollTo(list->model()->index(20'000, 0));
    (void)list->grab();
    EXPECT_GT(asked->asked().size(), 0);
    EXPECT_LE(asked->asked().size(), list->viewport()->height() / ui::RowMetrics::menuRow + 2);
    dropdown->pickIndex(29'999);
    ASSERT_EQ(picks.size(), 1);
    EXPECT_EQ(picks.at(0).at(0).toString(), QStringLiteral("v29999"));
    settle();
}

TEST_F(AppDropdownTest, aBackKeyClosesTheMenuAndTheCountDropsAfterThatEvent)
{
    const std::pair<Qt::Key, Qt::KeyboardModifiers> backKeys[] = {{Qt::Key_Escape, Qt::NoModifier},
                                                                  {Qt::Key_Left, Qt::AltModifier}};
    dropdown->setItems(entries(3));
    for (const auto& [key, modifiers] : backKeys) {
        const int before = ui::AppDropdownTracker::openCount();
        dropdown->openMenu();
        EXPECT_EQ(ui::AppDropdownTracker::openCount(), before + 1);
        QTest::keyClick(dropdown->menuList(), key, modifiers);
        EXPECT_FALSE(dropdown->isOpen()) << key;
        EXPECT_EQ(ui::AppDropdownTracker::openCount(), before + 1);
        settle();
        EXPECT_EQ(ui::AppDropdownTracker::openCount(), before);
    }
}

TEST_F(AppDropdownTest, theKeyboardOpensTheMenuAndEnterPicks)
{
    dropdown->setItems(entries(3));
    QSignalSpy picks(dropdown, &ui::AppDropdown::picked);
    QWidget* box = dropdown->findChild<QFrame*>(QStringLiteral("dropdownBox"));
    QTest::keyClick(box, Qt::Key_Space);
    ASSERT_TRUE(dropdown->isOpen());
    QTest::keyClick(dropdown->menuList(), Qt::Key_Down);
    QTest::keyClick(dropdown->menuList(), Qt::Key_Return);
    ASSERT_EQ(picks.size(), 1);
    EXPECT_EQ(picks.at(0).at(0).toString(), QStringLiteral("v1"));
    settle();
}

TEST_F(AppDropdownTest, removingAnOpenControlGivesItsCountBackAtOnce)
{
    const int before = ui::AppDropdownTracker::openCount();
    dropdown->setItems(entries(3));
    dropdown->openMenu();
    delete dropdown;
    EXPECT_EQ(ui::AppDropdownTracker::openCount(), before);
    settle();
    EXPECT_EQ(ui::AppDropdownTracker::openCount(), before);
}

} // namespace

namespace {

TEST_F(AppDropdownTest, aClickOutsideTheOpenMenuClosesItAndGoesNoFurther)
{
    auto* button = new QPushButton(QStringLiteral("Elsewhere"), &window);
    button->setGeometry(10, 400, 200, 40);
    button->show();
    QSignalSpy clicks(button, &QPushButton::clicked);
    dropdown->setItems(entries(2));
    dropdown->openMenu();
    ASSERT_TRUE(dropdown->isOpen());
    // Through the window system, as a real click arrives.
    QTest::mouseClick(window.windowHandle(), Qt::LeftButton, {}, button->geometry().center());
    EXPECT_FALSE(dropdown->isOpen());
    EXPECT_EQ(clicks.size(), 0);
    settle();
}

} // namespace

namespace {

TEST_F(AppDropdownTest, theCompactLookShowsOnlyTheTextAndSizesItsMenuToItsRows)
{
    auto* compact = new ui::AppDropdown(QStringLiteral("Location"), true, &window);
    compact->setGeometry(10, 200, 120, 30);
    compact->show();
    compact->setItems({{QVariant(), QStringLiteral("All locations")}, {QStringLiteral("safe"), QStringLiteral("Safe")}});
    EXPECT_EQ(compact->shownText(), QStringLiteral("All locations"));
    EXPECT_TRUE(compact->label().isEmpty());
    compact->setErrorText(QStringLiteral("ignored"));
    EXPECT_FALSE(compact->errorText());
    compact->openMenu();
    ASSERT_TRUE(compact->menuList());
    EXPECT_LE(compact->menuList()->window()->width(), 360);
    EXPECT_LT(compact->menuList()->window()->height(), 3 * ui::RowMetrics::menuRow);
    compact->closeMenu();
    settle();
}

} // namespace

namespace {

// Whether the menu row shows its label whole: the text area the style gives the row, less the
// margins it keeps inside it, holds the label in the list's font.
bool showsWhole(const QListView* list, const QModelIndex& row)
{
    QStyleOptionViewItem option;
    option.initFrom(list);
    option.rect = list->visualRect(row);
    option.features = QStyleOptionViewItem::HasDisplay | QStyleOptionViewItem::HasDecoration;
    option.text = row.data().toString();
    option.icon = row.data(Qt::DecorationRole).value<QIcon>();
    option.decorationSize = list->iconSize();
    option.decorationPosition = QStyleOptionViewItem::Left;
    option.displayAlignment = Qt::AlignLeft | Qt::AlignVCenter;
    option.font = list->font();
    option.fontMetrics = list->fontMetrics();
    const QRect text = list->style()->subElementRect(QStyle::SE_ItemViewItemText, &option, list);
    const int margins = 2 * (list->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, list) + 1);
    return list->viewport()->rect().contains(option.rect) && text.width() - margins >= option.fontMetrics.horizontalAdvance(option.text);
}

TEST_F(AppDropdownTest, aMenuIsAsWideAsItsFieldShowsEveryLabelWholeAndScrollsOnlyWhenItMust)
{
    AppliedTheme theme(ui::Brightness::dark);
    const QList<ui::AppDropdownItem> kinds = {{QStringLiteral("firearm"), QStringLiteral("Firearms")},
                                              {QStringLiteral("suppressor"), QStringLiteral("Suppressors")},
                                              {QStringLiteral("ammo"), QStringLiteral("Ammunition")}};
    const QList<ui::AppDropdownItem> longLabels = {{QVariant(), QStringLiteral("All storage locations")},
                                                   {QStringLiteral("a"), QStringLiteral("Basement gun safe, left side")}};
    struct Case {
        const char* name;
        bool compact;
        int fieldWidth;
        QList<ui::AppDropdownItem> items;
        int left = 10;
    } cases[] = {
        {"compact field stretched wide", true, 540, kinds},
        {"compact field narrower than its labels", true, 120, longLabels},
        {"compact field at the window's right edge", true, 120, longLabels, 470},
        {"normal field", false, 300, kinds},
    };
    window.resize(600, 600);
    for (const Case& c : cases) {
        auto* control = new ui::AppDropdown(QStringLiteral("Type"), c.compact, &window);
        control->setGeometry(c.left, 200, c.fieldWidth, c.compact ? 32 : 80);
        control->show();
        control->setItems(c.items);
        control->openMenu();
        QListView* list = control->menuList();
        ASSERT_TRUE(list) << c.name;
        QCoreApplication::processEvents();
        const QWidget* field = control->findChild<QFrame*>(QStringLiteral("dropdownBox"));
        EXPECT_GE(list->window()->width(), field->width()) << c.name;
        // Inside the window, even when wider than its field.
        const QRect inside(window.mapToGlobal(QPoint(0, 0)), window.size());
        EXPECT_GE(list->window()->geometry().left(), inside.left()) << c.name;
        EXPECT_LE(list->window()->geometry().right(), inside.right()) << c.name;
        if (!c.compact) {
            EXPECT_EQ(list->window()->width(), field->width()) << c.name;
        }
        EXPECT_FALSE(list->verticalScrollBar()->isVisible()) << c.name;
        for (int i = 0; i < list->model()->rowCount(); ++i) {
            const QModelIndex row = list->model()->index(i, 0);
            EXPECT_TRUE(showsWhole(list, row)) << c.name << ": " << row.data().toString().toStdString();
        }
        control->closeMenu();
        settle();
        delete control;
    }
}

} // namespace

namespace {

// A long menu of look-alike entries, every hundredth told apart by a second line.
QList<ui::AppDropdownItem> lookAlikes(int count)
{
    QList<ui::AppDropdownItem> items;
    for (int i = 0; i < count; ++i) {
        ui::AppDropdownItem item{QStringLiteral("v%1").arg(i), QStringLiteral("Firearm: Glock %1 Gen5").arg(i % 180)};
        if (i % 100 == 0) {
            item.detail = QStringLiteral("Serial number: BXR%1").arg(i);
            item.detailFixedPitch = true;
        }
        items.append(item);
    }
    return items;
}

// Typing into a long menu keeps the entries whose text or second line contains what is typed,
// ignoring case; the arrows and Enter still act on the list, and Escape closes it with the
// keyboard back in the field.
TEST_F(AppDropdownTest, typingInALongMenuFindsTheEntriesThatContainTheText)
{
    const QList<ui::AppDropdownItem> items = lookAlikes(30'000);
    dropdown->setItems(items);
    dropdown->setValue(QStringLiteral("v5"));
    QWidget* box = dropdown->findChild<QFrame*>(QStringLiteral("dropdownBox"));
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    box->setFocus();
    const struct {
        const char* typed;
        int shown; // rows shown
        const char* first; // the first row's text, "" for none
    } cases[] = {
        {"glock 17 gen5", 167, "Firearm: Glock 17 Gen5"},
        {"GLOCK 179", 166, "Firearm: Glock 179 Gen5"},
        {"  glock 179 ", 166, "Firearm: Glock 179 Gen5"},
        {"bxr29900", 1, "Firearm: Glock 20 Gen5"},
        {"Sig Sauer", 0, ""},
        {"", 30'000, "Firearm: Glock 0 Gen5"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        QTest::keyClick(box, Qt::Key_Space);
        ASSERT_TRUE(dropdown->isOpen());
        QLineEdit* find = dropdown->findBox();
        ASSERT_TRUE(find);
        EXPECT_EQ(QApplication::focusWidget(), find);
        QTest::keyClicks(find, QString::fromLatin1(c.typed));
        ASSERT_TRUE(QTest::qWaitFor([&] { return !dropdown->isFinding(); }, 20'000));
        QListView* list = dropdown->menuList();
        EXPECT_EQ(list->model()->rowCount(), c.shown);
        EXPECT_EQ(list->isVisibleTo(list->window()), c.shown > 0);
        auto* noMatch = list->window()->findChild<QLabel*>(QStringLiteral("dropdownNoMatch"));
        EXPECT_EQ(noMatch->isVisibleTo(list->window()), c.shown == 0);
        if (c.shown == 0) {
            EXPECT_EQ(noMatch->text(), QStringLiteral("No entries match \u201CSig Sauer\u201D."));
        } else {
            EXPECT_EQ(list->currentIndex().row(), c.shown == 30'000 ? 5 : 0) << "the ticked entry, else the first match";
            EXPECT_EQ(list->model()->index(0, 0).data().toString(), QString::fromLatin1(c.first));
        }
        QTest::keyClick(find, Qt::Key_Escape);
        EXPECT_FALSE(dropdown->isOpen());
        EXPECT_EQ(QApplication::focusWidget(), box) << "the keyboard stays in the field";
        settle();
    }

    // Down and Enter pick the second match.
    QSignalSpy picks(dropdown, &ui::AppDropdown::picked);
    QTest::keyClick(box, Qt::Key_Return);
    QTest::keyClicks(dropdown->findBox(), QStringLiteral("glock 17 gen5"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !dropdown->isFinding(); }, 20'000));
    QTest::keyClick(dropdown->findBox(), Qt::Key_Down);
    QTest::keyClick(dropdown->findBox(), Qt::Key_Return);
    ASSERT_EQ(picks.size(), 1);
    EXPECT_EQ(picks.at(0).at(0).toString(), QStringLiteral("v197"));
    EXPECT_FALSE(dropdown->isOpen());
    settle();
}

// A short menu has no find box: typing there jumps to the entry, as a list does.
TEST_F(AppDropdownTest, aShortMenuHasNoFindBox)
{
    dropdown->setItems(entries(ui::AppDropdown::plainRowLimit));
    dropdown->openMenu();
    EXPECT_EQ(dropdown->findBox(), nullptr);
    EXPECT_EQ(QApplication::focusWidget(), dropdown->menuList());
    dropdown->closeMenu();
    settle();
}

// The menu's rows are a model of the shared kind: each typed letter shows the rows that changed
// (in a menu of thousands, where they change in many places, the rows laid out anew), and the
// entry marked stays marked while it matches.
TEST_F(AppDropdownTest, findingKeepsTheMarkedEntryWhileItMatches)
{
    for (const int count : {2'000, 30'000}) {
        SCOPED_TRACE(count);
        dropdown->setItems(lookAlikes(count));
        dropdown->openMenu();
        QListView* list = dropdown->menuList();
        QAbstractItemModelTester tester(list->model(), QAbstractItemModelTester::FailureReportingMode::Fatal);
        const auto type = [&](const QString& text) {
            QTest::keyClicks(dropdown->findBox(), text);
            return QTest::qWaitFor([&] { return !dropdown->isFinding(); }, 20'000);
        };
        ASSERT_TRUE(type(QStringLiteral("glock 1")));
        // "Glock 1", "Glock 10" to "Glock 19", then from "Glock 100" on: the row of "Glock 170".
        const QModelIndex marked = list->model()->index(81, 0);
        const QString value = marked.data().toString();
        ASSERT_EQ(value, QStringLiteral("Firearm: Glock 170 Gen5"));
        list->setCurrentIndex(marked);
        const QPersistentModelIndex held(marked);
        ASSERT_TRUE(type(QStringLiteral("7")));
        EXPECT_EQ(held.isValid(), count == 2'000) << "thousands of rows that changed in many places are laid out anew";
        EXPECT_EQ(list->currentIndex().data().toString(), value);
        EXPECT_EQ(list->currentIndex().row(), 1) << "the rows before it but \"Glock 17\" went";
        QTest::keyClick(dropdown->findBox(), Qt::Key_Backspace);
        ASSERT_TRUE(QTest::qWaitFor([&] { return !dropdown->isFinding(); }, 20'000));
        EXPECT_EQ(list->currentIndex().data().toString(), value);
        dropdown->closeMenu();
        settle();
    }
}

// Entries that look alike show the line that tells them apart under their text, every row as
// high as two lines; the line is cut where the menu is narrow and read whole by a screen reader.
TEST_F(AppDropdownTest, entriesThatLookAlikeShowTheirSecondLine)
{
    struct Case {
        const char* name;
        QList<ui::AppDropdownItem> items;
        int rowHeight;
    } cases[] = {
        {"no second lines", entries(3), ui::RowMetrics::menuRow},
        {"some second lines", lookAlikes(3), ui::RowMetrics::menuRow + ui::RowMetrics::secondLine},
        {"a long menu", lookAlikes(300), ui::RowMetrics::menuRow + ui::RowMetrics::secondLine},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        dropdown->setItems(c.items);
        dropdown->openMenu();
        QListView* list = dropdown->menuList();
        for (int row : {0, 1, 2}) {
            const QModelIndex index = list->model()->index(row, 0);
            EXPECT_EQ(list->visualRect(index).height(), c.rowHeight);
            EXPECT_EQ(index.data(Qt::AccessibleTextRole).toString(), c.items.at(row).label);
            EXPECT_EQ(index.data(Qt::AccessibleDescriptionRole).toString(), c.items.at(row).detail);
        }
        dropdown->closeMenu();
        settle();
    }
}

} // namespace
