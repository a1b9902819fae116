#include "app/ui/screens/reports/report_screen_parts.h"

#include "app/diagnostics.h"
#include "app/reports/layout/text.h"
#include "app/util/disk_full.h"
#include "app/ui/screens/reports/archive_report_screen.h"
#include "app/ui/screens/reports/nfa_report_screen.h"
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

// A report whose file found the disk full says so in place of the page's sentence; any other
// failure to write it says the page's own.
TEST_F(ReportScreenPartsTest, aReportThatFoundTheDiskFullSaysSo)
{
    const TempDir folder;
    ASSERT_TRUE(makeFullDiskFile(folder.path(QStringLiteral("full.pdf.pages"))));
    const QString own = QStringLiteral("The report could not be created. Please try again.");
    const struct {
        const char* name;
        QString path;
        QString sentence;
    } cases[] = {
        {"on a full disk", folder.path(QStringLiteral("full.pdf")), kDiskFullSentence},
        {"in a folder that is not there", folder.path(QStringLiteral("missing/report.pdf")), own},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ui::Page* page = open<ui::NfaReportScreen>();
        await(ui::createReport(QPointer<ui::Page>(page), reportWrittenInto(reports::PdfFile{c.path, nullptr}), own));
        EXPECT_EQ(snacks.message(), c.sentence);
        EXPECT_EQ(navigator.currentPage(), page) << "no output screen";
        navigator.pop();
    }
}
