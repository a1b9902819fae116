/*
 * Builds the ledger as a PDF, reads the finished file back and checks its title, page size and
 * text. The fixture loads the fonts and waits for each build, so the tests can work on plain text.
 * They cover a single row, an empty ledger and one long enough to run over several pages, and the
 * name given to an exported file.
 */
#include "app/reports/ad_ledger_report.h"

#include "support/file_contents.h"
#include "support/pdf_read_back.h"
#include "support/report_moment.h"
#include "support/wait_for.h"

#include <gtest/gtest.h>

using namespace reports;

namespace {

// The serial is made from the make, "Colt" giving "SN-Colt", so a test can find the line of a
// given row by it.
LedgerRow row(const QString& make, std::optional<QDateTime> acquired = std::nullopt)
{
    LedgerRow line;
    line.manufacturer = make;
    line.model = QStringLiteral("M1");
    line.serial = QStringLiteral("SN-") + make;
    line.acquiredDate = acquired;
    line.disposedTo = QStringLiteral("Pat Buyer");
    return line;
}

class AdLedgerReport : public ::testing::Test {
protected:
    // Waits for the build to finish before the file at the resulting path is read.
    PdfReadBack build(std::vector<LedgerRow> rows, bool curioRelic = false)
    {
        return PdfReadBack(file_contents::of(await(buildAdLedgerPdf(curioRelic, fonts, reportMoment, std::move(rows))).path));
    }
    // GoogleTest makes a new fixture for each test, so the fonts are loaded again for each one.
    std::shared_ptr<const layout::PdfFonts> fonts = await(layout::PdfFonts::load());
};

} // namespace

TEST_F(AdLedgerReport, showsTheDisclaimerTheRowsInFullAndTheCount)
{
    const PdfReadBack back = build({row(QStringLiteral("Colt"), QDateTime(QDate(2020, 6, 1), QTime(12, 0)))});
    EXPECT_EQ(back.infoField(QStringLiteral("Title")), QStringLiteral("A&D Ledger"));
    // PDF sizes are in points, 72 to the inch: 792 by 612 is 11 by 8.5 inches, a Letter page lying
    // on its side.
    EXPECT_EQ(back.pageSizes().front(), QSizeF(792, 612));
    const QString text = back.text();
    EXPECT_TRUE(text.contains(QStringLiteral("A&D Ledger - acquisitions & dispositions")));
    EXPECT_TRUE(text.contains(QStringLiteral("Quelbrook is a personal record-keeping tool, not a compliance tool.")));
    EXPECT_TRUE(text.contains(QStringLiteral("Page 1 of 1")));
    // One row takes the singular; zero rows, in the next test, take the plural.
    EXPECT_TRUE(text.contains(QStringLiteral("1 entry. Details as recorded by the owner.")));
    // Looks up the line by serial, so the date and the buyer are shown to stand in the same row
    // and not just somewhere on the page.
    const QString line = back.lineWith(QStringLiteral("SN-Colt"));
    EXPECT_TRUE(line.contains(QStringLiteral("Jun 1, 2020"))) << line.toStdString();
    EXPECT_TRUE(line.contains(QStringLiteral("Pat Buyer")));
    EXPECT_TRUE(back.lineWith(QStringLiteral("Manufacturer/Importer")).endsWith(QStringLiteral("Disposed to")));
    EXPECT_TRUE(build({row(QStringLiteral("Colt"))}, true).lineWith(QStringLiteral("Manufacturer/Importer")).endsWith(
        QStringLiteral("Disposed to (DOB / ID)")));
}

TEST_F(AdLedgerReport, anEmptyLedgerSaysNoFirearmsAndCountsZeroEntries)
{
    const QString text = build({}).text();
    EXPECT_TRUE(text.contains(QStringLiteral("No firearms recorded.")));
    EXPECT_TRUE(text.contains(QStringLiteral("0 entries. Details as recorded by the owner.")));
    // With no rows the column titles are left out as well.
    EXPECT_FALSE(text.contains(QStringLiteral("Manufacturer/Importer")));
}

// Its count at the end is a plain integer.
TEST_F(AdLedgerReport, aLongLedgerRepeatsItsHeaderAndFooterOnEveryPage)
{
    std::vector<LedgerRow> rows;
    // The numbers are padded to four digits, from Make0000 to Make1233. The total is above a
    // thousand so that a grouped "1,234" would fail the check at the end.
    for (int i = 0; i < 1234; ++i)
        rows.push_back(row(QStringLiteral("Make%1").arg(i, 4, 10, QChar(u'0'))));
    const PdfReadBack back = build(std::move(rows));
    // On a single page the loop below would prove nothing about repeating.
    ASSERT_GE(back.pageCount(), 2);
    for (int page = 1; page <= back.pageCount(); ++page) {
        SCOPED_TRACE(page);
        const QString text = back.text(page);
        EXPECT_TRUE(text.contains(QStringLiteral("Manufacturer/Importer")));
        EXPECT_TRUE(text.contains(QStringLiteral("Page %1 of %2").arg(page).arg(back.pageCount())));
        EXPECT_TRUE(text.contains(QStringLiteral("ATF-approved alternate format")));
    }
    EXPECT_TRUE(back.text(back.pageCount()).contains(QStringLiteral("1234 entries.")));
}

TEST(AdLedgerFileName, namesTheDateAndExtension)
{
    // Month and day are padded to two digits, and the extension is passed without its dot.
    EXPECT_EQ(adLedgerFileName(reportMoment, QStringLiteral("pdf")), QStringLiteral("Quelbrook-AD-ledger-2026-03-05.pdf"));
    EXPECT_EQ(adLedgerFileName(reportMoment, QStringLiteral("csv")), QStringLiteral("Quelbrook-AD-ledger-2026-03-05.csv"));
}
