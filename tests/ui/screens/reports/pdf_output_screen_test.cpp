/*
 * Tests the screen that previews a finished PDF and saves, shares or prints it, using the real Qt
 * dialogs on platforms other than Windows. The fixture puts sample bytes into a report file and
 * shows a screen for it in a plain window. A test then starts a save, share or print task, answers
 * the dialog while the task is suspended, and only then awaits it. Results are read from the files
 * on disk, the snack host and the state's count of auto-lock holds. QtGlobal comes before the
 * #ifndef because it defines Q_OS_WIN.
 */
#include <QtGlobal>

#ifndef Q_OS_WIN

#include "app/ui/screens/reports/pdf_output_screen.h"

#include "app/app_state.h"
#include "app/file_dialogs/file_picker_linux.h"
#include "app/ui/kit/snack.h"
#include "app/ui/notices.h"
#include "support/file_contents.h"
#include "support/file_dialog_driver.h"
#include "support/memory_key_value_store.h"
#include "support/pdf_read_back.h"
#include "support/sample_pdf.h"
#include "support/temp_dir.h"
#include "support/ui_gap_watch.h"
#include "support/wait_for.h"

#include <QApplication>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QEventLoop>
#include <QFileInfo>
#include <QLineEdit>
#include <QPdfDocument>
#include <QPrintDialog>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>

#include <gtest/gtest.h>

using file_dialogs::FilePickerPlatform;
using namespace dialog_driver;
using ui::PdfOutputScreen;

namespace {

class PdfOutputScreenTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        AppState::provide(&window, &state);
        window.resize(1280, 720);
        // A layout built with a widget as its parent installs itself there, so show() can reach it
        // through window.layout().
        new QVBoxLayout(&window);
        ui::rootMessenger() = &snacks;
    }
    // The messenger is a global pointer to this fixture's snack host and must not outlive it.
    void TearDown() override { ui::rootMessenger() = nullptr; }

    // Writes the current bytes to a report file and shows a screen for it, so a test that wants
    // another PDF sets bytes first. The window owns the screen through its layout; a test may
    // still delete it early to act out leaving.
    PdfOutputScreen* show(std::optional<QString> warning = std::nullopt, std::optional<QString> key = std::nullopt,
                          const QString& title = QStringLiteral("Collection Report"))
    {
        auto* screen = new PdfOutputScreen(state, title, QStringLiteral("Quelbrook-inventory-2026-03-05.pdf"),
                                           await(reports::reportFileOf(bytes)), std::move(warning), std::move(key));
        window.layout()->addWidget(screen);
        window.show();
        return screen;
    }
    static QWidget* banner(PdfOutputScreen* screen)
    {
        return screen->findChild<QWidget*>(QStringLiteral("pdf-warning"));
    }
    static bool bannerShown(PdfOutputScreen* screen)
    {
        // isHidden asks about the banner's own state, while isVisible would also depend on its
        // parents being shown. A screen without a banner counts as not shown.
        return banner(screen) && !banner(screen)->isHidden();
    }

    // The order of these members matters, as they are destroyed from last to first: the window
    // deletes its remaining screens while the state and store they were built with still exist.
    std::shared_ptr<MemoryKeyValueStore> store = std::make_shared<MemoryKeyValueStore>();
    AppState state{AppState::Options{store, systemClock(), nullptr, 1000}};
    QWidget window;
    ui::SnackHost snacks{&window};
    TempDir temp;
    LinuxPickerInPlace picker;
    QByteArray bytes = samplePdf(2);
};

} // namespace

TEST_F(PdfOutputScreenTest, previewsTheFileItWasGiven)
{
    PdfOutputScreen* screen = show();
    // The document is loaded after the screen is shown, and document() is null until then.
    ASSERT_TRUE(QTest::qWaitFor([&] { return screen->document() != nullptr; }, 10000));
    EXPECT_EQ(screen->document()->status(), QPdfDocument::Status::Ready);
    EXPECT_EQ(screen->document()->pageCount(), 2);
    // Page indexes start at 0, so index 1 holds the text of the second page.
    EXPECT_EQ(screen->document()->getAllText(1).text().trimmed(), QStringLiteral("Sample page 2"));
}

// The view lays its pages out by every page's size, which the document reads from the file the
// first time it is asked: read on the worker that loads the document, not by the window.
TEST_F(PdfOutputScreenTest, aPreviewOfThousandsOfPagesShowsWithoutHoldingUpTheWindow)
{
    const int pages = inputSizedForThisBuild(20'000);
    bytes = manyPagePdf(pages);
    // Started before the screen is made, so that any stall while the preview loads is measured
    // too.
    const UiGapWatch gaps;
    PdfOutputScreen* screen = show();
    ASSERT_TRUE(QTest::qWaitFor([&] { return screen->document() != nullptr; }, 60'000));
    EXPECT_EQ(screen->document()->pageCount(), pages);
    // Each page carries its own number as text, so reading the last one shows that the document is
    // complete to its end.
    EXPECT_EQ(screen->document()->getAllText(pages - 1).text().trimmed(), QString::number(pages));
    // Gives the event loop time for what the arrival of the document sets off, such as laying out
    // the pages, before the longest gap is read.
    QTest::qWait(100);
    EXPECT_LT(gaps.longestOwnMs(), kBlockedEventLoopMs);
}

TEST_F(PdfOutputScreenTest, theWarningBannerShowsUntilItsNoticeIsDismissed)
{
    // The notice id is the given key, or without one it is made from the title: "Collection
    // Report" becomes pdf_collection_report. Only a dismissal of that same id hides the banner;
    // the masked and full notices are separate.
    const struct {
        const char* name;
        std::optional<QString> warning;
        std::optional<QString> key;
        QStringList dismissed;
        bool shown;
        QString noticeId;
    } cases[] = {
        {"no warning", std::nullopt, std::nullopt, {}, false, QStringLiteral("pdf_collection_report")},
        {"warning with its key", QStringLiteral("Share it with care."), ui::Notices::pdf(QStringLiteral("collection_report_masked")),
         {}, true, QStringLiteral("pdf_collection_report_masked")},
        {"warning dismissed earlier", QStringLiteral("Share it with care."),
         ui::Notices::pdf(QStringLiteral("collection_report_full")), {QStringLiteral("pdf_collection_report_full")}, false,
         QStringLiteral("pdf_collection_report_full")},
        {"another notice dismissed", QStringLiteral("Share it with care."),
         ui::Notices::pdf(QStringLiteral("collection_report_masked")), {QStringLiteral("pdf_collection_report_full")}, true,
         QStringLiteral("pdf_collection_report_masked")},
        {"no key: the title's id", QStringLiteral("Careful."), std::nullopt, {}, true, QStringLiteral("pdf_collection_report")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The state is shared by all cases, so dismissals left by an earlier one are cleared
        // first.
        await(state.resetDismissedNotices());
        for (const QString& id : c.dismissed)
            await(state.dismissNotice(id));
        PdfOutputScreen* screen = show(c.warning, c.key);
        EXPECT_EQ(bannerShown(screen), c.shown);
        EXPECT_EQ(screen->noticeId(), c.noticeId);
        delete screen;
    }
}

TEST_F(PdfOutputScreenTest, gotItHidesTheBannerHereAndOnLaterScreensWithTheSameNotice)
{
    const QString id = ui::Notices::pdf(QStringLiteral("collection_report_full"));
    PdfOutputScreen* first = show(QStringLiteral("Full numbers."), id);
    ASSERT_TRUE(bannerShown(first));
    // The button's object name ends in the notice id, here got-it-pdf_collection_report_full.
    auto* gotIt = first->findChild<QPushButton*>(QStringLiteral("got-it-") + id);
    ASSERT_NE(gotIt, nullptr);
    gotIt->click();
    EXPECT_FALSE(bannerShown(first));
    // The first screen still exists, so the new one has to learn of the dismissal from the shared
    // state. The masked notice below was never dismissed and still shows.
    EXPECT_FALSE(bannerShown(show(QStringLiteral("Full numbers."), id)));
    EXPECT_TRUE(bannerShown(show(QStringLiteral("Masked."), ui::Notices::pdf(QStringLiteral("collection_report_masked")))));
}

TEST_F(PdfOutputScreenTest, savingWritesTheFileAndSaysSoOnce)
{
    PdfOutputScreen* screen = show();
    // The task is kept and awaited only once the dialog is answered. Awaiting it here would wait
    // for an answer that this same thread has yet to give.
    QCoro::Task<> saving = screen->save();
    QFileDialog* dialog = shownDialog();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(typedName(dialog), QStringLiteral("Quelbrook-inventory-2026-03-05.pdf"));
    // One hold while the dialog is open keeps the idle lock off; it has to be given back by the
    // time the task ends, whether the file was saved, the dialog cancelled or the copy failed.
    EXPECT_EQ(state.autoLockHolds(), 1);
    choose(dialog, temp.dir.path(), QStringLiteral("Quelbrook-inventory-2026-03-05.pdf"));
    await(std::move(saving));
    EXPECT_EQ(state.autoLockHolds(), 0);
    EXPECT_EQ(file_contents::of(temp.path(QStringLiteral("Quelbrook-inventory-2026-03-05.pdf"))), bytes);
    EXPECT_EQ(snacks.message(), PdfOutputScreen::savedSentence);
}

TEST_F(PdfOutputScreenTest, cancellingTheSaveDialogShowsNothing)
{
    PdfOutputScreen* screen = show();
    QCoro::Task<> saving = screen->save();
    QFileDialog* dialog = shownDialog();
    ASSERT_NE(dialog, nullptr);
    // Points the dialog at the empty temporary folder, where a file written in spite of the cancel
    // would be found below.
    dialog->setDirectory(temp.dir.path());
    press(dialog, QDialogButtonBox::Cancel);
    await(std::move(saving));
    EXPECT_FALSE(snacks.hasMessage());
    EXPECT_EQ(state.autoLockHolds(), 0);
    EXPECT_TRUE(file_contents::entriesOf(temp.dir.path()).isEmpty());
}

TEST_F(PdfOutputScreenTest, aFailingCopySaysTheSentenceAndKeepsTheOldFile)
{
    const QString target = temp.path(QStringLiteral("report.pdf"));
    file_contents::put(target, "last month's report");
    PdfOutputScreen* screen = show();
    // The report's file went from under the screen: the copy cannot read it.
    ASSERT_TRUE(QFile::remove(screen->file().path));
    QCoro::Task<> saving = screen->save();
    QFileDialog* dialog = shownDialog();
    ASSERT_NE(dialog, nullptr);
    // Set up before the name is chosen, because the question whether to replace report.pdf comes
    // up as a result of that choice.
    answerReplaceQuestionWith(dialog, QMessageBox::Yes);
    choose(dialog, temp.dir.path(), QStringLiteral("report.pdf"));
    await(std::move(saving));
    EXPECT_EQ(snacks.message(), PdfOutputScreen::failureSentence);
    EXPECT_EQ(state.autoLockHolds(), 0);
    // The old report has to survive although replacing it was confirmed: a copy that fails must
    // leave the target as it was.
    EXPECT_EQ(file_contents::of(target), QByteArray("last month's report"));
}

TEST_F(PdfOutputScreenTest, sharingSavesThroughTheSaveDialogWithoutAMessage)
{
    PdfOutputScreen* screen = show();
    QCoro::Task<> sharing = screen->share();
    QFileDialog* dialog = shownDialog();
    ASSERT_NE(dialog, nullptr);
    choose(dialog, temp.dir.path(), QStringLiteral("shared.pdf"));
    await(std::move(sharing));
    EXPECT_EQ(file_contents::of(temp.path(QStringLiteral("shared.pdf"))), bytes);
    // Sharing writes the same file as saving but does not show the saved sentence.
    EXPECT_FALSE(snacks.hasMessage());
}

TEST_F(PdfOutputScreenTest, leavingWhileTheSaveDialogIsOpenStillWritesTheFileButSaysNothing)
{
    PdfOutputScreen* screen = show();
    QCoro::Task<> saving = screen->save();
    QFileDialog* dialog = shownDialog();
    ASSERT_NE(dialog, nullptr);
    // The task is suspended in the dialog when its screen goes. It must not touch the screen
    // afterwards, and the report's file has to stay readable until the copy is made; only the
    // message is dropped.
    delete screen;
    choose(dialog, temp.dir.path(), QStringLiteral("late.pdf"));
    await(std::move(saving));
    EXPECT_EQ(file_contents::of(temp.path(QStringLiteral("late.pdf"))), bytes);
    EXPECT_FALSE(snacks.hasMessage());
}

namespace {

// The print dialog, waited for: it opens once the file has been read.
QPrintDialog* printDialog()
{
    // Stays null when no visible print dialog turns up within 10 seconds, so callers check the
    // result before using it.
    QPrintDialog* shown = nullptr;
    (void)QTest::qWaitFor([&] {
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            if (auto* dialog = qobject_cast<QPrintDialog*>(widget); dialog && dialog->isVisible())
                shown = dialog;
        }
        return shown != nullptr;
    }, 10000);
    return shown;
}

// Chooses the dialog's "Print to File (PDF)" printer, the one a machine without printers has,
// with the output file.
void choosePrintToFile(QPrintDialog* dialog, const QString& file)
{
    auto* printers = dialog->findChild<QComboBox*>(QStringLiteral("printers"));
    ASSERT_NE(printers, nullptr);
    // findText gives -1 when there is no such entry. A failed ASSERT here leaves only this helper,
    // and the calling test runs on.
    const int toFile = printers->findText(QStringLiteral("Print to File (PDF)"));
    ASSERT_GE(toFile, 0);
    printers->setCurrentIndex(toFile);
    auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("filename"));
    // Checked after the printer is chosen, since the file name can be typed only when the chosen
    // printer writes to a file.
    ASSERT_TRUE(name && name->isEnabled());
    name->setText(file);
}

// Presses the dialog's button from inside the running event loop, as a click on a display does.
void pressLater(QPrintDialog* dialog, QDialogButtonBox::StandardButton which)
{
    // Queued, so the click happens once doneWithin runs its event loop and not during this call.
    // With the dialog as the context object, the call is dropped if the dialog is destroyed first.
    QMetaObject::invokeMethod(
        dialog, [dialog, which] { dialog->findChild<QDialogButtonBox*>()->button(which)->click(); }, Qt::QueuedConnection);
}

// Runs the event loop until the task is done, for at most ms; true when it is.
bool doneWithin(const QCoro::Task<>& task, int ms)
{
    // Looks at the task every 10 ms and stops at the time limit, so a print that hangs fails the
    // test instead of blocking it as a bare await would. Both timers can end the loop, so the task
    // itself is asked again for the result.
    QEventLoop loop;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        if (task.isReady())
            loop.quit();
    });
    poll.start(10);
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
    return task.isReady();
}

} // namespace

// Printed to a file, the file is the report's own PDF, its text text: drawing every page as a
// picture made a 1,580-page report a file of 1.4 GB.
TEST_F(PdfOutputScreenTest, printingToAFileWritesThePdfItselfOrNothingWhenCancelled)
{
    // No printed pages means that no file may exist at all, which is what the cancelled case
    // expects.
    const struct {
        const char* name;
        QDialogButtonBox::StandardButton pressed;
        int printedPages;
    } cases[] = {{"printed", QDialogButtonBox::Ok, 2}, {"cancelled", QDialogButtonBox::Cancel, 0}};
    // Pages of 144 by 144 points are 2 inches square, unlike any usual paper, so output laid out
    // on the printer's own paper would show in the sizes.
    const QByteArray pages = samplePdf(2, QSizeF(144, 144));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto* screen = new PdfOutputScreen(state, QStringLiteral("NFA Report"), QStringLiteral("Quelbrook-NFA-2026-03-05.pdf"),
                                           await(reports::reportFileOf(pages)));
        window.layout()->addWidget(screen);
        window.show();
        // Each case has its own file, printed.pdf or cancelled.pdf; with a shared name the first
        // case's file would make the cancelled one look printed.
        const QString file = temp.path(QString::fromLatin1(c.name) + QStringLiteral(".pdf"));
        QCoro::Task<> printing = screen->print();
        QPrintDialog* dialog = printDialog();
        ASSERT_NE(dialog, nullptr);
        EXPECT_TRUE(dialog->isModal());
        choosePrintToFile(dialog, file);
        pressLater(dialog, c.pressed);
        // Comes before the await, which has no time limit of its own here; the await then takes
        // the finished task's result.
        ASSERT_TRUE(doneWithin(printing, 60000));
        await(std::move(printing));
        EXPECT_EQ(state.autoLockHolds(), 0);
        EXPECT_FALSE(snacks.hasMessage()) << snacks.message().toStdString();
        EXPECT_EQ(QFileInfo::exists(file), c.printedPages > 0);
        if (c.printedPages > 0) {
            // The output must equal the report byte for byte. The checks after it say what that
            // means: the text can be read on both pages, there are no pictures, and the page size
            // is kept.
            EXPECT_EQ(file_contents::of(file), pages);
            const PdfReadBack printed(file_contents::of(file));
            EXPECT_EQ(printed.pageCount(), c.printedPages);
            EXPECT_EQ(printed.imageCount(), 0);
            for (int page = 1; page <= c.printedPages; ++page)
                EXPECT_EQ(printed.text(page).trimmed(), QStringLiteral("Sample page %1").arg(page));
            for (const QSizeF& size : printed.pageSizes())
                EXPECT_EQ(size.toSize(), QSize(144, 144));
        }
        delete screen;
    }
}

TEST_F(PdfOutputScreenTest, printingHoldsTheIdleLockOffUntilThePrintDialogIsDoneEvenAfterTheScreenIsLeft)
{
    for (const bool leave : {false, true}) {
        SCOPED_TRACE(leave);
        PdfOutputScreen* screen = show();
        QCoro::Task<> printing = screen->print();
        QPrintDialog* dialog = printDialog();
        ASSERT_NE(dialog, nullptr);
        // The hold is taken by the time the dialog is up, and leaving the screen must not lose
        // track of it: it drops to 0 only after the dialog is done.
        EXPECT_EQ(state.autoLockHolds(), 1);
        if (leave)
            delete screen;
        // In the second round the screen is already deleted, so the dialog has to live on without
        // it, and its answer must still end the task.
        dialog->reject();
        await(std::move(printing));
        EXPECT_EQ(state.autoLockHolds(), 0);
        EXPECT_FALSE(snacks.hasMessage());
        // With leave set, the screen was deleted above; deleting it here as well would free it
        // twice.
        if (!leave)
            delete screen;
    }
}

#endif // Q_OS_WIN
