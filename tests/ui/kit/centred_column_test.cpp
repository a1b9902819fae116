#include "app/ui/kit/centred_column.h"

#include <QApplication>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>

namespace {

// The page's scroll area was a Tab stop that showed nothing. Tab goes from control to control of
// the column only, and a key the controls leave alone still scrolls the page: Page Down.
TEST(CentredColumnTest, tabGoesFromControlToControl_andPageDownFromOneScrollsThePage)
{
    QWidget page;
    QVBoxLayout* column = ui::centredColumn(&page, 400, false);
    auto* first = new QPushButton(QStringLiteral("First"));
    auto* gap = new QWidget;
    gap->setFixedHeight(2000);
    auto* last = new QPushButton(QStringLiteral("Last"));
    for (QWidget* widget : {static_cast<QWidget*>(first), gap, static_cast<QWidget*>(last)})
        column->addWidget(widget);
    page.resize(400, 300);
    page.show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&page));
    auto* scroll = page.findChild<QScrollArea*>();

    first->setFocus(Qt::TabFocusReason);
    QTest::keyClick(first, Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), last);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), first);

    ASSERT_EQ(scroll->verticalScrollBar()->value(), 0);
    QTest::keyClick(first, Qt::Key_PageDown);
    EXPECT_GT(scroll->verticalScrollBar()->value(), 0);
    EXPECT_EQ(QApplication::focusWidget(), first);
}

} // namespace
