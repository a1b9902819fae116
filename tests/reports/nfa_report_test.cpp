/*
 * Builds NFA report PDFs from in-memory records and checks what comes back from the file: title,
 * page size, table lines, masking and footers. Records go through row selection and the report
 * builder, the finished file becomes bytes, and PdfReadBack turns those into text, lines and
 * boxes. The expected dates and day counts depend on reportMoment, which is March 5, 2026. Data
 * that can't be reported has to surface as an exception from the build.
 */
#include "app/reports/nfa_report.h"

#include "app/data/row_errors.h"
#include "support/file_contents.h"
#include "support/pdf_read_back.h"
#include "support/report_moment.h"
#include "support/wait_for.h"

#include <gtest/gtest.h>

#include <limits>

using namespace reports;
using data::Record;

namespace {

class NfaReport : public ::testing::Test {
protected:
    // Includes the selection by nfaReportRows, so a test can hand in records that don't belong in
    // the report. Exceptions pass through to the caller, which the EXPECT_THROW on this method
    // relies on.
    QByteArray build(const KindRecords& records, bool mask)
    {
        return file_contents::of(await(buildNfaReport(fonts, reportMoment, mask, nfaReportRows(records))).path);
    }
    // GoogleTest makes a new fixture object for each test, so this initializer waits for the load
    // before the test body starts.
    std::shared_ptr<const layout::PdfFonts> fonts = await(layout::PdfFonts::load());
};

// Up to March 5, 2026 the submission on February 3 has been pending 30 days: 28 to March 3 and 2
// more. The taxStampSerial has just four characters, the length at which masking shows none of
// them. The Corporation row has no owner name, so its owner cell is the bare word.
const KindRecords sample{
    {&models::firearmKind(),
     {Record{{"make", "HK"}, {"model", "MP5"}, {"firearmType", "Machine gun"}, {"serialNumber", "MG123456789"},
             {"registeredTo", "Trust"}, {"trustName", "Family Trust"}, {"nfaFormType", "Form 4"}, {"nfaFilingMethod", "eForm"},
             {"nfaStatus", "Pending"}, {"nfaSubmittedDate", localMs(2026, 2, 3)}, {"taxStampNumber", "CTRL-20260203"},
             {"taxStampSerial", "1234"}}}},
    {&models::suppressorKind(),
     {Record{{"make", "SilencerCo"}, {"model", "Omega"}, {"serialNumber", "OM9876543"}, {"nfaStatus", "Approved"},
             {"nfaApprovedDate", localMs(2025, 11, 20)}, {"registeredTo", "Corporation"}}}},
};

} // namespace

TEST_F(NfaReport, listsEachItemWithItsPaperworkUnderTheHeaderAndFooter)
{
    const PdfReadBack back(build(sample, false));
    EXPECT_EQ(back.infoField(QStringLiteral("Title")), QStringLiteral("NFA Report"));
    EXPECT_EQ(back.pageCount(), 1);
    // Landscape US Letter in points: 11 by 8.5 inches at 72 points to the inch.
    EXPECT_EQ(back.pageSizes().front(), QSizeF(792, 612));
    const QString text = back.text();
    EXPECT_TRUE(text.contains(QStringLiteral("2 NFA items: 1 pending, 1 approved")));
    EXPECT_TRUE(text.contains(QStringLiteral("This is not an ATF record and the app does not contact ATF.")));
    EXPECT_FALSE(text.contains(QStringLiteral("are masked")));
    EXPECT_TRUE(text.contains(QStringLiteral("CONFIDENTIAL - This report contains sensitive data")));
    EXPECT_TRUE(text.contains(QStringLiteral("Page 1 of 1")));
    EXPECT_TRUE(text.contains(QStringLiteral("Generated Mar 5, 2026")));
    const QString mp5 = back.lineWith(QStringLiteral("HK MP5"));
    for (const char* cell : {"MG123456789", "Form 4", "eForm", "Trust: Family Trust", "Feb 3, 2026", "Pending", "30",
                             "CTRL-20260203", "1234"})
        EXPECT_TRUE(mp5.contains(QString::fromUtf8(cell))) << cell << " in " << mp5.toStdString();
    EXPECT_TRUE(back.lineWith(QStringLiteral("Machine gun")).size() > 0);
    const QString omega = back.lineWith(QStringLiteral("SilencerCo Omega"));
    EXPECT_TRUE(omega.contains(QStringLiteral("Corporation")));
    EXPECT_TRUE(omega.contains(QStringLiteral("Nov 20, 2025")));
    EXPECT_TRUE(back.lineWith(QStringLiteral("Suppressor")).size() > 0);
    // Days pending sit at the right edge of their column, right of the status.
    EXPECT_GT(back.boxOf(QStringLiteral("30")).left(), back.boxOf(QStringLiteral("Pending")).right());
}

TEST_F(NfaReport, maskingLeavesOnlyTheLastFourCharactersButKeepsTheDays)
{
    const PdfReadBack back(build(sample, true));
    const QString text = back.text();
    EXPECT_TRUE(text.contains(QStringLiteral("Serial and tax stamp numbers are masked (last 4 characters shown).")));
    // Searches the whole text, so a full number printed outside its table cell fails too.
    for (const char* hidden : {"MG123456789", "CTRL-20260203", "OM9876543"})
        EXPECT_FALSE(text.contains(QString::fromUtf8(hidden))) << hidden;
    const QString mp5 = back.lineWith(QStringLiteral("HK MP5"));
    EXPECT_TRUE(mp5.contains(QStringLiteral("****6789"))) << mp5.toStdString();
    EXPECT_TRUE(mp5.contains(QStringLiteral("****0203")));
    EXPECT_TRUE(mp5.contains(QStringLiteral("30")));
    // The tax stamp serial ends the line. Showing the last four characters of 1234 would reveal
    // all of it, so the stars stand alone.
    EXPECT_TRUE(mp5.endsWith(QStringLiteral("****")));
}

TEST_F(NfaReport, withoutNfaItemsItSaysSoOnOnePage)
{
    // The Ruger is a plain Rifle with no NFA field, so selection drops it, and with no rows the
    // column header is left out as well.
    const PdfReadBack back(build({{&models::firearmKind(), {Record{{"make", "Ruger"}, {"firearmType", "Rifle"}}}}}, true));
    EXPECT_EQ(back.pageCount(), 1);
    const QString text = back.text();
    EXPECT_TRUE(text.contains(QStringLiteral("0 NFA items")));
    EXPECT_TRUE(text.contains(QStringLiteral("No NFA items recorded. Suppressors, SBRs, SBSs, machine guns")));
    EXPECT_FALSE(text.contains(QStringLiteral("Ruger")));
    EXPECT_FALSE(text.contains(QStringLiteral("Days pending")));
}

TEST_F(NfaReport, aLongTableContinuesWithItsHeaderAndEveryPageHasItsFooter)
{
    data::RecordList suppressors;
    // Three padded digits make title order equal number order, Can000 to Can119. Unpadded, Can99
    // would sort after Can119 and the check of the last page would fail.
    for (int i = 0; i < 120; ++i)
        suppressors.push_back(Record{{"make", QStringLiteral("Can%1").arg(i, 3, 10, QChar(u'0'))}, {"serialNumber", "S"}});
    const PdfReadBack back(build({{&models::suppressorKind(), suppressors}}, false));
    ASSERT_GE(back.pageCount(), 2);
    for (int page = 1; page <= back.pageCount(); ++page) {
        SCOPED_TRACE(page);
        const QString text = back.text(page);
        EXPECT_TRUE(text.contains(QStringLiteral("ATF Control #")));
        EXPECT_TRUE(text.contains(QStringLiteral("Page %1 of %2").arg(page).arg(back.pageCount())));
        EXPECT_TRUE(text.contains(QStringLiteral("CONFIDENTIAL")));
    }
    EXPECT_TRUE(back.text(back.pageCount()).contains(QStringLiteral("Can119")));
}

TEST_F(NfaReport, aValueOfTheWrongKindOrADateOutOfRangeFailsTheReport)
{
    // firearmType holds the number 3 where text is expected, which fails the whole report instead
    // of skipping the row.
    EXPECT_THROW(build({{&models::firearmKind(), {Record{{"firearmType", 3}}}}}, false), data::TypeError);
    // Made by hand and passed straight to buildNfaReport, so the range_error comes from building
    // the report, not from selecting rows.
    const std::vector<NfaReportRow> outOfRange{
        {&models::suppressorKind(), Record{{"nfaApprovedDate", std::numeric_limits<qint64>::min()}}}};
    EXPECT_THROW(await(buildNfaReport(fonts, reportMoment, false, outOfRange)), std::range_error);
}

TEST(NfaReportFileName, isNamedForTheGenerationDate)
{
    EXPECT_EQ(nfaReportFileName(reportMoment), QStringLiteral("Quelbrook-NFA-2026-03-05.pdf"));
}
