/*
 * Checks the collection report page: its options, the records that end up in the PDF, the messages
 * on failure, and the progress and cancelling of a long run. Most tests save records, open the
 * page, set its boxes by their names and press the button through createReport, then read the PDF
 * back from disk. The page is busy from the press until the report fails, is cancelled, or its
 * output screen is closed. The last test also watches the work folders on disk, which have to be
 * gone after a cancel.
 */
#include "app/ui/screens/reports/collection_report_screen.h"

#include "app/data/photo_repository.h"
#include "app/data/statement.h"
#include "app/reports/report_file.h"
#include "app/ui/widgets/busy_button.h"
#include "app/util/value_format.h"
#include "support/file_contents.h"
#include "support/collection_fixture.h"
#include "support/many_firearms.h"
#include "support/pdf_read_back.h"
#include "support/temp_dir.h"
#include "support/ui_gap_watch.h"
#include "ui/screens/reports/report_screen_fixture.h"

#include <QBuffer>
#include <QCheckBox>
#include <QDir>
#include <QLabel>
#include <QPushButton>
#include <QFile>
#include <QImage>

using ui::CollectionReportScreen;

namespace {

class CollectionReportScreenTest : public ReportScreenFixture {
protected:
    QCheckBox* box(CollectionReportScreen* screen, const char* name)
    {
        return screen->findChild<QCheckBox*>(QString::fromLatin1(name));
    }
    ui::BusyButton* create(CollectionReportScreen* screen)
    {
        return screen->findChild<ui::BusyButton*>(QStringLiteral("create-collection-report"));
    }
    // Presses "Create report" and reads back the report it opens.
    ui::PdfOutputScreen* createReport(CollectionReportScreen* screen)
    {
        // Gives null when no report opens, so callers assert on the result before they use it.
        create(screen)->click();
        return awaitOutput();
    }
    QString photoFile(const QString& name)
    {
        QImage image(320, 200, QImage::Format_RGB32);
        image.fill(Qt::darkRed);
        const QString path = temp.path(name);
        image.save(path, "JPG");
        return path;
    }
    // The line of the report's progress dialog; empty while none is shown.
    QString progressLine() const
    {
        // Looked up from the window on each call, because the label comes and goes with its dialog
        // and a kept pointer could go stale. A missing label and a hidden one both give an empty
        // string.
        const auto* line = navigator.window()->findChild<QLabel*>(QStringLiteral("report-progress-count"));
        return line && line->isVisible() ? line->text() : QString();
    }
    // The report work folders left in the data folder.
    static QStringList reportFolders()
    {
        // Lists folders alone, without the entries for the folder itself and its parent, so an
        // empty list means that no work folder is left.
        return QDir(reports::workFolderParent(reports::kReportWork)).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    }
    TempDir temp;
};

} // namespace

TEST_F(CollectionReportScreenTest, createIsEnabledOnlyWithAKindAndTheOtherAccessoriesFollowTheAccessoryKind)
{
    auto* screen = open<CollectionReportScreen>();
    // The box sits in a row that is hidden as a whole, so the row is what gets checked. isHidden
    // tells whether the row itself was hidden, whatever the state of the widgets around it.
    QWidget* otherRow = box(screen, "include-other-accessories")->parentWidget();
    EXPECT_TRUE(create(screen)->isEnabled());
    EXPECT_TRUE(box(screen, "mask-serials")->isChecked());
    EXPECT_FALSE(box(screen, "cover-photos")->isChecked());
    // Ticked before its row is hidden, so that the check after the row comes back shows that the
    // tick was kept.
    box(screen, "include-other-accessories")->setChecked(true);
    box(screen, "include-accessory")->setChecked(false);
    EXPECT_TRUE(otherRow->isHidden());
    box(screen, "include-accessory")->setChecked(true);
    EXPECT_FALSE(otherRow->isHidden());
    EXPECT_TRUE(box(screen, "include-other-accessories")->isChecked());
    // The box for other accessories stays ticked, but it is no kind of its own: with the four
    // kinds off there is nothing to report.
    for (const char* kind : {"include-firearm", "include-suppressor", "include-bow", "include-accessory"})
        box(screen, kind)->setChecked(false);
    EXPECT_FALSE(create(screen)->isEnabled());
    // The Return key must not get round the disabled button, so the page has to stay on top.
    QTest::keyClick(screen, Qt::Key_Return);
    EXPECT_EQ(navigator.currentPage(), screen);
}

TEST_F(CollectionReportScreenTest, theReportListsTheChosenRecordsMaskedAndOpensOnTheOutputScreen)
{
    // Three firearms for the accessories below to link to: one in the report, one archived and one
    // deleted.
    const QString rifle = save(models::firearmKind(), {{"make", "Colt"}, {"model", "Python"}, {"serialNumber", "AB12345678"}});
    const QString oldRifle = save(models::firearmKind(), {{"make", "Mauser"}, {"model", "K98"}, {"archived", true}});
    const QString gone = save(models::firearmKind(), {{"make", "Gone"}, {"model", "Rifle"}});
    await(models::firearmKind().repo(*state.db()).softDelete(gone));
    // The last field says whether the accessory belongs in the report. A linked one does, even if
    // its firearm is archived or deleted. Of those without a link, " Optic " does once its spaces
    // are trimmed, while "optic" in lower case and the loose magazine do not.
    const struct {
        const char* name;
        const char* category;
        QString linkedTo;
        bool listed;
    } accessories[] = {
        {"LinkedMagazine", "Magazine", rifle, true},
        {"LooseMagazine", "Magazine", QString(), false},
        {"SpacedOptic", " Optic ", QString(), true},
        {"LowerOptic", "optic", QString(), false},
        {"ArchivedLink", "Sling", oldRifle, true},
        {"DeletedLink", "Sling", gone, true},
    };
    for (const auto& a : accessories) {
        data::Record record{{"name", a.name}, {"category", a.category}};
        // The type and the id of a link belong together, so both are set or neither is.
        if (!a.linkedTo.isEmpty()) {
            record.set(QStringLiteral("linkedItemType"), QStringLiteral("firearm"));
            record.set(QStringLiteral("linkedItemId"), a.linkedTo);
        }
        save(models::accessoryKind(), record);
    }
    auto* screen = open<CollectionReportScreen>();
    ui::PdfOutputScreen* output = createReport(screen);
    ASSERT_NE(output, nullptr);
    // While the report lies on top, the page under it stays busy and its options are locked; both
    // are checked again after the pop below.
    EXPECT_TRUE(screen->isBusy());
    EXPECT_FALSE(box(screen, "mask-serials")->isEnabled());
    EXPECT_EQ(output->title(), QStringLiteral("Collection Report"));
    EXPECT_EQ(output->fileName(), QStringLiteral("Quelbrook-inventory-2026-03-05.pdf"));
    EXPECT_EQ(output->noticeId(), QStringLiteral("pdf_collection_report_masked"));
    EXPECT_TRUE(output->warning()->startsWith(QStringLiteral("Serial numbers are masked (last 4 shown)")));
    const PdfReadBack back(file_contents::of(output->file().path));
    const QString text = back.text();
    // The last four characters are kept and the rest gives way to four stars: AB12345678 becomes
    // ****5678.
    EXPECT_TRUE(text.contains(QStringLiteral("****5678")));
    EXPECT_FALSE(text.contains(QStringLiteral("AB12345678")));
    EXPECT_EQ(text.count(QStringLiteral("Mauser K98")), 1); // archived: only as an accessory's link
    EXPECT_FALSE(text.contains(QStringLiteral("Gone Rifle")));
    for (const auto& a : accessories)
        EXPECT_EQ(text.contains(QString::fromLatin1(a.name)), a.listed) << a.name;
    EXPECT_EQ(back.lineWith(QStringLiteral("LinkedMagazine")).contains(QStringLiteral("Colt Python")), true);
    EXPECT_TRUE(back.lineWith(QStringLiteral("ArchivedLink")).contains(QStringLiteral("Mauser K98")));
    // The accessory itself is listed, but the deleted firearm it links to is not named.
    EXPECT_FALSE(back.lineWith(QStringLiteral("DeletedLink")).contains(QStringLiteral("Gone")));
    EXPECT_FALSE(text.contains(QStringLiteral("Ammunition")));

    navigator.pop();
    EXPECT_TRUE(QTest::qWaitFor([&] { return !screen->isBusy(); }, 5000));
    EXPECT_TRUE(create(screen)->isEnabled());
    EXPECT_TRUE(box(screen, "mask-serials")->isEnabled());
}

TEST_F(CollectionReportScreenTest, withMaskingOffTheFullWarningShowsAndItsNoticeIsSeparate)
{
    save(models::firearmKind(), {{"make", "Colt"}, {"model", "Python"}, {"serialNumber", "AB12345678"}});
    // Dismisses the notice of the masked report beforehand. The full report has a notice id of its
    // own, so its warning must still show.
    await(state.dismissNotice(QStringLiteral("pdf_collection_report_masked")));
    auto* screen = open<CollectionReportScreen>();
    box(screen, "mask-serials")->setChecked(false);
    ui::PdfOutputScreen* output = createReport(screen);
    ASSERT_NE(output, nullptr);
    EXPECT_EQ(output->noticeId(), QStringLiteral("pdf_collection_report_full"));
    EXPECT_TRUE(output->warning()->startsWith(QStringLiteral("This report contains full serial numbers")));
    EXPECT_FALSE(output->findChild<QWidget*>(QStringLiteral("pdf-warning"))->isHidden());
    EXPECT_TRUE(PdfReadBack(file_contents::of(output->file().path)).text().contains(QStringLiteral("AB12345678")));
}

TEST_F(CollectionReportScreenTest, coverPhotosAreThumbnailsAndAMissingCoverFileIsNoFailure)
{
    const QString first = save(models::firearmKind(), {{"make", "Colt"}, {"model", "Python"}});
    const QString second = save(models::firearmKind(), {{"make", "Ruger"}, {"model", "10/22"}});
    await(state.photos()->addFromFile(QStringLiteral("firearm"), first, photoFile(QStringLiteral("a.jpg"))));
    // The stored photo is needed to find its file. Removing that file behind the repository's back
    // leaves a cover that is on record but cannot be read.
    const data::Photo removed = await(state.photos()->addFromFile(QStringLiteral("firearm"), second, photoFile(QStringLiteral("b.jpg"))));
    ASSERT_TRUE(QFile::remove(state.photos()->fileFor(removed)));
    auto* screen = open<CollectionReportScreen>();
    box(screen, "cover-photos")->setChecked(true);
    ui::PdfOutputScreen* output = createReport(screen);
    ASSERT_NE(output, nullptr);
    const PdfReadBack back(file_contents::of(output->file().path));
    EXPECT_TRUE(back.text().contains(QStringLiteral("Photo")));
    // Two firearms have covers but one file is gone, so a single image is drawn and the report is
    // still made.
    EXPECT_EQ(back.imageCount(), 1);
}

TEST_F(CollectionReportScreenTest, aStoredValueOfTheWrongKindEndsInTheSentenceAndClearsBusy)
{
    save(models::firearmKind(), {{"make", "Colt"}, {"model", "Python"}});
    // Puts a text where the price in cents belongs, straight into the table. The report has to
    // fail on it as a whole, and not leave out the price in silence.
    runOn(*state.db(), [](data::Connection& c) { c.exec(QStringLiteral("UPDATE firearms SET purchase_price_cents = 'lots'")); });
    auto* screen = open<CollectionReportScreen>();
    create(screen)->click();
    EXPECT_EQ(awaitOutput(), nullptr);
    EXPECT_EQ(snacks.message(), CollectionReportScreen::failureSentence);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !screen->isBusy(); }, 5000));
    EXPECT_TRUE(create(screen)->isEnabled());
}

TEST_F(CollectionReportScreenTest, leavingWhileTheReportIsMadeShowsNothing)
{
    save(models::firearmKind(), {{"make", "Colt"}, {"model", "Python"}});
    auto* screen = open<CollectionReportScreen>();
    create(screen)->click();
    // Makes sure that the report is still under way when the page is left; otherwise the test
    // would prove nothing.
    ASSERT_TRUE(screen->isBusy());
    navigator.pop();
    // There is no event to wait for when nothing should happen, so a fixed time gives the
    // abandoned report the chance to show itself.
    QTest::qWait(1500);
    EXPECT_EQ(navigator.depth(), 1);
    EXPECT_FALSE(snacks.hasMessage());
}

// Thousands of items: the report is read a slice at a time and written page by page on workers,
// saying how far it is, and its Cancel ends it with nothing shown and nothing left on disk.
TEST_F(CollectionReportScreenTest, thousandsOfItemsShowTheirProgressByItemsAndPagesAndCancelLeavesNothing)
{
    const int items = inputSizedForThisBuild(3000);
    saveManyFirearms(state.db(), items);
    auto* screen = open<CollectionReportScreen>();
    // The window's own lists take in the new items first.
    QTest::qWait(3000);
    QStringList lines;
    // Called on every poll, it keeps a line only if it differs from the one before, so lines ends
    // up as the course of the progress.
    const auto noteLine = [&] {
        const QString line = progressLine();
        if (!line.isEmpty() && (lines.isEmpty() || lines.back() != line))
            lines << line;
    };
    // Held in an optional so that the watch can be ended by reset() once the measured stretch is
    // over, ahead of the cancel and the second report.
    std::optional<UiGapWatch> gaps(std::in_place);
    create(screen)->click();
    // Noting the line inside the condition collects the progress while waiting. The wait ends at
    // the first page written, by which time the reading of the items has been reported.
    ASSERT_TRUE(QTest::qWaitFor([&] { noteLine(); return progressLine().startsWith(QStringLiteral("Writing page")); }, 120000));
    // The goal is 50 ms, which the report bench measures on the whole collection; on a machine
    // shared with other builds the thread's own time runs a little over it, while what this
    // catches (the document laid out, the fonts registered or the preview read on this thread)
    // takes 130 ms to a second.
    EXPECT_LT(gaps->longestOwnMs(), 100);
    gaps.reset();
    // The two filters work one after the other, so a line has to hold both "Reading items: " and
    // the full count.
    EXPECT_FALSE(lines.filter(QStringLiteral("Reading items: ")).filter(QStringLiteral(" of ") + formatInt(items)).isEmpty())
        << lines.join(u'|').toStdString();
    // A work folder has to exist at this point, or finding none after the cancel would mean
    // nothing.
    EXPECT_FALSE(reportFolders().isEmpty());

    auto* cancel = navigator.window()->findChild<QPushButton*>(QStringLiteral("report-progress-cancel"));
    ASSERT_NE(cancel, nullptr);
    cancel->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !screen->isBusy(); }, 10000));
    EXPECT_EQ(navigator.currentPage(), screen);
    EXPECT_FALSE(snacks.hasMessage());
    EXPECT_TRUE(progressLine().isEmpty());
    // The folder may go a little later than the busy state, so its removal is waited for and not
    // checked at once.
    EXPECT_TRUE(QTest::qWaitFor([&] { return reportFolders().isEmpty(); }, 10000)) << reportFolders().join(u' ').toStdString();

    // Made whole, the report holds every item.
    create(screen)->click();
    // This run follows a cancelled one on the same page, so it also shows that cancelling leaves
    // the page able to start again.
    ui::PdfOutputScreen* output = awaitOutput();
    ASSERT_NE(output, nullptr);
    const QString text = PdfReadBack(file_contents::of(output->file().path)).text();
    EXPECT_TRUE(text.contains(QStringLiteral("00000")));
    // The items are numbered from 0 in five digits, so with 3000 of them the last is 02999.
    // Finding the first and the last number shows that the report reaches from one end to the
    // other.
    EXPECT_TRUE(text.contains(QStringLiteral("%1").arg(items - 1, 5, 10, QLatin1Char('0'))));
}
