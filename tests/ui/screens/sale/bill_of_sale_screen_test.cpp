/*
 * Checks the bill of sale page from opening to finished PDF, and what it leaves in the collection.
 * Tests store records, open the page on them through openSale, type into its fields by object name
 * and submit with create; awaitOutput then ends on an output page or on a message. Results are
 * read in three places: the PDF's text, the snack message, and the records and documents read
 * afresh from the database. The output page sits on top of the sale page, so a test pops it before
 * using the form again.
 */
#include "app/ui/screens/sale/bill_of_sale_screen.h"

#include "app/data/document_repository.h"
#include "app/diagnostics.h"
#include "app/ui/screens/items/item_detail_screen.h"
#include "app/ui/widgets/actions_menu.h"
#include "app/ui/widgets/busy_button.h"
#include "app/ui/widgets/date_field.h"
#include "support/file_contents.h"
#include "support/pdf_read_back.h"
#include "ui/screens/reports/report_screen_fixture.h"

#include <QAction>
#include <QCheckBox>
#include <QMenu>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>

using data::Record;
using ui::BillOfSaleScreen;

namespace {

// SetUp stores one Colt Python before each test and keeps its id in colt, so a test adds only the
// further records it needs.
class BillOfSaleScreenTest : public ReportScreenFixture {
protected:
    // Reads the record at the moment of the call, so later changes in the database don't show in
    // the item returned. The id must exist, and the kind is held by address, so it must outlive
    // the item.
    ui::PickedItem item(const models::ItemKind& kind, const QString& id)
    {
        return ui::PickedItem{&kind, await(kind.repo(*state.db()).getOne(id)).value()};
    }
    // Reads currentPage() straight after starting the detached task, so the page has to be pushed
    // before that task first waits. Fields are to be touched only after isReady(), which the wait
    // here covers.
    BillOfSaleScreen* openSale(ui::PickedItem first, QList<ui::PickedItem> further = {})
    {
        runDetached(ui::openBillOfSale(&navigator, std::move(first), std::move(further)));
        auto* screen = qobject_cast<BillOfSaleScreen*>(navigator.currentPage());
        EXPECT_NE(screen, nullptr);
        EXPECT_TRUE(QTest::qWaitFor([&] { return screen->isReady(); }, 10000));
        return screen;
    }
    // Looks a widget up by object name and fails the test when there is none. The default type
    // lets plain calls reach line edits; check boxes, labels and radio buttons need their type
    // named.
    template <class T = QLineEdit>
    T* field(QWidget* screen, const QString& name)
    {
        T* found = screen->findChild<T*>(name);
        EXPECT_NE(found, nullptr) << name.toStdString();
        return found;
    }
    // Submits the form as a user would, with Return in the location field. The old message is
    // cleared first because awaitOutput also stops on a message and would otherwise end on one
    // left from an earlier run.
    void create(BillOfSaleScreen* screen)
    {
        snacks.clear();
        field<QLineEdit>(screen, "sale-location")->setFocus();
        QTest::keyClick(field<QLineEdit>(screen, "sale-location"), Qt::Key_Return);
    }
    Record stored(const models::ItemKind& kind, const QString& id)
    {
        return await(kind.repo(*state.db()).getOne(id)).value();
    }
    // Looks up documents of firearms only; the id of an accessory or a suppressor would not find
    // its own here.
    std::vector<data::ItemDocument> documentsOf(const QString& id)
    {
        return await(state.documents()->getFor("firearm", id));
    }
    QString colt;
    // The base set-up comes first because save() needs the open database.
    void SetUp() override
    {
        ReportScreenFixture::SetUp();
        colt = save(models::firearmKind(), {{"make", "Colt"}, {"model", "Python"}, {"serialNumber", "SN12345678"}});
    }
};

} // namespace

// The price is typed with a currency sign and a thousands comma and must come out in the PDF in
// the same form. The save-to-item box is left alone, so the record and its documents must stay as
// they were.
TEST_F(BillOfSaleScreenTest, oneFirearmWithAFormattedPriceGivesItsNamedPdfAndWritesNothing)
{
    BillOfSaleScreen* screen = openSale(item(models::firearmKind(), colt));
    EXPECT_EQ(screen->focusProxy(), field<QLineEdit>(screen, "sale-location"));
    field(screen, "sale-price")->setText("$1,250.50");
    field(screen, "buyer-name")->setText("Bea Buyer");
    create(screen);
    ui::PdfOutputScreen* output = awaitOutput();
    ASSERT_NE(output, nullptr) << snacks.message().toStdString();
    EXPECT_EQ(output->title(), "Bill of Sale");
    // Built from make, model and the fixture's clock: Colt, Python and 5 March 2026 give
    // Colt-Python-2026-03-05.
    EXPECT_EQ(output->fileName(), "Bill-of-Sale-Colt-Python-2026-03-05.pdf");
    EXPECT_EQ(output->noticeId(), "pdf_bill_of_sale");
    EXPECT_TRUE(output->warning()->startsWith("Contains personal details and serial numbers."));
    const PdfReadBack back(file_contents::of(output->file().path));
    EXPECT_TRUE(back.lineWith("Purchase price").contains("$1,250.50"));
    EXPECT_TRUE(back.text().contains("SN12345678"));
    EXPECT_TRUE(back.text().contains("FIREARM BILL OF SALE"));
    // A record without the archived field counts as not archived, hence the fallback to false.
    EXPECT_FALSE(stored(models::firearmKind(), colt).value("archived").boolean().value_or(false));
    EXPECT_TRUE(documentsOf(colt).empty());
    // The sale page stays busy for as long as its output page is open, and becomes free some time
    // after the pop, so the end of it is waited for.
    EXPECT_TRUE(screen->isBusy());
    navigator.pop();
    EXPECT_TRUE(QTest::qWaitFor([&] { return !screen->isBusy(); }, 5000));
}

TEST_F(BillOfSaleScreenTest, theKeyboardStartsInTheLocationOfSale)
{
    // Qt reports a focus widget only while a window of the application is active, so the navigator
    // has to be activated before the page opens.
    navigator.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&navigator));
    BillOfSaleScreen* screen = openSale(item(models::firearmKind(), save(models::firearmKind(), {{"make", "Colt"}, {"model", "Python"}})));
    ASSERT_NE(screen, nullptr);
    // Lets events already queued by the opening run before the focus is read.
    QCoreApplication::processEvents();
    EXPECT_EQ(QApplication::focusWidget(), field(screen, QStringLiteral("sale-location")));
}

TEST_F(BillOfSaleScreenTest, aBadPriceOrNoDateStopsWithItsSentence)
{
    BillOfSaleScreen* screen = openSale(item(models::firearmKind(), colt));
    // Three ways to be no price: two decimal points, a sign with no digits, and twenty digits,
    // which is about 10^20 and beyond a signed 64-bit integer (about 9.2 × 10^18).
    for (const char* price : {"12.3.4", "$", "99999999999999999999"}) {
        field(screen, "sale-price")->setText(QString::fromLatin1(price));
        create(screen);
        EXPECT_EQ(snacks.message(), BillOfSaleScreen::priceSentence) << price;
        EXPECT_EQ(navigator.currentPage(), screen);
        EXPECT_FALSE(screen->isBusy());
    }
    // An empty price is allowed, so with it cleared the missing date is the only thing left to
    // stop the page.
    field(screen, "sale-price")->clear();
    screen->findChild<ui::DateTextField*>("sale-date")->clear();
    create(screen);
    EXPECT_EQ(snacks.message(), BillOfSaleScreen::dateSentence);
    EXPECT_EQ(navigator.currentPage(), screen);
}

TEST_F(BillOfSaleScreenTest, anAccessoryLinkedToAnotherPickIsListedUnderIt)
{
    // The scope is linked to the Colt, and that link decides both halves of the test: picked
    // together with the Colt it folds into it, and left unpicked it is still listed under it.
    const QString scope = save(models::accessoryKind(), {{"name", "Scope"}, {"make", "Acme"}, {"quantity", qint64(2)},
                                                         {"linkedItemType", "firearm"}, {"linkedItemId", colt}});
    BillOfSaleScreen* screen = openSale(item(models::firearmKind(), colt), {item(models::accessoryKind(), scope)});
    // Two picks leave one item for sale. With a single item there is no numbered item row, and the
    // file is named after the item instead of a count.
    ASSERT_EQ(screen->items().size(), 1);
    EXPECT_EQ(screen->findChild<QWidget*>("sale-item-0"), nullptr);
    create(screen);
    ui::PdfOutputScreen* output = awaitOutput();
    ASSERT_NE(output, nullptr) << snacks.message().toStdString();
    EXPECT_EQ(output->fileName(), "Bill-of-Sale-Colt-Python-2026-03-05.pdf");
    navigator.pop();

    const QString ruger = save(models::firearmKind(), {{"make", "Ruger"}, {"model", "10/22"}});
    // The first sale page is still on the navigator below this one, as only its output was popped.
    BillOfSaleScreen* two = openSale(item(models::firearmKind(), colt), {item(models::firearmKind(), ruger)});
    ASSERT_EQ(two->items().size(), 2);
    EXPECT_TRUE(field<QCheckBox>(two, "list-accessories")->isVisibleTo(two));
    create(two);
    output = awaitOutput();
    ASSERT_NE(output, nullptr) << snacks.message().toStdString();
    EXPECT_EQ(output->fileName(), "Bill-of-Sale-2-items-2026-03-05.pdf");
    // simplified() turns line breaks and runs of spaces into single spaces, so the match holds
    // even where the PDF wraps the line.
    const QString text = PdfReadBack(file_contents::of(output->file().path)).text().simplified();
    EXPECT_TRUE(text.contains("Scope (Acme), qty 2")) << text.toStdString();
}

TEST_F(BillOfSaleScreenTest, savingBackArchivesEveryItemOnceAndReplacesTheAttachedCopy)
{
    // Starts with a disposition price of its own, 123 cents, to show whether the save overwrites
    // it.
    const QString ruger = save(models::firearmKind(), {{"make", "Ruger"}, {"model", "10/22"}, {"dispositionPriceCents", qint64(123)}});
    BillOfSaleScreen* screen = openSale(item(models::firearmKind(), colt), {item(models::firearmKind(), ruger)});
    field(screen, "sale-price")->setText("900");
    field(screen, "buyer-name")->setText("Bea Buyer");
    field<QCheckBox>(screen, "save-to-item")->setChecked(true);
    // The second run repeats the same sale. The note must still occur once and each item must
    // still have one attached document, so saving again replaces and does not add.
    for (int run = 0; run < 2; ++run) {
        SCOPED_TRACE(run);
        create(screen);
        ui::PdfOutputScreen* output = awaitOutput();
        ASSERT_NE(output, nullptr) << snacks.message().toStdString();
        navigator.pop();
        // The next create() needs a page that is free again, which comes only after the output is
        // popped.
        ASSERT_TRUE(QTest::qWaitFor([&] { return !screen->isBusy(); }, 5000));
        EXPECT_EQ(screen->savedMessage(),
                  std::optional<QString>("Saved to all 2 items: disposition recorded, archived as Sold, and this bill of "
                                         "sale is in each item's Documents."));
        EXPECT_TRUE(field<QWidget>(screen, "sale-saved")->isVisibleTo(screen));
        for (const QString& id : {colt, ruger}) {
            const Record record = stored(models::firearmKind(), id);
            EXPECT_TRUE(record.value("archived").boolean().value_or(false));
            EXPECT_EQ(record.value("dispositionReason").toString(), "Sold");
            EXPECT_EQ(record.value("disposedToName").toString(), "Bea Buyer");
            EXPECT_EQ(record.value("dispositionNotes").toString().count("Sold with 1 other item on one bill of sale (total "
                                                                        "$900.00)."),
                      1);
            const std::vector<data::ItemDocument> attached = documentsOf(id);
            ASSERT_EQ(attached.size(), 1);
            EXPECT_EQ(attached.front().label(), "Bill of sale");
        }
        // One total for two items does not say what each cost, so the 900 goes into the notes and
        // the item's own price stays at 123.
        EXPECT_EQ(stored(models::firearmKind(), ruger).value("dispositionPriceCents").integer(), 123);
    }
}

TEST_F(BillOfSaleScreenTest, aFailurePartWayKeepsTheItemsSavedAndSaysOneSentence)
{
    const QString ruger = save(models::firearmKind(), {{"make", "Ruger"}, {"model", "10/22"}});
    BillOfSaleScreen* screen = openSale(item(models::firearmKind(), colt), {item(models::firearmKind(), ruger)});
    // Gives each item its own price field, numbered from 0 in the order of the items, with a total
    // that follows the typing.
    field<QRadioButton>(screen, "price-mode-per-item")->setChecked(true);
    field(screen, "item-price-0")->setText("100");
    field(screen, "item-price-1")->setText("50.5");
    EXPECT_EQ(field<QLabel>(screen, "price-total")->text(), "$150.50");
    // Two prices that fit alone but not together.
    field(screen, "item-price-0")->setText("90000000000000000");
    // In cents each price is 9 × 10^18, just inside a signed 64-bit integer; their sum, 1.8 ×
    // 10^19, is outside it. The total label then shows the price sentence instead of a wrapped
    // number.
    field(screen, "item-price-1")->setText("90000000000000000");
    EXPECT_EQ(field<QLabel>(screen, "price-total")->text(), BillOfSaleScreen::priceSentence);
    create(screen);
    EXPECT_EQ(snacks.message(), BillOfSaleScreen::priceSentence);
    field(screen, "item-price-0")->setText("100");
    field(screen, "item-price-1")->setText("50.5");
    field(screen, "buyer-name")->setText("Bea Buyer");
    field(screen, "buyer-id-number")->setText("D1234567");
    field<QCheckBox>(screen, "save-to-item")->setChecked(true);
    // Deleted after the page has loaded it, so the form still lists the Ruger and the save fails
    // at the second item, once the Colt is done.
    await(models::firearmKind().repo(*state.db()).softDelete(ruger));
    create(screen);
    ASSERT_TRUE(QTest::qWaitFor([&] { return snacks.hasMessage(); }, 10000));
    EXPECT_EQ(snacks.message(), BillOfSaleScreen::failureSentence);
    // The message must not carry what was typed about the buyer.
    EXPECT_FALSE(snacks.message().contains("Bea"));
    EXPECT_EQ(navigator.currentPage(), screen);
    EXPECT_FALSE(screen->isBusy());
    // What was saved before the failure stays: the Colt is archived at 100 dollars, stored as
    // 10000 cents, with its document attached. The page still reports no success.
    const Record first = stored(models::firearmKind(), colt);
    EXPECT_TRUE(first.value("archived").boolean().value_or(false));
    EXPECT_EQ(first.value("dispositionPriceCents").integer(), 10000);
    EXPECT_EQ(documentsOf(colt).size(), 1);
    EXPECT_FALSE(screen->savedMessage().has_value());
}

TEST_F(BillOfSaleScreenTest, aRememberedSellerFillsTheFormUntilItIsForgotten)
{
    BillOfSaleScreen* screen = openSale(item(models::firearmKind(), colt));
    EXPECT_FALSE(field<QCheckBox>(screen, "remember-seller")->isChecked());
    field(screen, "seller-name")->setText("Sam Seller");
    field(screen, "seller-id-state")->setText("Missouri");
    field<QCheckBox>(screen, "remember-seller")->setChecked(true);
    create(screen);
    ASSERT_NE(awaitOutput(), nullptr) << snacks.message().toStdString();
    // Two pops, the output and then the sale page, so that the next openSale builds a new form and
    // its contents can only come from the stored seller.
    navigator.pop();
    navigator.pop();
    EXPECT_EQ(await(state.loadSavedSeller())->value("name"), "Sam Seller");

    BillOfSaleScreen* again = openSale(item(models::firearmKind(), colt));
    EXPECT_EQ(field(again, "seller-name")->text(), "Sam Seller");
    EXPECT_EQ(field(again, "seller-id-state")->text(), "Missouri");
    EXPECT_TRUE(field<QCheckBox>(again, "remember-seller")->isChecked());
    // Creating with the box unticked removes the stored seller, though the form was filled from
    // it.
    field<QCheckBox>(again, "remember-seller")->setChecked(false);
    create(again);
    ASSERT_NE(awaitOutput(), nullptr) << snacks.message().toStdString();
    navigator.pop();
    navigator.pop();
    EXPECT_FALSE(await(state.loadSavedSeller()).has_value());
    BillOfSaleScreen* third = openSale(item(models::firearmKind(), colt));
    EXPECT_TRUE(field(third, "seller-name")->text().isEmpty());
}

TEST_F(BillOfSaleScreenTest, theFirearmPageOpensItsBillOfSale)
{
    auto* detail = new ui::ItemDetailScreen(state, models::firearmKind(), colt);
    navigator.push(detail);
    QAction* action = nullptr;
    // The action is looked up again on each turn, since it may be missing or disabled until the
    // item has loaded.
    ASSERT_TRUE(QTest::qWaitFor([&] {
        action = detail->actionsMenu()->actionsMenu()->findChild<QAction*>("item-bill-of-sale");
        return action && action->isEnabled();
    }, 5000));
    action->trigger();
    ASSERT_TRUE(QTest::qWaitFor([&] { return qobject_cast<BillOfSaleScreen*>(navigator.currentPage()); }, 5000));
    auto* screen = qobject_cast<BillOfSaleScreen*>(navigator.currentPage());
    ASSERT_EQ(screen->items().size(), 1);
    // The page must open on the firearm shown, not merely open.
    EXPECT_EQ(screen->items().front().record.value("id").toString(), colt);
    QTest::keyClick(screen, Qt::Key_Escape);
    EXPECT_TRUE(QTest::qWaitFor([&] { return navigator.currentPage() == detail; }, 5000));
}

namespace {

// The bill of sale's NFA card follows its own notice: "Got it" hides it at once, a bill of sale
// opened later does not show it, and dismissing the item pages' card leaves it standing.
TEST_F(BillOfSaleScreenTest, theNfaCardFollowsItsOwnNoticeOnly)
{
    const QString can = save(models::suppressorKind(), {{"make", "SilencerCo"}, {"model", "Omega"}});
    const QString id = QStringLiteral("nfa_bill_of_sale_covered");
    // Dismissed before the page opens, so a card that wrongly followed the item pages' notice
    // would already be hidden.
    await(state.dismissNotice(QStringLiteral("nfa_item")));
    BillOfSaleScreen* screen = openSale(item(models::suppressorKind(), can));
    auto* card = screen->findChild<QWidget*>(QStringLiteral("nfa-card-") + id);
    ASSERT_NE(card, nullptr);
    EXPECT_TRUE(card->isVisible()) << "the item pages' notice is another";
    card->findChild<QPushButton*>(QStringLiteral("got-it-") + id)->click();
    EXPECT_TRUE(QTest::qWaitFor([&] { return card->isHidden(); }, 5000));
    navigator.pop();
    // The page was popped, so both pointers are taken anew from the second page.
    screen = openSale(item(models::suppressorKind(), can));
    card = screen->findChild<QWidget*>(QStringLiteral("nfa-card-") + id);
    // Either way of not showing the card will do: not built at all, or built and hidden.
    EXPECT_TRUE(card == nullptr || !card->isVisible());
}

} // namespace
