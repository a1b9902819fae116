/*
 * Drives the item form through a series of states in the dark theme and saves a picture of each to
 * a fixed path under /tmp. It has no expectations of its own, so the pictures are its result. The
 * order matters, because each picture builds on the focus, window size and scroll position left by
 * the steps before it.
 */
#include "item_form_fixture.h"
#include "app/ui/theme.h"
#include "app/ui/widgets/date_text_field.h"
#include <QListWidget>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolButton>

namespace {
class Grab : public ItemFormFixture {};
TEST_F(Grab, shots)
{
    ui::applyTheme(ui::buildTheme(ui::Brightness::dark));
    put(models::firearmKind(), data::Record{{"make", "Colt"}, {"model", "Python"}, {"caliber", "9mm"}});
    ui::ItemFormScreen* form = open(models::firearmKind());
    // Lets layout and painting catch up before the window is grabbed.
    QTest::qWait(50);
    window->grab().save("/tmp/form_1280.png");
    suggestBox("make")->setFocus();
    QTest::qWait(50);
    window->grab().save("/tmp/form_suggest.png");
    find<QPushButton>("save-item")->click();
    QTest::qWait(100);
    window->grab().save("/tmp/form_errors.png");
    window->resize(420, 800);
    navigator->resize(420, 800);
    QTest::qWait(50);
    window->grab().save("/tmp/form_420.png");
    line("input-serialNumber")->setFocus();
    QTest::qWait(50);
    auto* area = window->findChild<QScrollArea*>();
    // The scroll bar limits this to its range, so a shorter page simply ends at the bottom.
    area->verticalScrollBar()->setValue(1500);
    QTest::qWait(50);
    window->grab().save("/tmp/form_420_low.png");
    window->resize(1280, 720);
    navigator->resize(1280, 720);
    QTest::qWait(50);
    // Still the scroll area found earlier, so the form must stay open until here.
    area->verticalScrollBar()->setValue(900);
    QTest::qWait(50);
    window->grab().save("/tmp/form_1280_low.png");
    navigator->pop();
    window->resize(1280, 720);
    navigator->resize(1280, 720);
    open(models::ammoKind(), {"caliber", "brand", "load", "grain", "quantity"}, data::Record{{"lotType", ""}});
    QTest::qWait(50);
    window->grab().save("/tmp/form_ammo.png");
    dropdown("caliber")->openMenu();
    QTest::qWait(50);
    // Grabs whichever top-level window holds the menu's list.
    dropdown("caliber")->menuList()->window()->grab().save("/tmp/form_menu.png");
    dropdown("caliber")->closeMenu();
    navigator->pop();
    window->resize(420, 800);
    navigator->resize(420, 800);
    open(models::firearmKind());
    find<ui::DateTextField>("date-lastUsedDate")->pickFromCalendar();
    QTest::qWait(100);
    window->grab().save("/tmp/form_date_dialog.png");
    (void)form;
}
}
