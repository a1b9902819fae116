/*
 * Drives the panel that changes a lot's round count, and the count control whose parts ask for a
 * mode, against the fixture's database. Tests store a lot, open a panel on the record read back,
 * type an amount as a user would and check preview, buttons and signals. Where a save is involved
 * they go on to read the lot and its history again. Saving finishes on a later turn of the event
 * loop, so those tests wait for a signal or an error text before they look at the result.
 */
#include "ui/screens/items/item_form_fixture.h"

#include "app/data/ammo_history.h"
#include "app/ui/action_failure.h"
#include "app/ui/widgets/ammo/ammo_adjust_panel.h"
#include "app/ui/widgets/ammo/ammo_count_control.h"
#include "app/ui/widgets/scroll_tap_guard.h"
#include "app/ui/widgets/field_frame.h"
#include "support/applied_theme.h"

#include <QFile>
#include <QSignalSpy>
#include <QToolButton>

namespace {

using data::Record;
using models::ammoKind;
using ui::AmmoAdjustMode;
using ui::AmmoAdjustPanel;

// Adds lot and panel helpers to the item form fixture. Records and history are read from the
// database at each call, so a value fetched before a save does not follow it and has to be fetched
// again.
class AmmoAdjustPanelTest : public ItemFormFixture {
protected:
    QString lot(qint64 quantity)
    {
        return put(ammoKind(), Record{{"caliber", "9mm Luger"}, {"brand", "Federal"}, {"quantity", quantity}});
    }
    // The result is dereferenced unchecked, so the id must belong to a stored lot.
    Record stored(const QString& id) { return *await(ammoKind().repo(db()).getOne(id)); }
    std::vector<data::AmmoChange> history(const QString& id) { return await(data::ammoHistory(state->db(), id)); }
    // The events are processed after showing so that layout and visibility are settled before a
    // test clicks, types or asks isVisible().
    AmmoAdjustPanel* panel(const QString& id, AmmoAdjustMode mode, std::optional<qint64> initial = std::nullopt)
    {
        auto* shown = new AmmoAdjustPanel(state->db(), stored(id), mode, std::nullopt, initial, firstPage);
        shown->resize(600, 200);
        shown->show();
        QCoreApplication::processEvents();
        return shown;
    }
    // Key clicks pass through the field's input limits, which setText() on a line edit would not
    // fully do. The field is cleared first, since set mode opens with the count already in it and
    // the keys would add to that.
    static void type(AmmoAdjustPanel* shown, const QString& text)
    {
        shown->amountField()->clear();
        QTest::keyClicks(shown->amountField(), text);
    }
};

TEST_F(AmmoAdjustPanelTest, aLotWithoutQuantityShowsZeroWithMinusDisabled)
{
    // A map as an older store may hand it over: no quantity at all.
    const QString id = lot(0);
    // Only this copy loses its quantity; the stored lot keeps 0.
    Record bare = stored(id);
    bare.remove("quantity");
    ui::AmmoCountControl control(bare, true, false);
    EXPECT_EQ(control.countButton()->text(), QStringLiteral("0"));
    EXPECT_FALSE(control.minusButton()->isEnabled());
    EXPECT_EQ(control.plusButton()->toolTip(), QStringLiteral("Add rounds"));
    EXPECT_EQ(control.minusButton()->toolTip(), QStringLiteral("Subtract rounds"));
    EXPECT_EQ(control.findChild<QPushButton*>("ammo-count-" + id), control.countButton());
    // Built directly, because panel() would read the stored record, which does have a quantity.
    // The missing one has to count as 0, giving 0 + 5 = 5.
    auto* shown = new AmmoAdjustPanel(state->db(), bare, AmmoAdjustMode::add, std::nullopt, std::nullopt, firstPage);
    type(shown, QStringLiteral("5"));
    EXPECT_EQ(shown->previewText(), QStringLiteral("0 + 5 = 5"));
    EXPECT_TRUE(shown->saveButton()->isEnabled());
}

TEST_F(AmmoAdjustPanelTest, largeCountsAreGroupedAndEachPartAsksForItsMode)
{
    const QString id = put(ammoKind(), Record{{"caliber", "9mm"}, {"brand", "CCI"}, {"quantity", 12345}, {"favorite", true}});
    ui::AmmoCountControl control(stored(id), false, true);
    // The spy is created before the clicks, as it records just the signals sent after it. The
    // clicks go minus, count, plus, so the modes must arrive as subtract, set, add.
    QSignalSpy taps(&control, &ui::AmmoCountControl::tapped);
    EXPECT_EQ(control.countButton()->text(), QStringLiteral("12,345"));
    EXPECT_NE(control.findChild<QLabel*>("ammo-favorite-" + id), nullptr);
    control.minusButton()->click();
    control.countButton()->click();
    control.plusButton()->click();
    ASSERT_EQ(taps.size(), 3);
    EXPECT_EQ(taps.at(0).at(0).value<AmmoAdjustMode>(), AmmoAdjustMode::subtract);
    EXPECT_EQ(taps.at(1).at(0).value<AmmoAdjustMode>(), AmmoAdjustMode::set);
    EXPECT_EQ(taps.at(2).at(0).value<AmmoAdjustMode>(), AmmoAdjustMode::add);
}

TEST_F(AmmoAdjustPanelTest, aTapRightAfterTheListScrolledIsIgnored)
{
    const QString id = lot(100);
    // The guard reads the scheduler's clock, which the test moves by hand, so the limit can be
    // checked to the millisecond: a tap 299 ms after the scroll is ignored, one at 300 ms counts.
    // The ignored tap is dropped and not delivered later, hence one signal at the end and not two.
    ui::ScrollTapGuard guard(scheduler->clock());
    ui::AmmoCountControl control(stored(id), false, true, &guard);
    QSignalSpy taps(&control, &ui::AmmoCountControl::tapped);
    guard.noteScroll();
    scheduler->advance(std::chrono::milliseconds(299));
    control.countButton()->click();
    EXPECT_EQ(taps.size(), 0);
    scheduler->advance(std::chrono::milliseconds(1));
    control.countButton()->click();
    ASSERT_EQ(taps.size(), 1);
    EXPECT_EQ(taps.at(0).at(0).value<AmmoAdjustMode>(), AmmoAdjustMode::set);
}

TEST_F(AmmoAdjustPanelTest, subtractingMoreThanTheLotHoldsStoresZeroWithOneHistoryRow)
{
    const QString id = lot(3);
    // Counted after the lot is stored, so rows that its creation may have written do not disturb
    // the comparison.
    const size_t before = history(id).size();
    AmmoAdjustPanel* shown = panel(id, AmmoAdjustMode::subtract);
    QSignalSpy closed(shown, &AmmoAdjustPanel::closeRequested);
    QSignalSpy saved(shown, &AmmoAdjustPanel::saved);
    type(shown, QStringLiteral("10"));
    EXPECT_EQ(shown->previewText(), QStringLiteral("3 \u2212 10 = 0"));
    EXPECT_TRUE(shown->findChild<QLabel*>("ammo-adjust-below-zero")->isVisible());
    // Enter in the field saves like the button. The write is asynchronous, and closeRequested is
    // the sign that it is done.
    QTest::keyClick(shown->amountField(), Qt::Key_Return);
    ASSERT_TRUE(QTest::qWaitFor([&] { return closed.size() == 1; }, 5000));
    EXPECT_EQ(data::quantityOf(stored(id)), 0);
    const std::vector<data::AmmoChange> rows = history(id);
    ASSERT_EQ(rows.size(), before + 1);
    // History holds the change that took place, not the amount typed: 3 rounds minus 10 stops at
    // 0, so the delta is -3. The saved signal carries the same number.
    EXPECT_EQ(rows.back().delta(), -3);
    EXPECT_EQ(rows.back().quantityAfter(), 0);
    EXPECT_FALSE(rows.back().reason().has_value());
    ASSERT_EQ(saved.size(), 1);
    EXPECT_EQ(saved.at(0).at(0).toLongLong(), -3);
}

TEST_F(AmmoAdjustPanelTest, setModeOpensWithTheCountAndSavesOnlyADifferentOne)
{
    const QString id = lot(1200);
    AmmoAdjustPanel* shown = panel(id, AmmoAdjustMode::set);
    // The field holds plain digits while the preview groups them. Saving is off because 1200 to
    // 1200 changes nothing.
    EXPECT_EQ(shown->amountField()->text(), QStringLiteral("1200"));
    EXPECT_EQ(shown->previewText(), QStringLiteral("1,200 \u2192 1,200"));
    EXPECT_FALSE(shown->saveButton()->isEnabled());
    EXPECT_EQ(shown->findChild<ui::FieldFrame*>()->label(), QStringLiteral("New total"));
    type(shown, QStringLiteral("300"));
    EXPECT_EQ(shown->previewText(), QStringLiteral("1,200 \u2192 300"));
    EXPECT_TRUE(shown->saveButton()->isEnabled());
    // Digits only, seven at most.
    type(shown, QStringLiteral("-12.5x123456789"));
    // The minus, the point and the x are dropped, leaving 125123456789, of which the first seven
    // digits stay: 1251234.
    EXPECT_EQ(shown->amountField()->text(), QStringLiteral("1251234"));
}

TEST_F(AmmoAdjustPanelTest, modesFromTheHostOrTheButtonsKeepOrReplaceTheAmount)
{
    const QString id = lot(1200);
    AmmoAdjustPanel* shown = panel(id, AmmoAdjustMode::add);
    EXPECT_EQ(shown->findChild<ui::FieldFrame*>()->label(), QStringLiteral("Rounds"));
    type(shown, QStringLiteral("25"));
    // Add and subtract share the typed amount, so 25 survives this switch. Going to set replaces
    // it with the count, 1200, and leaving set empties the field, so that a total is not mistaken
    // for rounds to add.
    shown->setMode(AmmoAdjustMode::subtract);
    EXPECT_EQ(shown->amountField()->text(), QStringLiteral("25"));
    shown->findChild<QPushButton*>("ammo-adjust-mode-set")->click();
    EXPECT_EQ(shown->mode(), AmmoAdjustMode::set);
    EXPECT_EQ(shown->amountField()->text(), QStringLiteral("1200"));
    shown->findChild<QPushButton*>("ammo-adjust-mode-add")->click();
    EXPECT_EQ(shown->amountField()->text(), QString());
    EXPECT_TRUE(shown->findChild<QPushButton*>("ammo-adjust-mode-add")->isChecked());
}

TEST_F(AmmoAdjustPanelTest, theSelectedModeIsFilledAlsoWhenTheHostNamesThePanelAfterItsLot)
{
    const AppliedTheme theme(ui::Brightness::dark);
    const QString id = lot(10);
    auto* shown = new AmmoAdjustPanel(state->db(), stored(id), AmmoAdjustMode::add, std::nullopt, std::nullopt, firstPage);
    // With its own object name replaced, a style rule bound to the panel's former name would no
    // longer match, and the fill checked below would be missing.
    shown->setObjectName(QStringLiteral("adjust-") + id);
    shown->resize(600, 200);
    shown->show();
    QCoreApplication::processEvents();
    const QString selected = ui::currentTheme().scheme.secondaryContainer.name();
    // The button geometry is used as picture coordinates unchanged. That holds while the buttons'
    // parent starts at the panel's corner and the picture has one pixel per logical pixel.
    const QImage picture = shown->grab().toImage();
    // Beside the label, inside the rounded ends.
    const auto fill = [&](const char* name) {
        const QRect box = shown->findChild<QPushButton*>(name)->geometry();
        return QColor(picture.pixel(box.left() + box.width() / 8, box.center().y())).name();
    };
    EXPECT_EQ(fill("ammo-adjust-mode-add"), selected);
    EXPECT_NE(fill("ammo-adjust-mode-subtract"), selected);
    shown->setMode(AmmoAdjustMode::set);
    // The first picture is a snapshot, so the mode change needs a new one.
    const QImage after = shown->grab().toImage();
    const QRect setBox = shown->findChild<QPushButton*>("ammo-adjust-mode-set")->geometry();
    EXPECT_EQ(QColor(after.pixel(setBox.left() + setBox.width() / 8, setBox.center().y())).name(), selected);
}

TEST_F(AmmoAdjustPanelTest, enterWithNothingToSaveWritesNothingAndEscapeCloses)
{
    const QString id = lot(10);
    const size_t before = history(id).size();
    AmmoAdjustPanel* shown = panel(id, AmmoAdjustMode::add);
    QSignalSpy closed(shown, &AmmoAdjustPanel::closeRequested);
    QTest::keyClick(shown->amountField(), Qt::Key_Return);
    // A save started by mistake would finish later, so the loop gets time to run before the test
    // concludes that nothing was written.
    QTest::qWait(50);
    EXPECT_EQ(closed.size(), 0);
    EXPECT_EQ(history(id).size(), before);
    QTest::keyClick(shown->amountField(), Qt::Key_Escape);
    EXPECT_EQ(closed.size(), 1);
}

TEST_F(AmmoAdjustPanelTest, aFailedWriteSaysSoKeepsTheAmountAndLeavesSaveUsable)
{
    const QString id = lot(10);
    AmmoAdjustPanel* shown = panel(id, AmmoAdjustMode::add);
    QSignalSpy closed(shown, &AmmoAdjustPanel::closeRequested);
    // The trigger makes the next update of a lot fail with the text "refused". In SQLite a TEMP
    // trigger exists only on the connection that created it, so it works here as long as the
    // panel's save uses that same connection.
    await(db().run([](data::Connection& connection) {
        connection.exec("CREATE TEMP TRIGGER refuse BEFORE UPDATE ON ammo_lots BEGIN SELECT RAISE(ABORT, 'refused'); END");
    }));
    type(shown, QStringLiteral("5"));
    shown->saveButton()->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return shown->errorText().has_value(); }, 5000));
    // The user sees the general sentence, while the cause, "refused", is looked for in the log
    // below.
    EXPECT_EQ(*shown->errorText(), ui::actionFailedSentence);
    EXPECT_TRUE(shown->findChild<QLabel*>("ammo-adjust-error")->isVisible());
    EXPECT_EQ(shown->amountField()->text(), QStringLiteral("5"));
    EXPECT_TRUE(shown->saveButton()->isEnabled());
    EXPECT_EQ(closed.size(), 0);
    QFile log(home.appFile(QStringLiteral("logs/diagnostic.log")));
    // The log line may come after the error text, so the file is opened anew at each poll; a file
    // that cannot be opened yet counts as not written.
    EXPECT_TRUE(QTest::qWaitFor([&] {
        if (!log.open(QIODevice::ReadOnly))
            return false;
        const bool written = log.readAll().contains("refused");
        log.close();
        return written;
    }, 5000));

    // With the trigger gone the kept amount is saved by a second click, without typing again: 10 +
    // 5 = 15. The failed try must have added nothing.
    await(db().run([](data::Connection& connection) { connection.exec("DROP TRIGGER refuse"); }));
    shown->saveButton()->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return closed.size() == 1; }, 5000));
    EXPECT_EQ(data::quantityOf(stored(id)), 15);
}

} // namespace
