/*
 * Sends key clicks to buttons in a shown window and counts their clicked signals, to show what the
 * handler installed by pressFocusedButtonsOnEnter does with Enter. One test runs a table of button
 * and key pairs; the other destroys the owner object and expects the presses to stop. Both
 * activate the window first, because the buttons under test need the focus.
 */
#include "app/ui/shell/enter_presses.h"

#include <QCheckBox>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>
#include <gtest/gtest.h>

namespace {

TEST(EnterPresses, enterPressesTheFocusedPushOrToolButtonAndLeavesCheckableOnesAndOtherKeysAlone)
{
    QObject owner;
    ui::pressFocusedButtonsOnEnter(&owner);
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* push = new QPushButton(QStringLiteral("Save"));
    auto* tool = new QToolButton;
    auto* check = new QCheckBox(QStringLiteral("Remember"));
    auto* chip = new QToolButton;
    chip->setCheckable(true);
    auto* disabled = new QPushButton(QStringLiteral("Later"));
    disabled->setEnabled(false);
    // The layout hands each widget to the window, which deletes them when it leaves scope.
    for (QWidget* widget : std::initializer_list<QWidget*>{push, tool, check, chip, disabled})
        layout->addWidget(widget);
    window.show();
    QApplication::setActiveWindow(&window);

    struct Case {
        const char* name;
        QAbstractButton* button;
        Qt::Key key;
        int clicks;
    } cases[] = {
        {"push button, Return", push, Qt::Key_Return, 1},
        {"push button, keypad Enter", push, Qt::Key_Enter, 1},
        {"tool button, Return", tool, Qt::Key_Return, 1},
        {"push button, another key", push, Qt::Key_A, 0},
        {"check box", check, Qt::Key_Return, 0},
        {"checkable tool button", chip, Qt::Key_Return, 0},
    };
    for (const Case& c : cases) {
        c.button->setFocus();
        // A new spy for each case starts at zero, so a click from an earlier row cannot count
        // here.
        QSignalSpy clicked(c.button, &QAbstractButton::clicked);
        QTest::keyClick(c.button, c.key);
        EXPECT_EQ(clicked.size(), c.clicks) << c.name;
    }
    // The zero counts above cover the signal; these cover the state, which setChecked could switch
    // without a click.
    EXPECT_FALSE(check->isChecked());
    EXPECT_FALSE(chip->isChecked());
    // A disabled button never takes the focus; Enter sent to it does nothing.
    QSignalSpy notClicked(disabled, &QAbstractButton::clicked);
    QTest::keyClick(disabled, Qt::Key_Return);
    EXPECT_EQ(notClicked.size(), 0);
}

TEST(EnterPresses, theFilterGoesWithItsOwner)
{
    auto owner = std::make_unique<QObject>();
    ui::pressFocusedButtonsOnEnter(owner.get());
    QWidget window;
    auto* push = new QPushButton(QStringLiteral("Save"), &window);
    window.show();
    QApplication::setActiveWindow(&window);
    push->setFocus();
    QSignalSpy clicked(push, &QAbstractButton::clicked);
    QTest::keyClick(push, Qt::Key_Return);
    EXPECT_EQ(clicked.size(), 1);
    // The spy keeps its first click, so a size still at 1 means the second Return added none.
    owner.reset();
    QTest::keyClick(push, Qt::Key_Return);
    EXPECT_EQ(clicked.size(), 1);
}

} // namespace
