#include "app/ui/screens/reports/report_screen_parts.h"

#include "app/diagnostics.h"
#include "app/reports/layout/text.h"
#include "app/ui/screens/estate/estate_screen.h"
#include "app/ui/screens/reports/ad_ledger_screen.h"
#include "app/ui/screens/reports/archive_report_screen.h"
#include "app/ui/screens/reports/collection_report_screen.h"
#include "app/ui/screens/reports/nfa_report_screen.h"
#include "app/ui/screens/sale/bill_of_sale_screen.h"
#include "app/ui/screens/sale/item_sheet_screen.h"
#include "support/full_disk_file.h"
#include "support/temp_dir.h"
#include "ui/screens/reports/report_screen_fixture.h"

#include <QLabel>

namespace {

class ReportScreenPartsTest : public ReportScreenFixture {
protected:
    // The picture of the symbol at the start of the page's row that masks serial numbers.
    static QImage maskSymbol(QWidget* page)
    {
        auto* row = page->findChild<QWidget*>(QStringLiteral("mask-serials-row"));
        if (!row)
            return {};
        for (const QLabel* label : row->findChildren<QLabel*>()) {
            if (!label->pixmap().isNull())
                return label->pixmap().toImage();
        }
        return {};
    }
};

} // namespace

// "Mask serial…" shows the same symbol on every options page that gives it one.
TEST_F(ReportScreenPartsTest, theMaskSerialsSwitchHasTheSameSymbolOnEveryPage)
{
    const QString id = save(models::firearmKind(), {{"make", "Colt"}, {"model", "Python"}, {"serialNumber", "AB1234"}});
    std::vector<std::pair<const char*, QWidget*>> pages{{"archive report", open<ui::ArchiveReportScreen>()},
                                                        {"NFA report", open<ui::NfaReportScreen>()}};
    const ui::PickedItem item{&models::firearmKind(), await(models::firearmKind().repo(*state.db()).getOne(id)).value()};
    runDetached(ui::createItemSheets(&navigator, {item}));
    auto* sheet = qobject_cast<ui::ItemSheetScreen*>(navigator.currentPage());
    ASSERT_NE(sheet, nullptr);
    ASSERT_TRUE(QTest::qWaitFor([&] { return sheet->isLoaded(); }, 10000));
    pages.emplace_back("item sheet", sheet);

    const QImage expected = maskSymbol(pages.front().second);
    ASSERT_FALSE(expected.isNull());
    for (const auto& [name, page] : pages) {
        SCOPED_TRACE(name);
        EXPECT_EQ(maskSymbol(page), expected);
    }
}

namespace {

// A report of a few lines written into the file given, as the pages make theirs.
QCoro::Task<std::optional<ui::FinishedReport>> reportWrittenInto(reports::PdfFile into)
{
    QCoro::Task<std::shared_ptr<const reports::layout::PdfFonts>> loading = reports::layout::PdfFonts::load();
    std::shared_ptr<const reports::layout::PdfFonts> fonts = co_await std::move(loading);
    const auto make = [] {
        auto document = std::make_shared<reports::layout::Document>();
        reports::layout::Section section;
        section.body = {reports::layout::text(QStringLiteral("A line"), reports::layout::TextStyle{9})};
        document->sections.push_back(std::move(section));
        return std::shared_ptr<const reports::layout::Document>(std::move(document));
    };
    QCoro::Task<reports::PdfFile> writing = reports::writeReportFile(make, fonts, {}, std::move(into));
    reports::PdfFile file = co_await std::move(writing);
    co_return ui::FinishedReport{std::move(file), QStringLiteral("Report"), QStringLiteral("report.pdf"), {}, {}};
}

} // namespace

// A file that found the disk full says so after the page's own sentence, which stays whole; any
// other failure to write it says the page's own alone. Every page that makes a file, with its own
// sentence.
TEST_F(ReportScreenPartsTest, aReportThatFoundTheDiskFullSaysSo)
{
    const TempDir folder;
    const QString missing = folder.path(QStringLiteral("missing/report.pdf"));
    const struct {
        const char* name;
        QString own;
        QString onAFullDisk;
    } cases[] = {
        {"archive, NFA and ammunition log", ui::reportFailureSentence,
         "The report could not be created. Please try again. The disk is full: free some space on it first."},
        {"collection", ui::CollectionReportScreen::failureSentence,
         "The report could not be created. Please try again, or turn off cover photos. The disk is full: free some space "
         "on it first."},
        {"A&D ledger", ui::AdLedgerScreen::pdfFailureSentence,
         "The ledger could not be created. Please try again. The disk is full: free some space on it first."},
        {"item sheets", ui::ItemSheetScreen::failureSentence,
         "The item sheet could not be created. Try again, or leave out the attached documents. The disk is full: free "
         "some space on it first."},
        {"bill of sale", ui::BillOfSaleScreen::failureSentence,
         "The PDF could not be created. Please try again. The disk is full: free some space on it first."},
        {"estate packet", ui::EstateScreen::notCreatedSentence,
         "The packet was not created. Nothing in your collection was changed. The disk is full: free some space on it "
         "first."},
    };
    int made = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A file of its own on a full disk: a failed write may remove the one it was given.
        const QString full = folder.path(QStringLiteral("full-%1.pdf").arg(++made));
        ASSERT_TRUE(makeFullDiskFile(full + QStringLiteral(".pages")));
        for (const auto& [path, sentence] : {std::pair{full, c.onAFullDisk}, std::pair{missing, c.own}}) {
            ui::Page* page = open<ui::NfaReportScreen>();
            await(ui::createReport(QPointer<ui::Page>(page), reportWrittenInto(reports::PdfFile{path, nullptr}), c.own));
            EXPECT_EQ(snacks.message(), sentence);
            EXPECT_EQ(navigator.currentPage(), page) << "no output screen";
            navigator.pop();
        }
    }
}
