/*
 * Runs the box scan of the ammo list with a made-up scanner in place of a camera. A test stores
 * its lots, opens the list, hands it a scanner whose outcome is fixed, starts the scan without
 * waiting for it, and then polls the page, the navigator or the database for the result. The read
 * decides the path: a known lot with a count is added to at once, a match without a count opens
 * the quantity panel, no match opens the new lot form, and a failure leaves a message. The scanner
 * must be set before the scan starts, since the scan uses the one the page holds then.
 */
#include "item_list_fixture.h"

#include "app/services/barcode_memory.h"
#include "app/ui/widgets/ammo/ammo_adjust_panel.h"
#include "app/ui/widgets/ammo/ammo_adjust_state.h"
#include "app/ui/screens/scan/open_box_scanner.h"

#include "app/platform/host_capabilities.h"

#include <QCoroFuture>
#include <QPromise>

namespace {

using data::Record;
using services::BoxRead;
using services::BoxScan;
using ui::ItemListScreen;

// Stands in for the camera scanner this computer lacks: gives a fixed read, or fails.
ui::BoxScanner reading(std::optional<BoxRead> read, int* opened = nullptr)
{
    // The arguments go unused, since the outcome doesn't depend on the page or on the two lists it
    // hands over.
    return [read, opened](QWidget*, QStringList, QStringList) -> QCoro::Task<std::optional<BoxRead>> {
        if (opened)
            ++*opened;
        co_return read;
    };
}

template <class Error>
ui::BoxScanner failing()
{
    // The co_return after the throw is not reached, but it makes this lambda a coroutine. Without
    // it the exception would leave the call itself instead of coming out of the task when the page
    // awaits it.
    return [](QWidget*, QStringList, QStringList) -> QCoro::Task<std::optional<BoxRead>> {
        throw Error();
        co_return std::nullopt;
    };
}

// A failure the scan code can't know by type, for the case that any exception ends in a message.
struct BrokenCamera : std::runtime_error {
    BrokenCamera() : std::runtime_error("camera gone") {}
};

class ItemListScanTest : public ItemListFixture {
protected:
    QString lot(const char* caliber, const char* brand, qint64 quantity)
    {
        return put(models::ammoKind(), Record{{"caliber", caliber}, {"brand", brand}, {"quantity", quantity}});
    }
    qint64 quantity(const QString& id)
    {
        // A quantity that is missing or no whole number comes back as -1, which no test expects.
        // The id must be that of a stored lot, as the record is used without a check.
        return await(models::ammoKind().repo(db()).getOne(id))->value(QStringLiteral("quantity")).wholeNumber().value_or(-1);
    }
    void scan(ItemListScreen* screen, ui::BoxScanner scanner)
    {
        screen->setBoxScanner(std::move(scanner));
        // The scan goes on after this returns, so callers wait for its outcome with qWaitFor.
        runDetached(screen->scanBox());
    }
};

TEST_F(ItemListScanTest, aRememberedLotWithACountIsAddedToAtOnceWithUndo)
{
    const QString nine = lot("9mm", "Federal", 100);
    ItemListScreen* screen = openList(models::ammoKind());
    ASSERT_TRUE(awaitRows(screen, {nine}));
    // Read before the scan, because the undo message is built from the lot as it was and the 50
    // rounds added to it.
    const Record before = *await(models::ammoKind().repo(db()).getOne(nine));
    // The label reads another brand and calibre; the remembered lot wins.
    scan(screen, reading(BoxRead{BoxScan{QStringLiteral("Other"), QStringLiteral(".45 ACP"), {}, {}, 50},
                                 QStringLiteral("0123"), nine, true}));
    ASSERT_TRUE(QTest::qWaitFor([&] { return undoMessage(screen) == services::BoxMerge{before, 50}.message(); }, 5000));
    EXPECT_TRUE(undoMessage(screen).startsWith(QStringLiteral("Added 50 rounds to ")));
    // 100 in the lot and 50 on the box make 150, with no panel or form in between.
    EXPECT_EQ(quantity(nine), 150);
    EXPECT_FALSE(screen->scanRunning());
    ASSERT_TRUE(press(screen, QStringLiteral("undo")));
    EXPECT_TRUE(QTest::qWaitFor([&] { return quantity(nine) == 100; }, 5000));
}

TEST_F(ItemListScanTest, aMatchWithoutACountOpensThePanelOnThatLotAndClosesAnOpenUndo)
{
    const QString nine = lot("9mm", "Federal", 100);
    ItemListScreen* screen = openList(models::ammoKind());
    ASSERT_TRUE(awaitRows(screen, {nine}));
    // A merge of 1 round is offered just to have an undo bar open. The quantity is not changed by
    // it, so the lot still holds 100 further down.
    await(screen->offerMergeUndo(services::BoxMerge{*await(models::ammoKind().repo(db()).getOne(nine)), 1}));
    ASSERT_NE(screen->undoState(), nullptr);
    // The brand and calibre differ from the stored lot in case alone ("federal", "9MM"), and the
    // read names no lot and no count. The match is thus made on the text, and the count is left to
    // the user.
    scan(screen, reading(BoxRead{BoxScan{QStringLiteral("federal"), QStringLiteral("9MM")}, QStringLiteral("77"), {}, false}));
    ASSERT_TRUE(QTest::qWaitFor([&] { return screen->adjustTargetId() == nine; }, 5000));
    EXPECT_EQ(screen->undoState(), nullptr);
    EXPECT_FALSE(screen->scanRunning());
    EXPECT_EQ(quantity(nine), 100);
    auto* panel = screen->findChild<ui::AmmoAdjustPanel*>(QStringLiteral("adjust-") + nine);
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->mode(), ui::AmmoAdjustMode::add);
    auto* heading = panel->findChild<QLabel*>();
    bool titled = false;
    // The line about the scanned box need not be the first label, so the loop goes through them;
    // the first one serves just for the failure text.
    for (QLabel* label : panel->findChildren<QLabel*>())
        titled = titled || label->text().startsWith(QStringLiteral("Scanned box: "));
    EXPECT_TRUE(titled) << (heading ? heading->text().toStdString() : std::string());
    // Saving an addition of 50 remembers the barcode with the count 50.
    QTest::keyClicks(panel->amountField(), QStringLiteral("50"));
    panel->saveButton()->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return quantity(nine) == 150; }, 5000));
    // The barcode is waited for separately, as seeing 150 in the lot doesn't prove that the
    // barcode is stored too.
    ASSERT_TRUE(QTest::qWaitFor([&] { return await(services::recallBarcodeLot(state->db(), QStringLiteral("77"))) == nine; }, 5000));
    EXPECT_EQ(await(services::recallBarcode(state->db(), QStringLiteral("77")))->count, 50);
}

TEST_F(ItemListScanTest, noMatchOpensTheNewLotFormFilledInAndSavingRemembersTheBarcode)
{
    lot("9mm", "Federal", 100);
    ItemListScreen* screen = openList(models::ammoKind());
    ASSERT_TRUE(QTest::qWaitFor([&] { return rowIds(screen).size() == 1; }, 5000));
    // A grain of 168 but no count, and a brand and calibre that the one stored lot doesn't have.
    scan(screen, reading(BoxRead{BoxScan{QStringLiteral("Hornady"), QStringLiteral(".308 Win"), 168, {}, {}},
                                 QStringLiteral("555"), {}, false}));
    ASSERT_TRUE(QTest::qWaitFor([&] { return qobject_cast<ui::ItemFormScreen*>(navigator->currentPage()) != nullptr; }, 5000));
    auto* form = static_cast<ui::ItemFormScreen*>(navigator->currentPage());
    ASSERT_TRUE(QTest::qWaitFor([&] { return form->isLoaded(); }, 5000));
    EXPECT_FALSE(screen->scanRunning());
    // The brand may sit among the form's texts or its choices. Joined, the two give "Hornady" when
    // one holds it and the other is empty.
    EXPECT_EQ(form->values().texts.value(QStringLiteral("brand")) + form->values().choices.value(QStringLiteral("brand")), QStringLiteral("Hornady"));
    EXPECT_EQ(form->values().texts.value(QStringLiteral("grain")), QStringLiteral("168"));
    // The new lot saved by the form: its id comes back and the barcode is remembered for it.
    const QString saved = put(models::ammoKind(), Record{{"caliber", ".308 Win"}, {"brand", "Hornady"}, {"grain", qint64(168)},
                                                          {"quantity", qint64(20)}});
    // Popping the form with the id resumes the scan that was waiting for it; the count remembered
    // next is the new lot's quantity, 20.
    navigator->pop(saved);
    ASSERT_TRUE(QTest::qWaitFor([&] { return await(services::recallBarcodeLot(state->db(), QStringLiteral("555"))) == saved; }, 5000));
    EXPECT_EQ(await(services::recallBarcode(state->db(), QStringLiteral("555")))->count, 20);
}

TEST_F(ItemListScanTest, unreadableBoxesFailuresAndLeavingTheScannerEachEndTheScanQuietlyOrWithTheirSentence)
{
    const QString nine = lot("9mm", "Federal", 100);
    ItemListScreen* screen = openList(models::ammoKind());
    ASSERT_TRUE(awaitRows(screen, {nine}));
    // An empty read and no read differ: BoxRead{} means a box was tried and gave nothing, which
    // earns a sentence, while std::nullopt means the user left, which stays silent.
    const struct {
        const char* name;
        ui::BoxScanner scanner;
        QString snack;
    } cases[] = {
        {"nothing read", reading(BoxRead{}),
         QStringLiteral("Couldn't read this box. Try again closer and in good light, or add the lot by hand.")},
        {"unreadable photo", failing<services::BoxScanException>(),
         QStringLiteral("Couldn't read that box. Try again with better light, or enter it by hand.")},
        {"any other failure", failing<BrokenCamera>(),
         QStringLiteral("Couldn't read that box. Try again with better light, or enter it by hand.")},
        {"left without a read", reading(std::nullopt), QString()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The message of the case before must not pass for this one's.
        snacks->clear();
        scan(screen, c.scanner);
        ASSERT_TRUE(QTest::qWaitFor([&] { return !screen->scanRunning(); }, 5000));
        QTest::qWait(10);
        EXPECT_EQ(snacks->message(), c.snack);
        EXPECT_EQ(quantity(nine), 100);
        EXPECT_FALSE(screen->adjustTargetId());
    }
}

TEST_F(ItemListScanTest, aScanWhileAnotherRunsDoesNothingAndStartingOneClosesThePanel)
{
    const QString nine = lot("9mm", "Federal", 100);
    ItemListScreen* screen = openList(models::ammoKind());
    ASSERT_TRUE(awaitRows(screen, {nine}));
    screen->openAdjust(*await(models::ammoKind().repo(db()).getOne(nine)), ui::AmmoAdjustMode::add);
    // A QPromise can't be copied, so a shared pointer lets the test and the scanner both hold it.
    // The first scan stays open until the test finishes the promise.
    auto gate = std::make_shared<QPromise<void>>();
    gate->start();
    int opened = 0;
    screen->setBoxScanner([gate, &opened](QWidget*, QStringList, QStringList) -> QCoro::Task<std::optional<BoxRead>> {
        ++opened;
        QFuture<void> waiting = gate->future();
        co_await waiting;
        co_return std::nullopt;
    });
    runDetached(screen->scanBox());
    // Checked with no wait in between: the panel is closed before the scan first gives way to the
    // event loop.
    EXPECT_FALSE(screen->adjustTargetId());
    ASSERT_TRUE(QTest::qWaitFor([&] { return opened == 1; }, 5000));
    runDetached(screen->scanBox());
    // Time for a second scanner to open if the page were to allow it; the count must still be 1.
    QTest::qWait(20);
    EXPECT_EQ(opened, 1);
    gate->finish();
    EXPECT_TRUE(QTest::qWaitFor([&] { return !screen->scanRunning(); }, 5000));
}

TEST_F(ItemListScanTest, thisComputersScannerSaysItIsUnavailableAndReadsNothing)
{
    EXPECT_FALSE(platform::hostCapabilities().canScanBoxes);
    ItemListScreen* screen = openList(models::ammoKind());
    EXPECT_EQ(screen->findChild<QPushButton*>(QStringLiteral("scan-box")), nullptr);
    // Started but not awaited yet, since it ends when the page it opens is left, which the Escape
    // below does.
    auto task = ui::openBoxScanner(screen, {}, {});
    ASSERT_TRUE(QTest::qWaitFor([&] { return qobject_cast<ui::BoxScanUnavailableScreen*>(navigator->currentPage()) != nullptr; }, 5000));
    auto* sentence = navigator->currentPage()->findChild<QLabel*>(QStringLiteral("scan-unavailable"));
    ASSERT_NE(sentence, nullptr);
    EXPECT_EQ(sentence->text(), QStringLiteral("Scanning a box with the camera is not available on this computer, so nothing "
                                               "was read and nothing was changed."));
    QTest::keyClick(navigator->currentPage(), Qt::Key_Escape);
    // The task can be moved but not copied. Leaving the page ends it without a read, and the list
    // is the current page again.
    EXPECT_FALSE(await(std::move(task)).has_value());
    EXPECT_EQ(navigator->currentPage(), screen);
}

} // namespace
