/*
 * Checks the bill of sale on two levels. The helpers that turn sale lines and records into text
 * are compared with literal results, while whole documents are built as PDFs, read back and
 * searched for phrases. A PDF case starts from a sale of one item, changes the fields it is about
 * and awaits the build. Most searches run on text with its white space collapsed, because line
 * breaks depend on the layout, and checks on a single printed row use the lines as laid out.
 * Section numbers are matched as literal text, so a section added or dropped shows up as a wrong
 * number further down.
 */
#include "app/reports/bill_of_sale.h"

#include "support/pdf_read_back.h"
#include "support/report_moment.h"
#include "support/wait_for.h"

#include <gtest/gtest.h>

using namespace reports;
using data::Record;

namespace {


// The sale holds a pointer to the kind, not a copy, so the kind must outlive the returned data.
// The lines list stays empty, which leaves kind and row to describe the item. The date is fixed,
// so the printed text does not change with the day of the run.
models::BillOfSaleData oneItem(const models::ItemKind& kind, Record row)
{
    models::BillOfSaleData data;
    data.kind = &kind;
    data.row = std::move(row);
    data.date = QDateTime(QDate(2026, 3, 4), QTime(12, 0));
    return data;
}

// A price of nullopt means none was entered. Prices are whole cents: 65000 is printed as $650.00.
// The accessories start empty, and a caller that needs some assigns them afterwards.
models::SaleLine line(const models::ItemKind& kind, Record row, std::optional<qint64> price = std::nullopt)
{
    return models::SaleLine{&kind, std::move(row), price, {}};
}

class BillOfSale : public ::testing::Test {
protected:
    // Blocks until the build coroutine has finished, so a test can read the document in the next
    // statement.
    PdfReadBack build(const models::BillOfSaleData& data) { return PdfReadBack(await(buildBillOfSale(data, fonts, reportMoment))); }
    // GoogleTest makes a new fixture object for each test, so the fonts are loaded once per test
    // and shared by the builds inside it.
    std::shared_ptr<const layout::PdfFonts> fonts = await(layout::PdfFonts::load());
};

// The text with every run of white space made one blank, so wrapped sentences read whole.
QString flat(const PdfReadBack& back, int page = 0)
{
    // Pages count from 1 in the loops below. The default of 0 is what the tests pass to search the
    // document as a whole.
    return back.text(page).simplified();
}

} // namespace

// The strongest status wins wherever its line stands: a rifle with a suppressor is covered, and a
// suppressor followed by a machine gun is fully regulated. The last case shows that a tax stamp
// number alone makes an accessory covered.
TEST(BillOfSaleParts, nfaStatusOfASaleIsItsStrongestLine)
{
    const Record rifle{{"firearmType", "Rifle"}};
    const Record machineGun{{"firearmType", "Machine gun"}};
    const struct {
        std::vector<models::SaleLine> lines;
        models::NfaStatus status;
    } cases[] = {
        {{line(models::firearmKind(), rifle)}, models::NfaStatus::none},
        {{line(models::bowKind(), {})}, models::NfaStatus::none},
        {{line(models::firearmKind(), rifle), line(models::suppressorKind(), {})}, models::NfaStatus::covered},
        {{line(models::suppressorKind(), {}), line(models::firearmKind(), machineGun)}, models::NfaStatus::fullyRegulated},
        {{line(models::accessoryKind(), {{"taxStampNumber", " 123 "}})}, models::NfaStatus::covered},
    };
    for (const auto& c : cases)
        EXPECT_EQ(saleNfaStatus(c.lines), c.status);
}

// Make and model share one pair of brackets, and a blank one is dropped along with its space. A
// blank name falls back to "Accessory". The quantity is left out when it is absent or 1, but 0 is
// printed, and 1234 gets no thousands separator.
TEST(BillOfSaleParts, accessoryLinesNameMakeSerialAndAQuantityOtherThanOne)
{
    const struct {
        Record accessory;
        const char* expected;
    } cases[] = {
        {{{"name", "Scope"}, {"make", "Acme"}, {"model", " "}, {"quantity", qint64(2)}}, "-  Scope (Acme), qty 2"},
        {{{"name", "Scope"}, {"make", "Acme"}}, "-  Scope (Acme)"},
        {{{"name", " "}, {"model", "X1"}, {"serialNumber", "S9"}, {"quantity", qint64(0)}}, "-  Accessory (X1), S/N S9, qty 0"},
        {{{"name", "Sling"}, {"make", "A"}, {"model", "B"}, {"quantity", qint64(1)}}, "-  Sling (A B)"},
        {{{"name", "Primers"}, {"quantity", qint64(1234)}}, "-  Primers, qty 1234"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(accessorySaleLine(c.accessory), QString::fromUtf8(c.expected));
}

// A missing serial number still gets its line, saying that none is recorded, while other empty
// details get no line. Values are trimmed. For the accessory, "Item" shows its own name instead of
// the label of its kind, and a firearm's tax stamp number appears as "ATF Control #".
TEST(BillOfSaleParts, itemLinesListTheFilledDetailsAndAMissingSerial)
{
    using Lines = std::vector<std::pair<QString, QString>>;
    const struct {
        const models::ItemKind* kind;
        Record row;
        Lines expected;
    } cases[] = {
        {&models::bowKind(), {}, Lines{{"Item", "Bow"}, {"Serial number", "None / not recorded"}}},
        {&models::firearmKind(),
         {{"firearmType", "Rifle"}, {"make", " Colt "}, {"serialNumber", "AB1"}, {"taxStampNumber", "C9"}},
         Lines{{"Item", "Firearm"}, {"Type", "Rifle"}, {"Make / manufacturer", "Colt"}, {"Serial number", "AB1"},
               {"ATF Control #", "C9"}}},
        {&models::accessoryKind(),
         {{"name", "Scope"}, {"category", "Optic"}},
         Lines{{"Item", "Scope"}, {"Category", "Optic"}, {"Serial number", "None / not recorded"}}},
    };
    // The pairs are compared as an ordered list, so a line that is extra, missing or out of place
    // fails the case.
    for (const auto& c : cases)
        EXPECT_EQ(itemLines(*c.kind, c.row), c.expected);
}

TEST(BillOfSaleParts, pluralTermsReplaceEachPhraseCaseSensitively)
{
    // Whole phrases are replaced, not each "it": "transfer it to" becomes "transfer them to",
    // while the closing "possessing it" refers to the same items and still keeps its singular.
    EXPECT_EQ(termsForSeveralItems("I am not acquiring this item on behalf of another person, and I will not transfer it to "
                                   "anyone I know or believe is prohibited from possessing it."),
              "I am not acquiring these items on behalf of another person, and I will not transfer them to anyone I know "
              "or believe is prohibited from possessing it.");
    // The lower-case form stays as it is. The sentence that opens with a capital does change, as
    // the test with several items shows by finding "The items are sold".
    EXPECT_EQ(termsForSeveralItems("the item is sold"), "the item is sold");
}

// A bow sale has no residency or certification section, so the signatures come fourth. Empty
// fields are printed as rules or bracketed placeholders to be completed by hand.
TEST_F(BillOfSale, aBlankBowSaleLeavesLinesToFillInAndNumbersTheSignaturesFour)
{
    models::BillOfSaleData data = oneItem(models::bowKind(), {});
    const PdfReadBack back = build(data);
    EXPECT_EQ(back.infoField("Title"), "Bill of Sale");
    const QString text = flat(back);
    EXPECT_TRUE(text.startsWith("BILL OF SALE Private-party transfer")) << text.left(80).toStdString();
    EXPECT_FALSE(text.contains("NFA"));
    EXPECT_TRUE(back.lineWith("Location of sale").contains(QString(40, u'_')));
    EXPECT_TRUE(back.lineWith("Purchase price").contains(QString(16, u'_')));
    // The check above would also pass for a longer rule. Together the two fix the length at
    // exactly 16 underscores.
    EXPECT_FALSE(back.lineWith("Purchase price").contains(QString(17, u'_')));
    EXPECT_TRUE(text.contains("[Seller] (\"Seller\") sells and transfers to [Buyer] (\"Buyer\") the item described below."));
    EXPECT_TRUE(text.contains(QString(34, u'_')));
    EXPECT_FALSE(back.lineWith("Item Bow").isEmpty());
    EXPECT_TRUE(back.lineWith("Serial number").contains("None / not recorded"));
    // Collapsing the white space loses the line starts, so the bulleted statements are counted on
    // the lines as laid out.
    const QStringList laidOut = back.layoutLines();
    EXPECT_EQ(std::count_if(laidOut.begin(), laidOut.end(), [](const QString& l) { return l.trimmed().startsWith("- "); }), 3);
    EXPECT_FALSE(text.contains("Buyer residency"));
    EXPECT_FALSE(text.contains("Seller does not know"));
    EXPECT_TRUE(text.contains("4. Signatures"));
    EXPECT_TRUE(text.contains("Page 1 of"));

    // The same sale is built again with one flag changed. The agreement takes number 4 and pushes
    // the signatures to 5.
    data.agreement = true;
    const QString withAgreement = flat(build(data));
    EXPECT_TRUE(withAgreement.contains("4. Additional terms / agreement"));
    EXPECT_TRUE(withAgreement.contains("5. Signatures"));
}

// Residency and certification take sections 4 and 5 in a firearm sale, so the signatures are
// sixth, or seventh once an agreement is added. The first two cases look for different parts of
// the notice for a single item, and the third for the wording a machine gun brings to a sale of
// several.
TEST_F(BillOfSale, firearmSalesCarryTheCertificationAndTheirNoticeNumberingOnward)
{
    const struct {
        std::vector<models::SaleLine> lines;
        bool agreement;
        const char* notice;
        const char* signatures;
    } cases[] = {
        {{line(models::suppressorKind(), {{"make", "SilencerCo"}})}, false, "This item is, or may be, regulated", "6. Signatures"},
        {{line(models::suppressorKind(), {})}, true, "https://www.atf.gov", "7. Signatures"},
        {{line(models::firearmKind(), {{"firearmType", "Machine gun"}}), line(models::suppressorKind(), {})}, false,
         "Machine guns remain fully subject to the NFA", "6. Signatures"},
    };
    for (const auto& c : cases) {
        models::BillOfSaleData data = oneItem(*c.lines.front().kind, c.lines.front().row);
        // A sale of one item is described by kind and row alone. The list is filled only from two
        // lines up, which is what selects the wording for several items.
        if (c.lines.size() > 1)
            data.lines = c.lines;
        data.agreement = c.agreement;
        data.buyer.idState = "Missouri";
        const QString text = flat(build(data));
        EXPECT_TRUE(text.startsWith("FIREARM BILL OF SALE"));
        EXPECT_TRUE(text.contains(QString::fromUtf8(c.notice))) << c.notice;
        EXPECT_TRUE(text.contains(QString::fromUtf8(c.signatures))) << c.signatures;
        EXPECT_TRUE(text.contains("Seller does not know, and has no reasonable cause to believe"));
        EXPECT_TRUE(text.contains("4. Buyer residency Buyer states that Buyer is a resident of the State of Missouri,"));
        EXPECT_TRUE(text.contains("5. Buyer certification (initial each line)"));
        // Each statement to be initialled begins with a rule of six underscores, so counting that
        // start counts the statements.
        EXPECT_EQ(text.count("______ I "), 9);
        // The notice that speaks of "this item" must not appear when several items are sold.
        if (c.lines.size() > 1) {
            EXPECT_FALSE(text.contains("This item is, or may be, regulated"));
        }
    }
}

// Fourteen rows are enough to carry the document past its first page, which the check that two
// blocks stay together needs. Only the first row has a price, so the total is that price alone,
// $650.00, and the other rows add nothing to it.
TEST_F(BillOfSale, severalItemsUseThePluralTermsTheTableAndKeepTheSignaturesWithTheNotary)
{
    models::BillOfSaleData data = oneItem(models::firearmKind(), {});
    Record scope{{"name", "Scope"}, {"make", "Acme"}, {"quantity", qint64(2)}};
    Record primers{{"name", "Primers"}, {"quantity", qint64(1234)}};
    std::vector<models::SaleLine> lines;
    for (int i = 0; i < 14; ++i)
        lines.push_back(line(models::firearmKind(),
                             Record{{"make", "Colt"}, {"model", QStringLiteral("M%1").arg(i + 1)},
                                    {"serialNumber", QStringLiteral("SN%1").arg(i + 1)}},
                             i == 0 ? std::optional<qint64>(65000) : std::nullopt));
    // Accessories belong to a line and are not lines themselves, so the document still counts 14
    // items.
    lines.front().accessories = {scope, primers};
    data.lines = lines;
    data.perItemPrices = true;
    data.notary = true;
    data.witness = true;
    data.seller.name = "Sam Seller";
    data.buyer.name = "Bea Buyer";
    data.alsoIncluded = "Two cases";
    const PdfReadBack back = build(data);
    const QString text = flat(back);
    EXPECT_TRUE(text.contains("2. Items (14)"));
    EXPECT_TRUE(text.contains("the 14 items listed below."));
    EXPECT_TRUE(text.contains("The items are sold \"AS IS, WHERE IS\""));
    EXPECT_TRUE(text.contains("the items, has the right to sell them, and they are free"));
    EXPECT_TRUE(text.contains("these items on behalf of another person, and I will not transfer them to anyone"));
    EXPECT_TRUE(text.contains("possessing it."));
    EXPECT_TRUE(text.contains("-  Scope (Acme), qty 2") || text.contains("- Scope (Acme), qty 2"));
    EXPECT_TRUE(text.contains("-  Primers, qty 1234") || text.contains("- Primers, qty 1234"));
    EXPECT_TRUE(back.lineWith("Total price").contains("$650.00"));
    EXPECT_TRUE(back.lineWith("Total $650").contains("$650.00"));
    // "SN2" occurs in a single row, whereas "SN1" would also match SN10 to SN14.
    EXPECT_TRUE(back.lineWith("SN2").contains("Colt"));
    EXPECT_TRUE(text.contains("Also included Two cases"));
    // On a single page the two blocks would share it whatever the layout did, so the test stops
    // here if there is no second page.
    ASSERT_GE(back.pageCount(), 2);
    // The signatures and the notary block share one page.
    int signaturesPage = 0;
    int notaryPage = 0;
    for (int page = 1; page <= back.pageCount(); ++page) {
        const QString pageText = flat(back, page);
        if (pageText.contains(". Signatures"))
            signaturesPage = page;
        if (pageText.contains("NOTARY PUBLIC ACKNOWLEDGMENT"))
            notaryPage = page;
        // Each page states its own number and the final count, which is known only when the whole
        // document has been laid out.
        EXPECT_TRUE(pageText.contains(QStringLiteral("Page %1 of %2").arg(page).arg(back.pageCount())));
    }
    // Both numbers start at 0, so without this check two blocks that were not found at all would
    // compare equal.
    EXPECT_NE(signaturesPage, 0);
    EXPECT_EQ(signaturesPage, notaryPage);
    EXPECT_TRUE(text.contains("personally appeared Sam Seller (Seller) and Bea Buyer (Buyer)"));
    EXPECT_TRUE(text.contains("Witness address / phone"));
    EXPECT_TRUE(text.contains("(Seal)"));
}

TEST_F(BillOfSale, theWitnessSignatureAndAddressLinesStayOnOnePageWhereverThePageEnds)
{
    // Each three added lines of other terms move the signatures down by less than the witness
    // block is high, so over a page's worth of lines the end of the first page passes through it.
    int pagesSeen = 1;
    // The sweep builds 25 documents, with 0, 3, 6 and so on up to 72 terms. The trace names the
    // number of lines in any failure.
    for (int lines = 0; lines <= 72; lines += 3) {
        SCOPED_TRACE(lines);
        models::BillOfSaleData data = oneItem(models::bowKind(), Record{{"make", "Hoyt"}});
        data.witness = true;
        QStringList terms;
        for (int i = 1; i <= lines; ++i)
            terms << QStringLiteral("Term %1").arg(i);
        data.otherTerms = terms.join(u'\n');
        const PdfReadBack back = build(data);
        pagesSeen = std::max(pagesSeen, back.pageCount());
        // pdftotext ends each page with a form feed.
        const QStringList pages = back.text().split(u'\f');
        int signaturePage = 0;
        int addressPage = 0;
        for (int page = 0; page < pages.size(); ++page) {
            const QString text = pages[page].simplified();
            if (text.contains(QStringLiteral("Witness signature")))
                signaturePage = page + 1;
            if (text.contains(QStringLiteral("Witness address / phone")))
                addressPage = page + 1;
        }
        // A missing signature line ends the test here, as the comparison below would otherwise
        // pass with 0 on both sides.
        ASSERT_GT(signaturePage, 0);
        EXPECT_EQ(addressPage, signaturePage);
    }
    // Were all the documents to fit on one page, the checks in the loop would pass without a page
    // break having been tried.
    EXPECT_GT(pagesSeen, 1) << "the sweep never reached a second page";
}

// With no price entered on either line the total is unknown, not zero, so a rule of 16 underscores
// is printed in place of $0.00.
TEST_F(BillOfSale, perItemPricesWithNoneEnteredPrintLinesToFillIn)
{
    models::BillOfSaleData data = oneItem(models::bowKind(), {});
    data.lines = {line(models::bowKind(), {}), line(models::accessoryKind(), {{"name", "Quiver"}})};
    data.perItemPrices = true;
    const PdfReadBack back = build(data);
    EXPECT_TRUE(back.lineWith("Total price").contains(QString(16, u'_')));
    // The underscores in the search text pick out the total row of the table, as distinct from the
    // "Total price" line checked above.
    EXPECT_TRUE(back.lineWith("Total ___").contains(QString(16, u'_')));
    EXPECT_TRUE(back.lineWith("Quiver").contains("None recorded"));
    // Neither a bow nor a plain accessory makes this a firearm sale, so the title lacks the word
    // "FIREARM".
    EXPECT_TRUE(flat(back).startsWith("BILL OF SALE"));
}
