#include "app/ui/widgets/suggest_field.h"

#include "app/services/suggestions.h"
#include "app/ui/widgets/app_dropdown_tracker.h"

#include <QApplication>
#include <QLineEdit>
#include <QListWidget>
#include <QSignalSpy>
#include <QTest>
#include <QAction>
#include <QVBoxLayout>
#include <gtest/gtest.h>

namespace {

class SuggestFieldTest : public ::testing::Test {
protected:
    QWidget window;
    QStringList values{QStringLiteral("Colt"), QStringLiteral("Glock"), QStringLiteral("Smith & Wesson")};
    ui::SuggestField* field = nullptr;
    QLineEdit* other = new QLineEdit;
    int before = 0;

    void SetUp() override
    {
        field = new ui::SuggestField(QStringLiteral("Make"), QStringLiteral("Type it in"),
                                     [this](const QString& text) { return services::filterSuggestions(values, text); });
        auto* layout = new QVBoxLayout(&window);
        layout->addWidget(field);
        layout->addWidget(other);
        layout->addStretch(1);
        window.resize(400, 700);
        window.show();
        window.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
        other->setFocus();
        settle();
        before = ui::AppDropdownTracker::openCount();
    }
    void TearDown() override { settle(); }
    static void settle() { QCoreApplication::processEvents(); }
    QStringList shownRows() const
    {
        QStringList rows;
        if (QListWidget* list = field->list()) {
            for (int i = 0; i < list->count(); ++i)
                rows << list->item(i)->text();
        }
        return rows;
    }
};

TEST_F(SuggestFieldTest, focusOpensTheListAndTypingNarrowsClosesAndReopensIt)
{
    field->lineEdit()->setFocus();
    EXPECT_TRUE(field->isOpen());
    EXPECT_EQ(ui::AppDropdownTracker::openCount(), before + 1);
    EXPECT_EQ(shownRows(), (QStringList{QStringLiteral("Colt"), QStringLiteral("Glock"), QStringLiteral("Smith & Wesson")}));
    QTest::keyClicks(field->lineEdit(), QStringLiteral("gl"));
    EXPECT_EQ(shownRows(), QStringList{QStringLiteral("Glock")});
    QTest::keyClicks(field->lineEdit(), QStringLiteral("x"));
    EXPECT_FALSE(field->isOpen());
    QTest::keyClick(field->lineEdit(), Qt::Key_Backspace);
    EXPECT_TRUE(field->isOpen());
    // The exact value is not offered again, which leaves nothing to show.
    field->lineEdit()->setText(QStringLiteral("Glock"));
    EXPECT_FALSE(field->isOpen());
    settle();
    EXPECT_EQ(ui::AppDropdownTracker::openCount(), before);
}

TEST_F(SuggestFieldTest, aBoxWithNothingToOfferNeverOpens)
{
    values.clear();
    field->lineEdit()->setFocus();
    EXPECT_FALSE(field->isOpen());
    EXPECT_EQ(ui::AppDropdownTracker::openCount(), before);
}

TEST_F(SuggestFieldTest, pickingFillsTheBoxTellsTheOwnerAndLeavesTheBox)
{
    QSignalSpy picks(field, &ui::SuggestField::picked);
    field->lineEdit()->setFocus();
    QListWidget* list = field->list();
    ASSERT_TRUE(list);
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(1)).center());
    EXPECT_EQ(field->text(), QStringLiteral("Glock"));
    EXPECT_EQ(field->lineEdit()->cursorPosition(), 5);
    ASSERT_EQ(picks.size(), 1);
    EXPECT_FALSE(field->lineEdit()->hasFocus());
    EXPECT_FALSE(field->isOpen());
}

TEST_F(SuggestFieldTest, theKeyboardMovesThroughTheListAndEnterPicks)
{
    field->lineEdit()->setFocus();
    QTest::keyClick(field->lineEdit(), Qt::Key_Down);
    QTest::keyClick(field->lineEdit(), Qt::Key_Down);
    QTest::keyClick(field->lineEdit(), Qt::Key_Return);
    EXPECT_EQ(field->text(), QStringLiteral("Glock"));
    EXPECT_FALSE(field->isOpen());
}

TEST_F(SuggestFieldTest, escapeLeavesTheBoxAndTheCountDropsAfterThatEvent)
{
    field->lineEdit()->setFocus();
    QTest::keyClick(field->lineEdit(), Qt::Key_Escape);
    EXPECT_FALSE(field->isOpen());
    EXPECT_FALSE(field->lineEdit()->hasFocus());
    EXPECT_EQ(ui::AppDropdownTracker::openCount(), before + 1);
    settle();
    EXPECT_EQ(ui::AppDropdownTracker::openCount(), before);
}

TEST_F(SuggestFieldTest, theClearButtonEmptiesTheBoxAndShowsOnlyWithText)
{
    QAction* clear = field->findChild<QAction*>(QStringLiteral("suggest-clear"));
    EXPECT_FALSE(clear->isVisible());
    field->lineEdit()->setFocus();
    QTest::keyClicks(field->lineEdit(), QStringLiteral("Co"));
    EXPECT_TRUE(clear->isVisible());
    clear->trigger();
    EXPECT_TRUE(field->text().isEmpty());
    EXPECT_FALSE(clear->isVisible());
    EXPECT_FALSE(field->lineEdit()->hasFocus());
}

TEST_F(SuggestFieldTest, aClickOutsideLeavesTheBoxWithOrWithoutAList)
{
    for (const bool withList : {true, false}) {
        if (!withList)
            values.clear();
        field->lineEdit()->setFocus();
        ASSERT_EQ(field->isOpen(), withList);
        QTest::mouseClick(window.windowHandle(), Qt::LeftButton, {}, QPoint(390, 690));
        EXPECT_FALSE(field->isOpen());
        EXPECT_FALSE(field->lineEdit()->hasFocus()) << withList;
        settle();
    }
}

TEST_F(SuggestFieldTest, theListIsAsHighAsItsRowsUpToAScrollingMaximum)
{
    struct Case {
        int count;
        int height;
    } cases[] = {{2, 96}, {8, 280}};
    for (const Case& c : cases) {
        values.clear();
        for (int i = 0; i < c.count; ++i)
            values << QStringLiteral("Value %1").arg(i);
        field->lineEdit()->setFocus();
        field->refreshOptions();
        ASSERT_TRUE(field->list());
        EXPECT_EQ(field->list()->height(), c.height) << c.count;
        other->setFocus();
        settle();
    }
}

TEST_F(SuggestFieldTest, removingAnOpenFieldGivesItsCountBack)
{
    field->lineEdit()->setFocus();
    ASSERT_EQ(ui::AppDropdownTracker::openCount(), before + 1);
    delete field;
    settle();
    EXPECT_EQ(ui::AppDropdownTracker::openCount(), before);
}

} // namespace
