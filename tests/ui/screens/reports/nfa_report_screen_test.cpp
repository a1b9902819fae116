/*
 * Drives the NFA report screen from its check boxes to the finished PDF and reads that PDF back as
 * text. The fixture stores a small collection, a test opens the screen, sets the options and
 * starts the report, and awaitOutput gives the output screen, or null when none came up. The last
 * two tests spoil what the report reads from, first the app state and then a stored value, and
 * expect the failure sentence as a snack instead of a PDF.
 */
#include "app/ui/screens/reports/nfa_report_screen.h"

#include "app/services/trust_store.h"
#include "app/ui/widgets/busy_button.h"
#include "support/file_contents.h"
#include "support/collection_fixture.h"
#include "support/pdf_read_back.h"
#include "ui/screens/reports/report_screen_fixture.h"

#include <QCheckBox>

using ui::NfaReportScreen;

namespace {

class NfaReportScreenTest : public ReportScreenFixture {
protected:
    static ui::BusyButton* create(NfaReportScreen* screen)
    {
        return screen->findChild<ui::BusyButton*>(QStringLiteral("nfa-report-create"));
    }
    static QCheckBox* option(NfaReportScreen* screen, const char* name)
    {
        return screen->findChild<QCheckBox*>(QString::fromLatin1(name));
    }
    // Of the five items stored, three belong in the report: the MP5, the SBR and the suppressor.
    // The archived machine gun and the plain rifle are there to be left out.
    void saveSample()
    {
        services::TrustStore trusts(*state.db());
        const QString kept = await(trusts.save({{"name", "Family Trust"}}));
        const QString gone = await(trusts.save({{"name", "Old Trust"}}));
        // The trust is removed but its id is kept and given to the Colt below, which leaves that
        // rifle pointing at a trust that no longer exists.
        await(trusts.remove(gone));
        save(models::firearmKind(), {{"make", "HK"}, {"model", "MP5"}, {"firearmType", "Machine gun"},
                                     {"serialNumber", "MG123456789"}, {"registeredTo", "Trust"}, {"trustId", kept}});
        save(models::firearmKind(), {{"make", "Colt"}, {"model", "SBR"}, {"firearmType", "Short-barreled rifle (SBR)"},
                                     {"registeredTo", "Trust"}, {"trustId", gone}});
        save(models::firearmKind(), {{"make", "Sold"}, {"model", "Can"}, {"firearmType", "Machine gun"}, {"archived", true}});
        save(models::firearmKind(), {{"make", "Ruger"}, {"model", "10/22"}, {"firearmType", "Rifle"}});
        save(models::suppressorKind(), {{"make", "SilencerCo"}, {"model", "Omega"}, {"serialNumber", "OM9876543"}});
    }
};

} // namespace

TEST_F(NfaReportScreenTest, theKindsAndMaskChooseWhatTheReportHolds)
{
    saveSample();
    // With the mask on, MG123456789 has to appear as ****6789 and nowhere in full. The count
    // covers only the chosen kinds, so the second case expects the singular "1 NFA item".
    const struct {
        const char* name;
        bool firearms;
        bool mask;
        QStringList present;
        QStringList absent;
        const char* noticeId;
    } cases[] = {
        {"both, masked", true, true, {"HK MP5", "Trust: Family Trust", "Colt SBR", "SilencerCo Omega", "****6789", "3 NFA items"},
         {"MG123456789", "Ruger", "Sold Can", "Old Trust"}, "pdf_nfa_report_masked"},
        {"suppressors, full", false, false, {"SilencerCo Omega", "OM9876543", "1 NFA item"}, {"HK MP5", "Colt SBR"},
         "pdf_nfa_report_full"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto* screen = open<NfaReportScreen>();
        // The suppressor box is not touched here, yet both cases expect the Omega in the report,
        // so the screen has to open with that box checked.
        option(screen, "include-firearm")->setChecked(c.firearms);
        option(screen, "mask-serials")->setChecked(c.mask);
        QTest::keyClick(screen, Qt::Key_Return);
        ui::PdfOutputScreen* output = awaitOutput();
        ASSERT_NE(output, nullptr) << snacks.message().toStdString();
        // The button stays busy for as long as the output screen is on top, while the options
        // remain enabled; the busy state ends only after the pop below.
        EXPECT_TRUE(create(screen)->isBusy());
        EXPECT_TRUE(option(screen, "mask-serials")->isEnabled());
        EXPECT_TRUE(option(screen, "include-suppressor")->isEnabled());
        EXPECT_EQ(output->title(), QStringLiteral("NFA Report"));
        EXPECT_EQ(output->fileName(), QStringLiteral("Quelbrook-NFA-2026-03-05.pdf"));
        EXPECT_EQ(output->noticeId(), QString::fromLatin1(c.noticeId));
        EXPECT_TRUE(output->warning()->startsWith(c.mask ? QStringLiteral("Serial numbers are masked (last 4 shown)")
                                                         : QStringLiteral("This report contains full serial numbers")));
        const QString text = PdfReadBack(file_contents::of(output->file().path)).text();
        for (const QString& expected : c.present)
            EXPECT_TRUE(text.contains(expected)) << expected.toStdString();
        for (const QString& unexpected : c.absent)
            EXPECT_FALSE(text.contains(unexpected)) << unexpected.toStdString();
        if (c.firearms) {
            // The trust of this rifle is gone: its owner cell says only "Trust".
            const QString line = PdfReadBack(file_contents::of(output->file().path)).lineWith(QStringLiteral("Colt SBR"));
            // "Old Trust" would also end in " Trust"; the list of absent texts above is what rules
            // that name out.
            EXPECT_TRUE(line.endsWith(QStringLiteral(" Trust"))) << line.toStdString();
        }
        // The first pop leaves the output screen, which lets the report screen finish its work.
        // The second leaves the report screen itself, so the next case opens a new one with its
        // options unset by this case.
        navigator.pop();
        EXPECT_TRUE(QTest::qWaitFor([&] { return !screen->isBusy(); }, 5000));
        EXPECT_TRUE(create(screen)->isEnabled());
        navigator.pop();
    }
}

TEST_F(NfaReportScreenTest, withNoKindTheButtonIsOffAndAnEmptyCollectionStillGivesAPage)
{
    auto* screen = open<NfaReportScreen>();
    option(screen, "include-firearm")->setChecked(false);
    option(screen, "include-suppressor")->setChecked(false);
    EXPECT_FALSE(create(screen)->isEnabled());
    option(screen, "include-suppressor")->setChecked(true);
    // Stops here if the button is off, since clicking a disabled button does nothing and the wait
    // for the output would only end in null.
    ASSERT_TRUE(create(screen)->isEnabled());
    create(screen)->click();
    ui::PdfOutputScreen* output = awaitOutput();
    ASSERT_NE(output, nullptr);
    const PdfReadBack back(file_contents::of(output->file().path));
    EXPECT_EQ(back.pageCount(), 1);
    EXPECT_TRUE(back.text().contains(QStringLiteral("0 NFA items")));
    EXPECT_TRUE(back.text().contains(QStringLiteral("No NFA items recorded.")));
}

TEST_F(NfaReportScreenTest, aFailureSaysTheSentenceAndFreesTheButton)
{
    // A second state on which nothing opens a database. The screen gets it after opening and
    // before the click, so making the report is what fails.
    AppState closed{AppState::Options{store, scheduler->clock(), scheduler, 1000}};
    auto* screen = open<NfaReportScreen>();
    AppState::provide(screen, &closed);
    create(screen)->click();
    EXPECT_EQ(awaitOutput(), nullptr);
    EXPECT_EQ(snacks.message(), NfaReportScreen::failureSentence);
    // The state above is a local of this test, so the wait also lets the screen's work end before
    // that state goes out of scope.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !screen->isBusy(); }, 5000));
    EXPECT_TRUE(create(screen)->isEnabled());
}

TEST_F(NfaReportScreenTest, aStoredValueThatCannotBeReadEndsInTheSentence)
{
    save(models::suppressorKind(), {{"make", "SilencerCo"}, {"model", "Omega"}});
    // Plain SQL puts a text that is no date into the column, going round the save used above.
    // There is no WHERE, so every suppressor row is changed, here just the one.
    runOn(*state.db(), [](data::Connection& c) { c.exec(QStringLiteral("UPDATE suppressors SET nfa_submitted_date = 'soon'")); });
    auto* screen = open<NfaReportScreen>();
    create(screen)->click();
    EXPECT_EQ(awaitOutput(), nullptr);
    EXPECT_EQ(snacks.message(), NfaReportScreen::failureSentence);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !screen->isBusy(); }, 5000));
}
