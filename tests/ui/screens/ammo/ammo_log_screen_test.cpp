/*
 * Checks the ammo log from two sides: the data gathered for a report, and the page that starts it.
 * The gathering test writes lots and quantity changes at chosen times into the database, then
 * compares what each period lets through. The page tests click or press Return and follow the
 * navigator to the output page, or wait for the snack when the database fails. They share the
 * scheduler's time, which must be set before the base SetUp and which decides the period limits
 * and the date in the file name.
 */
#include "app/ui/screens/ammo/ammo_log_screen.h"

#include "app/data/ammo_history.h"
#include "app/models/item_kind.h"
#include "app/ui/screens/ammo/ammo_log_input.h"
#include "app/ui/screens/reports/pdf_output_screen.h"
#include "app/ui/widgets/app_dropdown.h"
#include "app/ui/widgets/busy_button.h"
#include "support/fixed_clock.h"
#include "ui/screens/secondary_screen_fixture.h"

#include <QAbstractButton>
#include <QLabel>

using ui::AmmoLogScreen;

namespace {

class AmmoLogScreenTest : public SecondaryScreenFixture {
protected:
    void SetUp() override
    {
        // Set before the base SetUp, so that whatever it starts already sees 5 March 2025, 09:30.
        scheduler->now = QDateTime(QDate(2025, 3, 5), QTime(9, 30));
        SecondaryScreenFixture::SetUp();
    }
    // Saved 500 days before now, with its starting count recorded then.
    QString saveLot(data::Record record)
    {
        return await(models::ammoKind().repo(*state->db(), fixedClock(created)).save(std::move(record)));
    }
    // 500 days before 5 March 2025 is 22 October 2023. That is older than the change 400 days
    // back, so a lot's starting count comes first in the full history and falls outside both
    // limited periods.
    QDateTime created = QDateTime(QDate(2025, 3, 5), QTime(9, 30)).addDays(-500);
    void change(const QString& lot, const QDateTime& at, qint64 from, qint64 to)
    {
        await(data::recordAmmoChange(state->db(), lot, from, to, QStringLiteral("Used"), fixedClock(at)));
    }
    // The changed-at times of the lot's changes in the gathered history.
    QList<QDateTime> changesOf(const ui::AmmoLogInput& input, const QString& lot)
    {
        QList<QDateTime> times;
        // A missing history and a lot without entries both give an empty list, so the case without
        // history is compared in the same way as the others.
        if (input.options.history && input.options.history->count(lot))
            for (const data::AmmoChange& row : input.options.history->at(lot))
                times << row.changedAt().toQDateTime();
        return times;
    }
};

TEST_F(AmmoLogScreenTest, thePeriodReachesBackItsDaysTimesTwentyFourHoursAndArchivedLotsAreLeftOut)
{
    const QDateTime now = scheduler->now;
    const QString lot = saveLot({{"brand", "Federal"}, {"caliber", "9mm"}, {"quantity", 100}});
    const QString old = saveLot({{"brand", "Tula"}, {"caliber", "9mm"}, {"quantity", 50}, {"archived", true}});
    // Counted in milliseconds because addDays keeps the local time of day, which over a clock
    // change is an hour more or less than 30 times 24 hours. The change exactly at this limit
    // belongs to the last 30 days; the one a second earlier does not.
    const QDateTime edge = now.addMSecs(-qint64(30) * 24 * 3600 * 1000);
    const QDateTime justBefore = edge.addSecs(-1), yearAgo = now.addDays(-300), longAgo = now.addDays(-400);
    for (const QDateTime& at : {longAgo, yearAgo, justBefore, edge})
        change(lot, at, 100, 90);
    const struct {
        bool withHistory;
        const char* period;
        QList<QDateTime> changes;
    } cases[] = {
        {false, "All time", {}},
        {true, "All time", {created, longAgo, yearAgo, justBefore, edge}},
        {true, "Last 12 months", {yearAgo, justBefore, edge}},
        {true, "Last 30 days", {edge}},
    };
    for (const auto& c : cases) {
        const ui::AmmoLogInput input = await(ui::gatherAmmoLog(state->db(), c.withHistory, QString::fromLatin1(c.period), now));
        EXPECT_EQ(input.options.history.has_value(), c.withHistory) << c.period;
        QList<QDateTime> times = changesOf(input, lot);
        for (QDateTime& time : times)
            time = time.toUTC();
        QList<QDateTime> expected = c.changes;
        for (QDateTime& time : expected)
            time = time.toUTC();
        // The lists are compared in order as well as in content: the history must come oldest
        // first.
        EXPECT_EQ(times, expected) << c.period;
        ASSERT_EQ(input.sections.size(), 1u);
        ASSERT_EQ(input.sections[0].rows.size(), 1u) << "the archived lot is left out";
        EXPECT_EQ(input.sections[0].rows[0].value(QStringLiteral("id")).toString(), lot);
        EXPECT_EQ(input.options.historyPeriod, QString::fromLatin1(c.period));
        EXPECT_EQ(input.fileName, QStringLiteral("Quelbrook-ammo-log-2025-03-05.pdf"));
    }
    (void)old;
}

TEST_F(AmmoLogScreenTest, createReportOpensTheOutputAndStaysDisabledUntilItIsLeft)
{
    saveLot({{"brand", "Federal"}, {"caliber", "9mm"}, {"quantity", 100}});
    auto* screen = open<AmmoLogScreen>();
    auto* period = screen->findChild<ui::AppDropdown*>(QStringLiteral("history-period"));
    EXPECT_FALSE(period->isVisibleTo(screen));
    EXPECT_EQ(period->shownText(), QStringLiteral("All time"));
    screen->findChild<QAbstractButton*>(QStringLiteral("version-with-history"))->click();
    EXPECT_TRUE(period->isVisibleTo(screen));
    screen->findChild<QAbstractButton*>(QStringLiteral("version-current"))->click();
    EXPECT_FALSE(period->isVisibleTo(screen));
    auto* create = screen->findChild<ui::BusyButton*>(QStringLiteral("create-ammo-log"));
    create->click();
    EXPECT_FALSE(create->isEnabled());
    ui::PdfOutputScreen* output = nullptr;
    // The lambda assigns while it tests, so output holds the page once the wait succeeds. The 20
    // seconds leave room for the report to be made, and a failure prints the snack's text.
    ASSERT_TRUE(QTest::qWaitFor([&] { return (output = qobject_cast<ui::PdfOutputScreen*>(navigator.currentPage())); }, 20000))
        << qPrintable(snacks.message());
    EXPECT_EQ(output->fileName(), QStringLiteral("Quelbrook-ammo-log-2025-03-05.pdf"));
    EXPECT_FALSE(create->isEnabled());
    navigator.pop();
    ASSERT_TRUE(QTest::qWaitFor([&] { return create->isEnabled(); }, 5000));
}

TEST_F(AmmoLogScreenTest, aFailedReportSaysSoAndEnablesTheButtonAgain)
{
    // Without its table the report fails in the database itself, after the page has already
    // started its work.
    await(state->db()->run([](data::Connection& connection) { connection.prepare(QStringLiteral("DROP TABLE ammo_lots")).step(); }));
    auto* screen = open<AmmoLogScreen>();
    auto* create = screen->findChild<ui::BusyButton*>(QStringLiteral("create-ammo-log"));
    QTest::keyClick(screen, Qt::Key_Return);
    EXPECT_EQ(awaitSnack(), QStringLiteral("The report could not be created. Please try again."));
    ASSERT_TRUE(QTest::qWaitFor([&] { return create->isEnabled(); }, 5000));
    EXPECT_EQ(navigator.currentPage(), screen);
}

} // namespace
