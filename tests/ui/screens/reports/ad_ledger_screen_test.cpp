/*
 * Drives the ledger page from saved records to what the user gets: the list on the page, a PDF, a
 * saved CSV or a shared CSV. Most tests save records, open the page, wait for the list's line to
 * fill and then compare texts, files or messages. A page is busy while an action runs, so tests
 * that go on to another action wait for isBusy to clear first. Two tests fill the database with
 * many records and watch the UI thread for long gaps, and the last two make reading fail. QtGlobal
 * is included ahead of the check because it defines Q_OS_WIN.
 */
#include <QtGlobal>

#ifndef Q_OS_WIN

#include "app/ui/screens/reports/ad_ledger_screen.h"

#include "app/reports/ad_ledger_report.h"
#include "app/services/csv/csv_bytes.h"
#include "app/services/csv/csv_codec.h"
#include "app/ui/screens/reports/ad_ledger_list.h"
#include "app/ui/screens/reports/ledger_entries_model.h"
#include "app/ui/screens/reports/ledger_entry_delegate.h"
#include "app/util/value_format.h"
#include "support/collection_fixture.h"
#include "support/file_contents.h"
#include "support/file_dialog_driver.h"
#include "support/many_records.h"
#include "support/pdf_read_back.h"
#include "support/report_moment.h"
#include "support/temp_dir.h"
#include "support/ui_gap_watch.h"
#include "ui/screens/reports/report_screen_fixture.h"

#include <QLabel>
#include <QListView>
#include <QProgressBar>
#include <QPushButton>
#include <QScopeGuard>
#include <QWindow>

#include <algorithm>

using ui::AdLedgerScreen;
using namespace dialog_driver;

namespace {

class AdLedgerScreenTest : public ReportScreenFixture {
protected:
    static QPushButton* button(AdLedgerScreen* screen, const char* name)
    {
        return screen->findChild<QPushButton*>(QString::fromLatin1(name));
    }
    // The texts of the list area once it has been read.
    QStringList listTexts(AdLedgerScreen* screen)
    {
        // An empty line means that the reading has not ended. The wait's result is not checked
        // here: if ten seconds pass without a line, the caller's comparison fails on an empty
        // first text.
        auto* list = screen->findChild<ui::AdLedgerList*>();
        (void)QTest::qWaitFor([&] { return !list->line().isEmpty(); }, 10000);
        // The summary line comes first, then a title and a subtitle for each entry, so three
        // entries give 1 + 3 x 2 = 7 texts. With no entries, or after a failed read, the line is
        // the whole list.
        return QStringList{list->line()} + list->entries();
    }
    // Saves four records of which three belong in the ledger; the last is deleted again and must
    // not show. They are saved out of date order, 2021 before 2015, so the right order can't come
    // from the order of saving.
    void saveSample()
    {
        // The make, serial number and shop begin with =, - and +, which a spreadsheet would take
        // for the start of a formula. The list shows them as they are; the CSV test checks that
        // they are guarded there.
        save(models::firearmKind(), {{"make", "=cmd|' /C calc'!A0"}, {"model", "Evil"}, {"serialNumber", "-X1"},
                                     {"purchaseDate", localMs(2021, 4, 2)}, {"purchasePlace", "+Shop"}});
        // Archived, yet still part of the ledger. It has a buyer but no date of disposal, which
        // the list shows as "Out: - to Pat Buyer".
        save(models::firearmKind(), {{"make", "Colt"}, {"model", "Python"}, {"serialNumber", "CP123456"},
                                     {"purchaseDate", localMs(2015, 1, 9)}, {"archived", true}, {"disposedToName", "Pat Buyer"},
                                     {"disposedToIdType", "DL"}, {"disposedToIdNumber", "D99"}});
        save(models::suppressorKind(), {{"make", "SilencerCo"}, {"model", "Omega"}});
        const QString deleted = save(models::firearmKind(), {{"make", "Deleted"}, {"model", "Gun"}});
        await(models::firearmKind().repo(*state.db()).softDelete(deleted));
    }

    TempDir temp;
    LinuxPickerInPlace picker;
};

} // namespace

TEST_F(AdLedgerScreenTest, theListShowsEveryRecordOnceOldestFirst)
{
    saveSample();
    auto* screen = open<AdLedgerScreen>();
    const QStringList texts = listTexts(screen);
    // Dated entries come first, 2015 before 2021, and the suppressor without a date comes last.
    // The buyer's ID was saved but is not in the text, as the C&R setting is off here.
    const QStringList expected{QStringLiteral("3 entries"),
                               QStringLiteral("Colt Python"),
                               QStringLiteral("S/N CP123456\nIn: Jan 9, 2015\nOut: - to Pat Buyer"),
                               QStringLiteral("=cmd|' /C calc'!A0 Evil"),
                               QStringLiteral("S/N -X1\nIn: Apr 2, 2021 from +Shop"),
                               QStringLiteral("SilencerCo Omega"),
                               QStringLiteral("In: -")};
    EXPECT_EQ(texts, expected);
    for (const QLabel* label : screen->findChildren<QLabel*>())
        EXPECT_FALSE(label->text().contains(QStringLiteral("C&R setting"))) << label->text().toStdString();
    // Read once: a record saved now does not show until the page is opened again.
    save(models::firearmKind(), {{"make", "Later"}, {"model", "One"}});
    // Gives a late refresh the time to arrive, so that the second comparison would catch it.
    QTest::qWait(50);
    EXPECT_EQ(listTexts(screen), expected);
}

// The entries are rows of a model that the list view paints, each with its texts and, as its tool
// tip, the whole entry; the view is as tall as its entries.
TEST_F(AdLedgerScreenTest, theEntriesAreRowsOfAModelThatTheViewPaints)
{
    saveSample();
    auto* screen = open<AdLedgerScreen>();
    listTexts(screen);
    auto* view = screen->findChild<QListView*>(QStringLiteral("ad-ledger-entries"));
    ASSERT_NE(view, nullptr);
    auto* model = qobject_cast<ui::LedgerEntriesModel*>(view->model());
    ASSERT_NE(model, nullptr);
    ASSERT_EQ(model->rowCount(), 3);
    const QModelIndex colt = model->index(0, 0);
    EXPECT_EQ(colt.data(Qt::DisplayRole).toString(), QStringLiteral("Colt Python"));
    EXPECT_EQ(colt.data(ui::LedgerEntryDelegate::subtitleRole).toString(),
              QStringLiteral("S/N CP123456\nIn: Jan 9, 2015\nOut: - to Pat Buyer"));
    EXPECT_EQ(colt.data(Qt::ToolTipRole).toString(),
              QStringLiteral("Colt Python\nS/N CP123456\nIn: Jan 9, 2015\nOut: - to Pat Buyer"));
    // The suppressor has no serial number, so its subtitle is the one line "In: -", while the
    // first entry has three lines.
    EXPECT_EQ(model->index(2, 0).data(ui::LedgerEntryDelegate::subtitleLinesRole).toInt(), 1);
    // The entries have from one to three subtitle lines and so differ in height, which is why the
    // hints are added row by row instead of multiplying one of them.
    int height = 0;
    for (int row = 0; row < model->rowCount(); ++row)
        height += view->sizeHintForRow(row);
    EXPECT_EQ(view->height(), height);
    // Each entry is known by its record: the kind and the record's id.
    EXPECT_TRUE(model->rows().front()->key.startsWith(QStringLiteral("firearm:")));
    EXPECT_TRUE(model->rows().back()->key.startsWith(QStringLiteral("suppressor:")));
}

// The records are read, made into rows and written out as entries off the UI thread: the window
// goes on answering while a ledger of tens of thousands of entries comes in, and after it.
TEST_F(AdLedgerScreenTest, aLargeLedgerOpensWithoutHoldingUpTheWindow)
{
    // The helper decides the size for the build, so the expectations below use this count and not
    // 40,000.
    const int firearms = inputSizedForThisBuild(40'000);
    saveMany(*state.db(), models::firearmKind(), firearms, [](int i) {
        // The remainders make values repeat while the models stay distinct. For i = 301 the record
        // is Make 1, Model 301, bought on 22 February 2001 at Shop 21. Days end at 28, so each
        // date exists in its month.
        return data::Record{{"make", QStringLiteral("Make %1").arg(i % 300)},
                            {"model", QStringLiteral("Model %1").arg(i)},
                            {"serialNumber", QStringLiteral("SN%1").arg(i)},
                            {"purchaseDate", localMs(2000 + i % 25, 1 + i % 12, 1 + i % 28)},
                            {"purchasePlace", QStringLiteral("Shop %1").arg(i % 40)}};
    });
    // Started after the records are saved, so that the saving is not measured, and before the page
    // is opened, so that the whole opening is.
    const UiGapWatch gaps;
    auto* screen = open<AdLedgerScreen>();
    auto* list = screen->findChild<ui::AdLedgerList*>();
    // Reading tens of thousands of firearms on a busy machine takes a while: the test is that the
    // window answers meanwhile, not how soon the entries come.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !list->line().isEmpty(); }, 120'000));
    QTest::qWait(50);
    EXPECT_EQ(list->line(), formatCount(firearms, QStringLiteral("entry"), QStringLiteral("entries")));
    EXPECT_LT(gaps.longestOwnMs(), kBlockedEventLoopMs);
    // The page is closed under the same watch, so that letting go of a large ledger counts as
    // well.
    navigator.pop();
    QTest::qWait(50);
    EXPECT_LT(gaps.longestOwnMs(), kBlockedEventLoopMs);
}

// The rows the PDF and the CSV are made from are sorted off the UI thread: tens of thousands of
// undated firearms with long names, sorted by them, leave the window answering.
TEST_F(AdLedgerScreenTest, theRowsOfALargeLedgerAreSortedWithoutHoldingUpTheWindow)
{
    const int firearms = inputSizedForThisBuild(40'000);
    // Without purchase dates the order falls to the names. The models count down as i goes up, so
    // the records are not saved in sorted order, and the long shared beginnings make each
    // comparison run through many letters.
    saveMany(*state.db(), models::firearmKind(), firearms, [count = firearms](int i) {
        return data::Record{
            {"make", QStringLiteral("Manufacturer and Importer of Fine Sporting Arms %1").arg(i % 300)},
            {"model", QStringLiteral("Model with a Long Descriptive Name %1").arg(count - i)}};
    });
    const UiGapWatch gaps;
    const std::vector<reports::LedgerRow> rows = await(reports::readLedgerRows(state.db(), false));
    EXPECT_LT(gaps.longestOwnMs(), kBlockedEventLoopMs);
    ASSERT_EQ(rows.size(), std::size_t(firearms));
    // Compares as the rows are expected to be sorted: make and model joined, without regard to
    // case. Numbers compare as text, so "Name 10" comes before "Name 2".
    const auto name = [](const reports::LedgerRow& row) { return (row.manufacturer + row.model).toLower(); };
    EXPECT_TRUE(std::is_sorted(rows.begin(), rows.end(), [&](const reports::LedgerRow& a, const reports::LedgerRow& b) {
        return name(a) < name(b);
    }));
}

// A page closed while its entries are read lets them go when they come.
TEST_F(AdLedgerScreenTest, aPageClosedWhileReadingTakesNothingWhenTheEntriesCome)
{
    saveMany(*state.db(), models::firearmKind(), 500, [](int i) {
        return data::Record{{"make", QStringLiteral("Make %1").arg(i)}, {"model", QStringLiteral("Model")}};
    });
    // QPointer turns null when the page is destroyed, so the test can wait for that without
    // touching a dead object.
    QPointer<AdLedgerScreen> screen = open<AdLedgerScreen>();
    navigator.pop();
    EXPECT_TRUE(QTest::qWaitFor([&] { return screen.isNull(); }, 5000));
    // Each round sends an empty job to the database and then runs the waiting events, which gives
    // the closed page's read the chance to end and hand over its result. The check is that this
    // does no harm: nothing crashes, and a page opened afterwards lists all 500.
    for (int round = 0; round < 5; ++round) {
        await(state.db()->run([](data::Connection&) { return 0; }));
        QCoreApplication::processEvents();
    }
    auto* again = open<AdLedgerScreen>();
    EXPECT_EQ(listTexts(again).front(), QStringLiteral("500 entries"));
}

TEST_F(AdLedgerScreenTest, theDisclaimerCardGoesForGoodWithGotIt)
{
    auto* screen = open<AdLedgerScreen>();
    EXPECT_EQ(listTexts(screen), QStringList{ui::AdLedgerList::emptySentence});
    auto* card = screen->findChild<QWidget*>(QStringLiteral("ad-disclaimer-card"));
    ASSERT_TRUE(card->isVisible());
    screen->findChild<QPushButton*>(QStringLiteral("got-it-ad_ledger_disclaimer"))->click();
    EXPECT_TRUE(QTest::qWaitFor([&] { return !card->isVisible(); }, 5000));
    navigator.pop();
    // A second page is built from the same state, so a hidden card here shows that the choice was
    // kept beyond the first page's widgets.
    auto* again = open<AdLedgerScreen>();
    QTest::qWait(10);
    // The card is still created and merely hidden, so the lookup has to find it even after it was
    // dismissed.
    EXPECT_FALSE(again->findChild<QWidget*>(QStringLiteral("ad-disclaimer-card"))->isVisible());
}

TEST_F(AdLedgerScreenTest, createPdfOpensTheFullLedgerWithTheCurioRelicTitle)
{
    saveSample();
    // Set before the page is opened. The setting shows in three places checked below: the buyer's
    // ID in the list, the note on the columns, and the PDF's heading "Disposed to (DOB / ID)".
    await(state.setCrLicense(true));
    auto* screen = open<AdLedgerScreen>();
    EXPECT_TRUE(listTexts(screen).contains(QStringLiteral("S/N CP123456\nIn: Jan 9, 2015\nOut: - to Pat Buyer; ID DL D99")));
    // Finds the note by its opening word. Without such a label the result is empty and the check
    // below fails.
    const auto columnsNote = [screen] {
        for (const QLabel* label : screen->findChildren<QLabel*>()) {
            if (label->text().startsWith(QStringLiteral("Columns: ")))
                return label->text();
        }
        return QString();
    };
    EXPECT_TRUE(columnsNote().contains(QStringLiteral("Disposed to (with DOB and ID - C&R setting is on). Archived items")));
    // Return goes to the page itself and not to a button, so it starts the page's default action,
    // the PDF.
    QTest::keyClick(screen, Qt::Key_Return);
    ui::PdfOutputScreen* output = awaitOutput();
    ASSERT_NE(output, nullptr) << snacks.message().toStdString();
    // The page stays busy for as long as the finished PDF lies on top of it, and its buttons come
    // back once that is popped.
    EXPECT_FALSE(button(screen, "ad-save-csv")->isEnabled());
    EXPECT_EQ(output->title(), QStringLiteral("A&D Ledger"));
    EXPECT_EQ(output->fileName(), QStringLiteral("Quelbrook-AD-ledger-2026-03-05.pdf"));
    EXPECT_EQ(output->noticeId(), QStringLiteral("pdf_ad_ledger"));
    const PdfReadBack back(file_contents::of(output->file().path));
    EXPECT_TRUE(back.lineWith(QStringLiteral("Manufacturer/Importer")).endsWith(QStringLiteral("Disposed to (DOB / ID)")));
    EXPECT_TRUE(back.text().contains(QStringLiteral("CP123456")));
    EXPECT_TRUE(back.text().contains(QStringLiteral("3 entries.")));
    navigator.pop();
    EXPECT_TRUE(QTest::qWaitFor([&] { return !screen->isBusy(); }, 5000));
    EXPECT_TRUE(button(screen, "ad-create-pdf")->isEnabled());
}

// The dialog suggests the dated name; "Saved " names the file written, under the name typed.
TEST_F(AdLedgerScreenTest, saveCsvWritesTheGuardedLedgerAndSaysSaved)
{
    saveSample();
    auto* screen = open<AdLedgerScreen>();
    listTexts(screen);
    const QString name = QStringLiteral("my-ledger.csv");
    button(screen, "ad-save-csv")->click();
    QFileDialog* dialog = nullptr;
    // The condition also stores the dialog it finds, so the pointer is set as soon as the wait
    // succeeds.
    ASSERT_TRUE(QTest::qWaitFor([&] { return (dialog = shownDialog()) != nullptr; }, 10000));
    EXPECT_EQ(typedName(dialog), QStringLiteral("Quelbrook-AD-ledger-2026-03-05.csv"));
    choose(dialog, temp.dir.path(), name);
    EXPECT_TRUE(QTest::qWaitFor([&] { return snacks.hasMessage(); }, 10000));
    EXPECT_EQ(snacks.message(), QStringLiteral("Saved ") + name);
    const QByteArray bytes = file_contents::of(temp.path(name));
    // These three bytes are the UTF-8 byte order mark, by which spreadsheet programs recognise the
    // encoding.
    ASSERT_TRUE(bytes.startsWith("\xEF\xBB\xBF"));
    const services::csv::CsvRows rows = services::csv::csvDecode(services::csv::decodeCsvBytes(bytes));
    // Three entries make five rows: row 1 holds the column headings, with one row above it, and
    // the entries start at row 2.
    ASSERT_EQ(rows.size(), 5);
    EXPECT_EQ(rows.at(1).last(), QStringLiteral("Disposed to"));
    EXPECT_EQ(rows.at(2).mid(0, 3), (QStringList{"Colt", "Python", "CP123456"}));
    // A text beginning with =, - or + gets an apostrophe in front, so that a spreadsheet keeps it
    // as text: "-X1" becomes "'-X1". "Evil" needs none and stays as it is, missing values stay
    // empty, and the date is written year first.
    EXPECT_EQ(rows.at(3), (QStringList{"'=cmd|' /C calc'!A0", "Evil", "'-X1", "", "", "2021-04-02", "'+Shop", "", ""}));
    // The fourth column says "Suppressor" here, while for the firearm in the row above it is
    // empty.
    EXPECT_EQ(rows.at(4).mid(0, 4), (QStringList{"SilencerCo", "Omega", "", "Suppressor"}));
}

TEST_F(AdLedgerScreenTest, aCancelledDialogOrAShareShowsNoSavedMessage)
{
    auto* screen = open<AdLedgerScreen>();
    // Both buttons open a file dialog. Saving is cancelled and sharing is carried through, and
    // neither may show a message.
    for (const char* name : {"ad-save-csv", "ad-share-csv"}) {
        SCOPED_TRACE(name);
        snacks.clear();
        // Enter on a focused button presses that button, not the page's default.
        button(screen, name)->setFocus();
        QTest::keyClick(button(screen, name), Qt::Key_Return);
        QFileDialog* dialog = nullptr;
        ASSERT_TRUE(QTest::qWaitFor([&] { return (dialog = shownDialog()) != nullptr; }, 10000));
        if (QByteArray(name) == "ad-save-csv") {
            // The dialog is pointed at the test's folder before it is cancelled, so that a file
            // written in spite of the cancel would show up in the listing at the end.
            dialog->setDirectory(temp.dir.path());
            press(dialog, QDialogButtonBox::Cancel);
        } else {
            choose(dialog, temp.dir.path(), typedName(dialog));
        }
        EXPECT_TRUE(QTest::qWaitFor([&] { return !screen->isBusy(); }, 10000));
        EXPECT_FALSE(snacks.hasMessage()) << snacks.message().toStdString();
    }
    // The one file is the shared one, under the suggested name; the cancelled save left nothing.
    EXPECT_EQ(file_contents::entriesOf(temp.dir.path()), QStringList{QStringLiteral("Quelbrook-AD-ledger-2026-03-05.csv")});
}

// While the save dialog is open nothing of the window under it takes input, as the window system
// delivers it: neither the back arrow nor the back keys close the page under the dialog.
TEST_F(AdLedgerScreenTest, theSaveDialogIsModalToTheWindowSoThePageUnderItStays)
{
    QApplication::setActiveWindow(&navigator);
    auto* screen = open<AdLedgerScreen>();
    QWindow* window = navigator.windowHandle();
    QWidget* back = screen->findChild<QWidget*>(QStringLiteral("backButton"));
    ASSERT_NE(back, nullptr);
    // The clicks go to the whole window, so the arrow's centre is needed in the navigator's
    // coordinates.
    const QPoint backAt = back->mapTo(&navigator, back->rect().center());
    button(screen, "ad-save-csv")->click();
    QFileDialog* dialog = nullptr;
    ASSERT_TRUE(QTest::qWaitFor([&] { return (dialog = shownDialog()) != nullptr; }, 10000));
    EXPECT_EQ(dialog->parentWidget(), &navigator);
    EXPECT_EQ(dialog->windowModality(), Qt::WindowModal);

    // Click and keys are sent to the window and not to a widget, so that they pass through Qt's
    // blocking of windows under a modal dialog. An event sent straight to the arrow would not test
    // that.
    QTest::mouseClick(window, Qt::LeftButton, {}, backAt);
    QTest::keyClick(window, Qt::Key_Escape);
    QTest::keyClick(window, Qt::Key_Left, Qt::AltModifier);
    QCoreApplication::processEvents();
    EXPECT_EQ(navigator.currentPage(), screen);
    EXPECT_EQ(shownDialog(), dialog);

    press(dialog, QDialogButtonBox::Cancel);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !screen->isBusy(); }, 10000));
    // The same click in the same place closes the page once the dialog is gone. This proves that
    // the first click was aimed at the arrow and was held back by the dialog.
    QTest::mouseClick(window, Qt::LeftButton, {}, backAt);
    EXPECT_TRUE(QTest::qWaitFor([&] { return navigator.depth() == 1; }, 2000));
}

TEST_F(AdLedgerScreenTest, aFailedFirstLoadSaysSoInTheListAndTheButtonsStayUsable)
{
    // A separate state that is given no PIN and is not unlocked. Reading the ledger through it
    // fails, which is what this test needs.
    AppState closed{AppState::Options{store, scheduler->clock(), scheduler, 1000}};
    auto* screen = new AdLedgerScreen(closed);
    navigator.push(screen);
    // The page goes before the state it was made with.
    const auto gone = qScopeGuard([&] {
        // The guard is declared after the state, and locals are destroyed in reverse order, so it
        // runs first, even when an assertion ends the test early. The posted deletions are carried
        // out at once, as otherwise the page could outlive the state it refers to.
        navigator.pop();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    });
    EXPECT_EQ(listTexts(screen), QStringList{ui::AdLedgerList::unreadableSentence});
    for (const char* name : {"ad-create-pdf", "ad-save-csv", "ad-share-csv"})
        EXPECT_TRUE(button(screen, name)->isEnabled()) << name;
    button(screen, "ad-create-pdf")->click();
    EXPECT_TRUE(QTest::qWaitFor([&] { return snacks.hasMessage(); }, 5000));
    EXPECT_EQ(snacks.message(), AdLedgerScreen::pdfFailureSentence);
    // The PDF action has to be over before the next button is pressed.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !screen->isBusy(); }, 5000));
    button(screen, "ad-save-csv")->click();
    // Waits for the sentence itself and not for just any message, because the one about the PDF
    // may still be showing.
    EXPECT_TRUE(QTest::qWaitFor([&] { return snacks.message() == AdLedgerScreen::csvFailureSentence; }, 5000));
}

TEST_F(AdLedgerScreenTest, aDateBeyondTheRangeOfDatesEndsEachActionInItsSentence)
{
    save(models::firearmKind(), {{"make", "Colt"}, {"model", "Python"}});
    // The date is put straight into the table, past the record that the fixture would save. One
    // such date is enough to make the whole list unreadable, not just its own entry.
    runOn(*state.db(), [](data::Connection& c) {
        c.exec(QStringLiteral("UPDATE firearms SET purchase_date = '+280000-01-01T12:00:00.000Z'"));
    });
    auto* screen = open<AdLedgerScreen>();
    EXPECT_EQ(listTexts(screen), QStringList{ui::AdLedgerList::unreadableSentence});
    const struct {
        const char* button;
        QString sentence;
    } cases[] = {{"ad-create-pdf", AdLedgerScreen::pdfFailureSentence}, {"ad-save-csv", AdLedgerScreen::csvFailureSentence}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.button);
        snacks.clear();
        button(screen, c.button)->click();
        EXPECT_TRUE(QTest::qWaitFor([&] { return snacks.hasMessage(); }, 5000));
        EXPECT_EQ(snacks.message(), c.sentence);
        EXPECT_TRUE(QTest::qWaitFor([&] { return !screen->isBusy(); }, 5000));
        // The CSV action fails before it gets as far as asking for a file, so the user is not made
        // to choose a name for nothing.
        EXPECT_EQ(shownDialog(), nullptr);
    }
}

#endif // Q_OS_WIN
