/*
 * Drives the count row of an ammunition lot's page and the adjust panel it opens, with real
 * widgets and a stored lot. Each test starts from a loaded page on a lot of 1200, taps a part of
 * the control, and waits with shows until panel and control agree on the mode before it goes on.
 * The tests then cover switching modes, closing by tap or Escape, saving with Enter, and a lot
 * deleted while the panel is open.
 */
#include "item_form_fixture.h"
#include "support/on_screen.h"

#include "app/data/ammo_history.h"
#include "app/ui/widgets/ammo/ammo_adjust_panel.h"
#include "app/ui/widgets/ammo/ammo_count_control.h"
#include "app/ui/screens/items/item_detail_screen.h"

#include <QToolButton>

namespace {

using data::Record;
using models::ammoKind;
using ui::AmmoAdjustMode;

// A lot's page with its count row; the adjust panel opens below the scrolling content.
class ItemDetailCountTest : public ItemFormFixture {
protected:
    QString id;
    ui::ItemDetailScreen* screen = nullptr;

    // The base fixture goes first, since put, state and navigator are used right after it. A page
    // that fails to load within ten seconds ends the test here, before its body touches widgets
    // that may not exist.
    void SetUp() override
    {
        ItemFormFixture::SetUp();
        id = put(ammoKind(), Record{{"caliber", "9mm Luger"}, {"brand", "Federal"}, {"quantity", 1200}});
        screen = new ui::ItemDetailScreen(*state, ammoKind(), id);
        navigator->push(screen);
        ASSERT_TRUE(QTest::qWaitFor([this] { return screen->isLoaded(); }, 10000));
        QCoreApplication::processEvents();
    }
    ui::AmmoCountControl* control() const { return screen->findChild<ui::AmmoCountControl*>(); }
    // Waits until a tap has been followed through: the panel open in the mode (or gone), and the
    // page built again under it laid out, as the user sees it before the next tap.
    bool shows(std::optional<AmmoAdjustMode> mode) const
    {
        return QTest::qWaitFor([&] {
            ui::AmmoAdjustPanel* panel = screen->adjustPanel();
            // With a mode, the panel must be on screen in that mode; with nullopt, there must be
            // no panel at all. The control's activeMode is compared as an optional, so nullopt
            // also demands that no part of it is active.
            const bool panelAsAsked = mode ? onScreen(panel) && panel->mode() == *mode : panel == nullptr;
            return panelAsAsked && onScreen(control()) && control()->activeMode() == mode;
        }, 5000);
    }
    // Lets the event loop run a while, so that a change that must not come would have shown.
    void settle() { QTest::qWait(20); }
    // Reads the lot from the repository, not from the page, so a test can tell a saved count from
    // one merely displayed. The result is dereferenced unchecked: the lot must still be there.
    qint64 quantity() { return data::quantityOf(*await(ammoKind().repo(db()).getOne(id))); }
};

TEST_F(ItemDetailCountTest, thePlusOpensThePanelBelowTheContentWithTheUnitTitle)
{
    EXPECT_EQ(control()->countButton()->text(), QStringLiteral("1,200"));
    // click() triggers the button without mouse events, so nothing that watches for presses takes
    // part in this step.
    control()->plusButton()->click();
    ASSERT_TRUE(shows(AmmoAdjustMode::add));
    ui::AmmoAdjustPanel* panel = screen->adjustPanel();
    ASSERT_NE(panel, nullptr);
    EXPECT_TRUE(panel->isVisible());
    EXPECT_EQ(panel->mode(), AmmoAdjustMode::add);
    EXPECT_EQ(panel->findChild<QLabel*>("ammo-adjust-title")->text(), QStringLiteral("Rounds on hand"));
    EXPECT_EQ(panel->parentWidget(), screen);
    EXPECT_TRUE(panel->amountField()->hasFocus());
    EXPECT_EQ(control()->activeMode(), AmmoAdjustMode::add);
}

TEST_F(ItemDetailCountTest, anotherPartOfTheControlSwitchesTheModeAndKeepsTheAmount)
{
    control()->plusButton()->click();
    ASSERT_TRUE(shows(AmmoAdjustMode::add));
    // The typed 25 is what must survive the change from add to subtract.
    QTest::keyClicks(screen->adjustPanel()->amountField(), QStringLiteral("25"));
    // A real press and release: the tap-away sees it first, then the button.
    QTest::mouseClick(control()->minusButton(), Qt::LeftButton);
    ASSERT_TRUE(shows(AmmoAdjustMode::subtract));
    ASSERT_NE(screen->adjustPanel(), nullptr);
    EXPECT_EQ(screen->adjustPanel()->mode(), AmmoAdjustMode::subtract);
    EXPECT_EQ(screen->adjustPanel()->amountField()->text(), QStringLiteral("25"));
    EXPECT_EQ(control()->activeMode(), AmmoAdjustMode::subtract);
}

TEST_F(ItemDetailCountTest, aTapOnTheContentClosesThePanelAndADragDoesNot)
{
    control()->countButton()->click();
    ASSERT_TRUE(shows(AmmoAdjustMode::set));
    ASSERT_NE(screen->adjustPanel(), nullptr);
    QWidget* content = screen->findChild<QWidget*>("ammo-count-row");
    QTest::mousePress(content, Qt::LeftButton, {}, QPoint(10, 10));
    // The release is 30 pixels below the press, which makes this a drag and not a tap.
    QTest::mouseRelease(content, Qt::LeftButton, {}, QPoint(10, 40));
    settle();
    EXPECT_NE(screen->adjustPanel(), nullptr);
    // The row is looked up again, because the page may have been built again since content was
    // fetched.
    QTest::mouseClick(screen->findChild<QWidget*>("ammo-count-row"), Qt::LeftButton, {}, QPoint(10, 10));
    ASSERT_TRUE(shows(std::nullopt));
    EXPECT_EQ(screen->adjustPanel(), nullptr);
    EXPECT_FALSE(screen->adjustMode().has_value());
    EXPECT_FALSE(control()->activeMode().has_value());
}

TEST_F(ItemDetailCountTest, enterSavesTheNewCountAndThePageFollowsIt)
{
    control()->countButton()->click();
    ASSERT_TRUE(shows(AmmoAdjustMode::set));
    ui::AmmoAdjustPanel* panel = screen->adjustPanel();
    // Selecting everything first makes the typed 300 replace whatever the field holds instead of
    // joining it.
    panel->amountField()->selectAll();
    QTest::keyClicks(panel->amountField(), QStringLiteral("300"));
    EXPECT_EQ(panel->previewText(), QStringLiteral("1,200 \u2192 300"));
    QTest::keyClick(panel->amountField(), Qt::Key_Return);
    // From here on the old panel pointer must not be used; the wait asks the screen afresh each
    // time.
    ASSERT_TRUE(QTest::qWaitFor([&] { return screen->adjustPanel() == nullptr; }, 5000));
    EXPECT_EQ(quantity(), 300);
    // The button's text is waited for separately, since the page can take up the stored count
    // later than the panel goes.
    ASSERT_TRUE(QTest::qWaitFor([&] { return control()->countButton()->text() == QStringLiteral("300"); }, 5000));
    // Focus has to end on the count button that opened the panel; on failure the message names the
    // widget that holds it instead.
    EXPECT_TRUE(control()->countButton()->hasFocus()) << (QApplication::focusWidget() ? QApplication::focusWidget()->objectName().toStdString() + " " + QApplication::focusWidget()->metaObject()->className() : "none");
}

TEST_F(ItemDetailCountTest, escapeClosesThePanelAndKeepsThePage)
{
    control()->plusButton()->click();
    ASSERT_TRUE(shows(AmmoAdjustMode::add));
    QTest::keyClick(screen->adjustPanel()->amountField(), Qt::Key_Escape);
    ASSERT_TRUE(shows(std::nullopt));
    EXPECT_EQ(screen->adjustPanel(), nullptr);
    // Escape must stop at the panel: the same page stays current, and the stored count is still
    // 1200.
    EXPECT_EQ(navigator->currentPage(), screen);
    EXPECT_EQ(quantity(), 1200);
}

TEST_F(ItemDetailCountTest, thePanelGoesWhenTheLotIsDeletedElsewhere)
{
    control()->plusButton()->click();
    ASSERT_TRUE(shows(AmmoAdjustMode::add));
    ASSERT_NE(screen->adjustPanel(), nullptr);
    // The delete goes through the repository, not the page, so the screen can learn of it only
    // from the data.
    await(ammoKind().repo(db()).softDelete(id));
    // shows(std::nullopt) would also demand a count control on screen, which this test does not
    // ask of a deleted lot's page.
    ASSERT_TRUE(QTest::qWaitFor([&] { return screen->adjustPanel() == nullptr; }, 5000));
    EXPECT_FALSE(screen->adjustMode().has_value());
}

} // namespace
