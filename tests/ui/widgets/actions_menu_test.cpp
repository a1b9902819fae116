/*
 * Puts a real Actions button in a shown window and checks where its menu opens, which font it uses
 * and that Enter opens it. Both tests build a BarWindow, trigger the button and poll up to two
 * seconds for the menu to be visible. Each then closes the menu before the window is destroyed.
 */
#include "app/ui/widgets/actions_menu.h"

#include "app/ui/kit/theme.h"
#include "app/ui/shell/enter_presses.h"
#include "support/applied_theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// An app bar across the top of a window with the Actions button at its end, as the item list and
// the item page have it.
struct BarWindow {
    // Adding the button to the layout makes it a child of the window, so the window deletes it and
    // the raw pointer needs no delete.
    explicit BarWindow(int width)
    {
        auto* bar = new QHBoxLayout(&window);
        bar->setContentsMargins(8, 8, 8, 8);
        bar->addStretch(1);
        bar->addWidget(button);
        button->setActions({{QStringLiteral("item-archive"), ui::Icon::archive, QStringLiteral("Archive with reason"), [] {}},
                            {QStringLiteral("item-delete"), ui::Icon::deleteForever, QStringLiteral("Delete permanently"), [] {},
                             true, true}});
        window.resize(width, 600);
        window.move(100, 100);
        window.show();
        // Qt gives keyboard focus only inside the active window, which the Enter test relies on.
        QApplication::setActiveWindow(&window);
    }
    QWidget window;
    ui::ActionsMenuButton* button = new ui::ActionsMenuButton(QStringLiteral("Actions"));
};

TEST(ActionsMenuButton, theMenuOpensInsideTheWindowInTheProgramsLabelFont)
{
    const AppliedTheme theme(ui::Brightness::dark);
    QLabel label(QStringLiteral("Label"));
    // The label is the yardstick for the font; it has to be polished before its font can be read,
    // as it is never shown.
    ui::setTextStyle(&label, ui::TextStyle::labelLarge);
    label.ensurePolished();
    for (const int width : {420, 1280}) {
        SCOPED_TRACE(width);
        BarWindow bar(width);
        QMenu* menu = bar.button->actionsMenu();
        bar.button->click();
        ASSERT_TRUE(QTest::qWaitFor([&] { return menu->isVisible(); }, 2000));
        // An open menu has its geometry in screen coordinates, so the window's rectangle is mapped
        // to the screen too.
        const QRect window(bar.window.mapToGlobal(QPoint(0, 0)), bar.window.size());
        EXPECT_TRUE(window.contains(menu->geometry())) << "menu " << menu->geometry().x() << "," << menu->geometry().y()
                                                       << " " << menu->width() << "x" << menu->height();
        EXPECT_GE(menu->geometry().top(), bar.button->mapToGlobal(QPoint(0, bar.button->height())).y());
        EXPECT_EQ(menu->font().pixelSize(), label.font().pixelSize());
        EXPECT_EQ(menu->font().weight(), label.font().weight());
        EXPECT_EQ(menu->font().family(), label.font().family());
        menu->close();
    }
}

TEST(ActionsMenuButton, enterOnTheFocusedButtonOpensTheMenu)
{
    QObject presses;
    // Installed before the key is sent: outside a dialog a plain Qt push button answers Space, not
    // Enter.
    ui::pressFocusedButtonsOnEnter(&presses);
    BarWindow bar(420);
    bar.button->setFocus();
    QTest::keyClick(bar.button, Qt::Key_Return);
    EXPECT_TRUE(QTest::qWaitFor([&] { return bar.button->actionsMenu()->isVisible(); }, 2000));
    bar.button->actionsMenu()->close();
}

} // namespace
