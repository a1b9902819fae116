/*
 * Checks the archive report from the page down to the PDF it writes: which records go in, what
 * masking hides, and what is said when there is nothing to report. Each test saves its records,
 * opens the page, starts the report by the button or the Return key and waits with awaitOutput,
 * which gives null if no report opens. The PDF is then read back from disk, so the checks are made
 * on the file itself.
 */
#include "app/ui/screens/reports/archive_report_screen.h"

#include "app/ui/widgets/busy_button.h"
#include "support/file_contents.h"
#include "support/pdf_read_back.h"
#include "ui/screens/reports/report_screen_fixture.h"

#include <QCheckBox>

using ui::ArchiveReportScreen;

namespace {

class ArchiveReportScreenTest : public ReportScreenFixture {
protected:
    ui::BusyButton* create(ArchiveReportScreen* screen)
    {
        return screen->findChild<ui::BusyButton*>(QStringLiteral("create-archive-report"));
    }
};

} // namespace

TEST_F(ArchiveReportScreenTest, withNothingArchivedItSaysSoAndOpensNothing)
{
    // The firearm is not archived, so there are records in the collection but none for this
    // report.
    save(models::firearmKind(), {{"make", "Colt"}, {"model", "Python"}});
    auto* screen = open<ArchiveReportScreen>();
    create(screen)->click();
    EXPECT_EQ(awaitOutput(), nullptr);
    EXPECT_EQ(snacks.message(), ArchiveReportScreen::nothingArchivedSentence);
    // Ending without a report must also free the page, or the button would stay disabled.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !screen->isBusy(); }, 5000));
    EXPECT_TRUE(create(screen)->isEnabled());
}

TEST_F(ArchiveReportScreenTest, everyKindWithArchivedRecordsGetsASectionWithTheDispositionDetails)
{
    // The price is stored in cents, so 5000 has to appear as $50.00.
    save(models::firearmKind(), {{"make", "Colt"}, {"model", "Python"}, {"serialNumber", "AB12345678"}, {"archived", true},
                                 {"dispositionReason", "Sold"}, {"disposedToName", "Pat Buyer"},
                                 {"disposedToIdNumber", "DL99887766"}, {"dispositionPriceCents", qint64(5000)}});
    // A make and model of a single space count as blank, so the report calls this record "Untitled
    // Bow".
    save(models::bowKind(), {{"make", " "}, {"model", " "}, {"archived", true}, {"dispositionReason", "Stolen"}, {"policeReportNumber", "PR-42"}});
    // The two suppressors are left out for different reasons: this one is archived but deleted,
    // the other one is not archived.
    const QString deleted = save(models::suppressorKind(), {{"make", "SilencerCo"}, {"model", "Omega"}, {"archived", true}});
    await(models::suppressorKind().repo(*state.db()).softDelete(deleted));
    save(models::suppressorKind(), {{"make", "Active"}, {"model", "Can"}});
    auto* screen = open<ArchiveReportScreen>();
    create(screen)->click();
    ui::PdfOutputScreen* output = awaitOutput();
    ASSERT_NE(output, nullptr);
    EXPECT_EQ(output->title(), QStringLiteral("Archive Report"));
    EXPECT_EQ(output->fileName(), QStringLiteral("Quelbrook-archive-2026-03-05.pdf"));
    EXPECT_EQ(output->noticeId(), QStringLiteral("pdf_archive_report_masked"));
    const PdfReadBack back(file_contents::of(output->file().path));
    const QString text = back.text();
    EXPECT_EQ(back.infoField(QStringLiteral("Title")), QStringLiteral("Archive Report"));
    EXPECT_TRUE(text.contains(QStringLiteral("Untitled Bow")));
    EXPECT_TRUE(text.contains(QStringLiteral("Pat Buyer")));
    EXPECT_TRUE(text.contains(QStringLiteral("$50.00")));
    EXPECT_TRUE(text.contains(QStringLiteral("PR-42")));
    // Masking was not touched, so this also shows that it is on by default and covers the buyer's
    // ID number as well as the serial number.
    EXPECT_FALSE(text.contains(QStringLiteral("AB12345678")));
    EXPECT_FALSE(text.contains(QStringLiteral("DL99887766")));
    EXPECT_FALSE(text.contains(QStringLiteral("Omega")));
    EXPECT_FALSE(text.contains(QStringLiteral("Active Can")));
    std::vector<QString> titles;
    for (const auto& [title, page] : back.outline())
        titles.push_back(title);
    // Each heading carries the number of its records. Suppressors have none left to report, so
    // they get no section at all, not one marked with 0.
    EXPECT_EQ(titles, (std::vector<QString>{QStringLiteral("Firearms (1)"), QStringLiteral("Archery (1)")}));
}

TEST_F(ArchiveReportScreenTest, withMaskingOffTheFullNumbersAndTheirWarningShow)
{
    save(models::firearmKind(), {{"make", "Colt"}, {"model", "Python"}, {"serialNumber", "AB12345678"}, {"archived", true}});
    auto* screen = open<ArchiveReportScreen>();
    // Unticking the box changes three things together: the numbers in the PDF, the warning, and
    // the id of the notice.
    screen->findChild<QCheckBox*>(QStringLiteral("mask-serials"))->setChecked(false);
    QTest::keyClick(screen, Qt::Key_Return);
    ui::PdfOutputScreen* output = awaitOutput();
    ASSERT_NE(output, nullptr);
    EXPECT_EQ(output->noticeId(), QStringLiteral("pdf_archive_report_full"));
    EXPECT_TRUE(output->warning()->startsWith(QStringLiteral("This report contains full serial numbers and the names of buyers.")));
    EXPECT_TRUE(PdfReadBack(file_contents::of(output->file().path)).text().contains(QStringLiteral("AB12345678")));
}
