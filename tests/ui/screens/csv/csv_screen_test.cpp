/*
 * Drives the CSV page through its buttons, sheets and file dialogs, and checks what reaches the
 * screen, the disk and the collection. An export or a template goes from its button to a modal
 * sheet, then to the save dialog and last to a snack message; an import goes from the picked file
 * to a preview page and, once confirmed, to the database. The rounds of a looping test share one
 * navigator, snack display, database and folder, so they take their pages off again, and those
 * that read a snack clear it first: a leftover would end the next wait at once. Waits have a time
 * limit and may come back empty-handed, so most results are checked for null before use.
 */
#include "app/ui/screens/csv/csv_screen.h"

#include "app/services/csv/csv_codec.h"
#include "app/ui/widgets/app_bar.h"
#include "app/ui/widgets/app_dropdown.h"
#include "support/applied_theme.h"
#include "support/many_records.h"
#include "support/ui_gap_watch.h"
#include "ui/screens/csv/csv_screen_fixture.h"

#include <QCheckBox>
#include <QLabel>
#include <QMimeDatabase>
#include <QProgressBar>
#include <QScopeGuard>
#include <QSemaphore>

#include <algorithm>

using ui::CsvImportScreen;
using ui::CsvScreen;

namespace {

class CsvScreenTest : public CsvScreenFixture {
protected:
    CsvScreen* openScreen() { return open<CsvScreen>(); }
    // Finds the entry by the kind's id, so the order of the dropdown may change freely. An id that
    // is not in the list picks nothing and leaves the former kind chosen, which shows only in the
    // checks of the calling test.
    void chooseKind(CsvScreen* screen, const models::TableItemKind& kind)
    {
        auto* choice = control<ui::AppDropdown>(screen, QStringLiteral("csv-import-kind"));
        const auto& items = choice->items();
        for (int index = 0; index < items.size(); ++index) {
            if (items.at(index).value == kind.id())
                choice->pickIndex(index);
        }
    }
    // Presses the button, takes "Save to a folder…" on the sheet and saves into the folder under
    // the name the dialog suggests; gives that name.
    QString saveThroughSheet(QPushButton* button)
    {
        button->click();
        ui::ModalPanel* sheet = awaitPanel();
        // The ASSERT macros return without a value and cannot stand in a method that gives a
        // QString, so a missing sheet or dialog is reported with EXPECT and left by hand. The
        // empty name then fails the caller's comparison too.
        EXPECT_NE(sheet, nullptr);
        if (!sheet)
            return {};
        control<QAbstractButton>(sheet->content(), QStringLiteral("deliver-save"))->click();
        QFileDialog* dialog = awaitDialog();
        EXPECT_NE(dialog, nullptr);
        if (!dialog)
            return {};
        // Read while the dialog is still open. The answered dialog does not prove that the file is
        // written, so callers wait for the "Saved" snack before they read it.
        const QString name = dialog_driver::typedName(dialog);
        dialog_driver::choose(dialog, folder.dir.path(), name);
        return name;
    }
};

} // namespace

TEST_F(CsvScreenTest, aRefusedFileSaysWhyAndOpensNoImport)
{
    // The first file has 5,242,881 bytes, one more than 5 × 1024 × 1024. A header alone and no
    // bytes at all get the same message, since both lack a data row.
    const struct {
        const char* name;
        QByteArray bytes;
        bool removedAfterPicking;
        const char* message;
    } cases[] = {
        {"big.csv", QByteArray(5 * 1024 * 1024 + 1, 'x'), false, "That file is too big for a CSV import (over 5 MB)."},
        {"header.csv", "Make,Model\r\n", false, "The file needs a header row and at least one data row."},
        {"empty.csv", "", false, "The file needs a header row and at least one data row."},
        {"gone.csv", "Make,Model\r\nColt,Python\r\n", true, "Could not read that file."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // awaitSnack returns at once when a message is already there, so without this the second
        // round would read the first one's refusal.
        snacks.clear();
        auto* screen = openScreen();
        control(screen, QStringLiteral("csv-import"))->click();
        pick(QString::fromLatin1(c.name), c.bytes);
        // The file must exist while the dialog takes it and be gone when the screen reads it, so
        // it is removed right after the pick and before the wait below lets the event loop run.
        if (c.removedAfterPicking)
            QFile::remove(folder.path(QString::fromLatin1(c.name)));
        EXPECT_EQ(awaitSnack(), QString::fromUtf8(c.message));
        // A refusal leaves the same page in front and ready for another try.
        EXPECT_EQ(navigator.currentPage(), screen);
        EXPECT_FALSE(screen->isBusy());
        navigator.pop();
    }
}

TEST_F(CsvScreenTest, exportSavesTheKindsRecordsUnderTheDatedNameMaskedOnRequest)
{
    save(models::firearmKind(), {{"make", "Colt"}, {"model", "Python"}, {"serialNumber", "AB12345678"}});
    // An archived record belongs in the export as well; the row count and the search for "Mauser"
    // below depend on it.
    save(models::firearmKind(), {{"make", "Mauser"}, {"model", "K98"}, {"archived", true}});
    // Masking keeps the last four characters of the serial number, so AB12345678 becomes ****5678,
    // and it adds "-masked" to the file name.
    const struct {
        bool mask;
        const char* fileName;
        const char* serialShown;
    } cases[] = {
        {false, "Quelbrook-firearm-2026-03-05.csv", "AB12345678"},
        {true, "Quelbrook-firearm-2026-03-05-masked.csv", "****5678"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fileName);
        snacks.clear();
        auto* screen = openScreen();
        control<QCheckBox>(screen, QStringLiteral("csv-mask"))->setChecked(c.mask);
        EXPECT_EQ(saveThroughSheet(control(screen, QStringLiteral("export-firearm"))), QString::fromLatin1(c.fileName));
        EXPECT_EQ(awaitSnack(), QStringLiteral("Saved ") + QString::fromLatin1(c.fileName));
        const QByteArray bytes = file_contents::of(folder.path(QString::fromLatin1(c.fileName)));
        // The file starts with the three bytes of the UTF-8 byte order mark. This has to be
        // certain before mid(3) cuts them off, or the cut would take real text and the "ID"
        // heading would not match.
        ASSERT_TRUE(bytes.startsWith("\xEF\xBB\xBF"));
        const services::csv::CsvRows rows = services::csv::csvDecode(QString::fromUtf8(bytes.mid(3)));
        // One header row and two records. It is an ASSERT because rows[0] is read next.
        ASSERT_EQ(rows.size(), 3);
        EXPECT_EQ(rows[0].first(), QStringLiteral("ID"));
        const QString all = QString::fromUtf8(bytes);
        EXPECT_TRUE(all.contains(QStringLiteral("Colt")));
        EXPECT_TRUE(all.contains(QStringLiteral("Mauser")));
        EXPECT_TRUE(all.contains(QString::fromLatin1(c.serialShown)));
        // The full number must be missing when masked and present when not. Finding the masked
        // form alone would not show that the full one is absent elsewhere in the file.
        EXPECT_EQ(c.mask, !all.contains(QStringLiteral("AB12345678")));
        navigator.pop();
    }
}

// The records are named with their trusts, written as the file's text and let go off the UI
// thread: exporting tens of thousands of firearms leaves the window answering, and the file holds
// every one of them. The window is watched while the export works: from the press until the sheet
// offers the file, and from the choice of a folder until the file is saved. The file dialog's own
// start is left out, as no user chooses a folder the moment it shows: the first dialog of a process
// also reads the system's file types (a quarter of a second in the sanitized build), so they are
// read beforehand.
TEST_F(CsvScreenTest, exportingALargeCollectionLeavesTheWindowAnswering)
{
    const int firearms = inputSizedForThisBuild(40'000);
    // Model, serial number and notes differ on every record, while makes repeat after 300 and
    // shops after 40.
    saveMany(*state.db(), models::firearmKind(), firearms, [](int i) {
        return data::Record{{"make", QStringLiteral("Manufacturer of Fine Sporting Arms %1").arg(i % 300)},
                            {"model", QStringLiteral("Model with a Long Descriptive Name %1").arg(i)},
                            {"serialNumber", QStringLiteral("SN%1").arg(i)},
                            {"caliber", QStringLiteral("9mm Luger")},
                            {"purchasePlace", QStringLiteral("Shop %1").arg(i % 40)},
                            {"notes", QStringLiteral("Kept in the safe, cleaned after every range day, %1").arg(i)}};
    });
    (void)QMimeDatabase().mimeTypeForFile(folder.path(QStringLiteral("any.csv"))).comment();
    auto* screen = openScreen();
    double longestOwnMs = 0;
    {
        // Each watch lives in a block of its own, so the opening of the file dialog between the
        // two blocks is measured by neither.
        const UiGapWatch gaps;
        control(screen, QStringLiteral("export-firearm"))->click();
        ASSERT_TRUE(QTest::qWaitFor([&] { return navigator.findChild<ui::ModalPanel*>() != nullptr; }, 120'000));
        // The wait above ends as soon as the sheet exists. A little more of the event loop lets
        // work that comes with its appearance count as well.
        QTest::qWait(50);
        longestOwnMs = gaps.longestOwnMs();
    }
    control<QAbstractButton>(navigator.findChild<ui::ModalPanel*>()->content(), QStringLiteral("deliver-save"))->click();
    QFileDialog* dialog = awaitDialog();
    ASSERT_NE(dialog, nullptr);
    const QString name = dialog_driver::typedName(dialog);
    {
        const UiGapWatch gaps;
        dialog_driver::choose(dialog, folder.dir.path(), name);
        EXPECT_EQ(awaitSnack(), QStringLiteral("Saved ") + name);
        QTest::qWait(50);
        // The worse of the two phases is kept, so the one limit below applies to both.
        longestOwnMs = std::max(longestOwnMs, gaps.longestOwnMs());
    }
    EXPECT_LT(longestOwnMs, kBlockedEventLoopMs);
    const QByteArray bytes = file_contents::of(folder.path(name));
    // A header and one row for each record: 40,000 firearms give 40,001 rows.
    EXPECT_EQ(services::csv::csvDecode(QString::fromUtf8(bytes.mid(3))).size(), firearms + 1);
}

// While an export reads the records and makes the file's text, the screen is busy: the thin bar
// shows at the top of the list, the import waits, and more presses of the entries, of that kind or
// another, make no second file. The one file's sheet then comes, the screen no longer busy.
TEST_F(CsvScreenTest, whileAnExportIsMadeTheBarShowsAndTheEntriesDoNothing)
{
    save(models::firearmKind(), {{"make", "Colt"}, {"model", "Python"}});
    save(models::bowKind(), {{"make", "Hoyt"}, {"model", "Carbon"}});
    auto* screen = openScreen();
    auto* bar = control<QProgressBar>(screen, QStringLiteral("csv-busy"));
    ASSERT_NE(bar, nullptr);
    EXPECT_FALSE(bar->isVisible());
    // However the test ends, the exports it started end with it, their sheets closed: one still
    // reading once the collection has closed would fail in the next test.
    const auto settle = qScopeGuard([&] {
        // Each round waits for an empty database job, then lets the UI thread act on the results
        // and closes a sheet that came of them. One pass would not do, as an export goes back and
        // forth between the two and its sheet comes last. The inner block's guard frees the worker
        // before this one runs; with the worker still held, the first await would never end.
        for (int round = 0; round < 20; ++round) {
            await(state.db()->run([](data::Connection&) {}));
            QTest::qWait(10);
            if (auto* panel = navigator.findChild<ui::ModalPanel*>())
                QTest::keyClick(panel, Qt::Key_Escape);
        }
    });
    {
        // The records wait for the database worker, as tens of thousands of them keep it busy.
        auto held = std::make_shared<QSemaphore>();
        // The semaphore starts at zero, so this job blocks the worker until the release, and the
        // export's read queues behind it. The job shares ownership of the semaphore, which
        // therefore outlives the block if the job is still using it.
        QFuture<void> holding = state.db()->run([held](data::Connection&) { held->acquire(); });
        // A failed ASSERT leaves the test from inside this block, and the guard frees the worker
        // on that way out too.
        const auto release = qScopeGuard([held] { held->release(); });
        control(screen, QStringLiteral("export-firearm"))->click();
        QTest::qWait(100);
        // What follows presses the entries again while the export is under way.
        ASSERT_TRUE(screen->isBusy());
        ASSERT_TRUE(bar->isVisible());
        // The bar and the entry may have different parents, so both positions are turned into the
        // screen's coordinates before they are compared.
        const QPoint entryAt = control(screen, QStringLiteral("export-firearm"))->mapTo(screen, QPoint(0, 0));
        EXPECT_LT(bar->mapTo(screen, QPoint(0, 0)).y(), entryAt.y());
        EXPECT_FALSE(control(screen, QStringLiteral("csv-import"))->isEnabled());
        // The same kind is pressed twice and another once, so neither a repeat nor a second kind
        // may start or queue an export.
        for (const char* entry : {"export-firearm", "export-firearm", "export-bow"})
            control(screen, QString::fromLatin1(entry))->click();
        QTest::qWait(100);
        // The worker is still held, so a sheet here would mean that one was offered without the
        // records.
        EXPECT_EQ(navigator.findChild<ui::ModalPanel*>(), nullptr);
    }
    ui::ModalPanel* sheet = awaitPanel();
    ASSERT_NE(sheet, nullptr);
    auto* fileName = sheet->findChild<QLabel*>(QStringLiteral("delivery-file-name"));
    ASSERT_NE(fileName, nullptr);
    // The name shows that the first press won and the later press for bows did not take its place.
    EXPECT_EQ(fileName->text(), QStringLiteral("Quelbrook-firearm-2026-03-05.csv"));
    // Gives a second sheet time to appear before they are counted.
    QTest::qWait(200);
    EXPECT_EQ(navigator.findChildren<ui::ModalPanel*>().size(), 1);
    EXPECT_FALSE(screen->isBusy());
    EXPECT_FALSE(bar->isVisible());
    QTest::keyClick(sheet, Qt::Key_Escape);
    // An export that had queued behind the first would bring its sheet once this one is closed.
    QTest::qWait(200);
    EXPECT_EQ(navigator.findChild<ui::ModalPanel*>(), nullptr);
    EXPECT_EQ(dialog_driver::shownDialog(), nullptr);
    EXPECT_TRUE(control(screen, QStringLiteral("csv-import"))->isEnabled());
}

// "Saved " names the file written: under the name typed in the save dialog, with the extension
// the dialog adds when none was typed, for an export and a template alike; nothing is written
// under the name suggested.
TEST_F(CsvScreenTest, theSavedMessageNamesTheFileWrittenNotTheOneSuggested)
{
    save(models::bowKind(), {{"make", "Hoyt"}, {"model", "Carbon"}});
    const struct {
        const char* button;
        const char* typed;
        const char* written;
    } cases[] = {
        {"export-bow", "mybows.csv", "mybows.csv"},
        {"export-bow", "my bows", "my bows.csv"},
        {"csv-template", "blank firearms.csv", "blank firearms.csv"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        snacks.clear();
        auto* screen = openScreen();
        control(screen, QString::fromLatin1(c.button))->click();
        ui::ModalPanel* sheet = awaitPanel();
        ASSERT_NE(sheet, nullptr);
        control<QAbstractButton>(sheet->content(), QStringLiteral("deliver-save"))->click();
        QFileDialog* dialog = awaitDialog();
        ASSERT_NE(dialog, nullptr);
        // Taken before the typed name replaces it, so that the folder can be searched for it at
        // the end.
        const QString suggested = dialog_driver::typedName(dialog);
        dialog_driver::choose(dialog, folder.dir.path(), QString::fromLatin1(c.typed));
        EXPECT_EQ(awaitSnack(), QStringLiteral("Saved ") + QString::fromLatin1(c.written));
        EXPECT_TRUE(QFile::exists(folder.path(QString::fromLatin1(c.written))));
        EXPECT_FALSE(QFile::exists(folder.path(suggested))) << suggested.toStdString();
        navigator.pop();
    }
}

TEST_F(CsvScreenTest, aKindWithOnlyDeletedRecordsHasNothingToExport)
{
    const QString bow = save(models::bowKind(), {{"make", "Hoyt"}, {"model", "Carbon"}});
    // The kind has held a record, so the export has to leave out deleted ones, unlike the archived
    // record that an earlier test expects in the file.
    await(models::bowKind().repo(*state.db()).softDelete(bow));
    auto* screen = openScreen();
    control(screen, QStringLiteral("export-bow"))->click();
    EXPECT_EQ(awaitSnack(), QStringLiteral("No archery to export."));
    EXPECT_EQ(navigator.findChild<ui::ModalPanel*>(), nullptr);
}

TEST_F(CsvScreenTest, dismissingTheSheetWritesAndSaysNothing)
{
    save(models::suppressorKind(), {{"make", "SilencerCo"}, {"model", "Omega"}});
    auto* screen = openScreen();
    QPushButton* entry = control(screen, QStringLiteral("export-suppressor"));
    // This export is started by key instead of a click, which covers Return on a focused entry as
    // well.
    entry->setFocus();
    QTest::keyClick(entry, Qt::Key_Return);
    ui::ModalPanel* sheet = awaitPanel();
    ASSERT_NE(sheet, nullptr);
    EXPECT_NE(sheet->findChild<QLabel*>(QStringLiteral("delivery-file-name")), nullptr);
    QTest::keyClick(sheet, Qt::Key_Escape);
    // Nothing signals that something did not happen, so a late dialog or message gets a moment to
    // show itself before the checks.
    QTest::qWait(100);
    EXPECT_EQ(dialog_driver::shownDialog(), nullptr);
    EXPECT_FALSE(snacks.hasMessage());
    EXPECT_EQ(navigator.currentPage(), screen);
}

// Each choice of the sheet shows its title, then its line under it, whole and inside the row, in a
// wide window and a narrow one, in both forms of the theme whose style sheet sizes the texts.
TEST_F(CsvScreenTest, theSheetsChoicesShowTheirTitleAboveTheirLineWhole)
{
    for (const auto& [width, brightness] : {std::pair{1280, ui::Brightness::light}, std::pair{420, ui::Brightness::dark}}) {
        SCOPED_TRACE(width);
        // Theme and width are set before the page and its sheet are made, so both are laid out
        // under them from the start.
        const AppliedTheme theme(brightness);
        navigator.resize(width, 720);
        auto* screen = openScreen();
        control(screen, QStringLiteral("csv-template"))->click();
        ui::ModalPanel* sheet = awaitPanel();
        ASSERT_NE(sheet, nullptr);
        // Lets pending layout events run, as the sizes and positions measured below are not
        // settled before.
        QApplication::processEvents();
        const struct {
            const char* name;
            QString title;
        } choices[] = {{"deliver-save", QStringLiteral("Save to a folder…")},
                       {"deliver-share", QStringLiteral("Share / send to…")}};
        for (const auto& choice : choices) {
            SCOPED_TRACE(choice.name);
            auto* row = control<QWidget>(sheet->content(), QString::fromLatin1(choice.name));
            ASSERT_NE(row, nullptr);
            QStringList texts;
            QRect above;
            // findChildren follows the object tree and not the places on the screen. The checks
            // for order and for the first text therefore need the title's label to come before the
            // line's label in the tree.
            for (const QLabel* label : row->findChildren<QLabel*>()) {
                if (label->text().isEmpty() || !label->isVisible())
                    continue; // the symbols
                texts << label->text();
                // A label may sit in a nested widget, so its corner is mapped into the row before
                // it is compared with the row's own rectangle.
                const QRect area(label->mapTo(row, QPoint(0, 0)), label->size());
                EXPECT_TRUE(row->rect().contains(area)) << label->text().toStdString();
                // The height of a wrapped text depends on the width it was given, so it is asked
                // for at that width; the size hint serves for a single line.
                const int needed = label->wordWrap() ? label->heightForWidth(label->width()) : label->sizeHint().height();
                EXPECT_GE(label->height(), needed) << label->text().toStdString();
                if (!above.isNull()) {
                    // QRect::bottom() is the last pixel row inside: a label at top 0 with height
                    // 20 has bottom 19. The next label may start at 20 and touch it, but at 19 it
                    // would overlap.
                    EXPECT_GT(area.top(), above.bottom()) << label->text().toStdString();
                }
                above = area;
            }
            ASSERT_FALSE(texts.isEmpty());
            EXPECT_EQ(texts.first(), choice.title);
        }
        // The sheet lies over the navigator, so it has to be gone before the page is popped and
        // the next round looks for a panel of its own.
        QTest::keyClick(sheet, Qt::Key_Escape);
        (void)QTest::qWaitFor([&] { return navigator.findChild<ui::ModalPanel*>() == nullptr; }, 2000);
        navigator.pop();
    }
}

TEST_F(CsvScreenTest, theKeyboardStartsOnTheFirstExportAndTheTemplateAndGuideFollowTheChosenKind)
{
    auto* screen = openScreen();
    QPushButton* firstExport = control(screen, QStringLiteral("export-firearm"));
    (void)QTest::qWaitFor([&] { return firstExport->hasFocus(); }, 2000);
    EXPECT_TRUE(firstExport->hasFocus());
    EXPECT_EQ(control(screen, QStringLiteral("csv-import"))->text(), QStringLiteral("Import Firearms CSV…"));
    chooseKind(screen, models::ammoKind());
    // Compared by address: the screen must refer to the shared kind object, not to an equal one.
    EXPECT_EQ(&screen->importKind(), &models::ammoKind());
    EXPECT_EQ(control(screen, QStringLiteral("csv-import"))->text(), QStringLiteral("Import Ammunition CSV…"));
    EXPECT_EQ(saveThroughSheet(control(screen, QStringLiteral("csv-template"))), QStringLiteral("template-ammo.csv"));
    EXPECT_EQ(awaitSnack(), QStringLiteral("Saved template-ammo.csv"));
    const QByteArray bytes = file_contents::of(folder.path(QStringLiteral("template-ammo.csv")));
    const services::csv::CsvRows rows = services::csv::csvDecode(QString::fromUtf8(bytes.mid(3)));
    // A template is a header without data. Unlike an export it has no ID column, though the guide
    // checked below does describe one.
    ASSERT_EQ(rows.size(), 1);
    EXPECT_FALSE(rows[0].contains(QStringLiteral("ID")));
    EXPECT_TRUE(rows[0].contains(QStringLiteral("Caliber")));

    control(screen, QStringLiteral("csv-guide"))->click();
    ui::ModalPanel* guide = awaitPanel();
    ASSERT_NE(guide, nullptr);
    QStringList texts;
    for (const QLabel* label : guide->content()->findChildren<QLabel*>())
        texts.append(label->text());
    EXPECT_TRUE(texts.contains(QStringLiteral("Ammunition columns")));
    EXPECT_TRUE(texts.contains(QStringLiteral("ID")));
    EXPECT_TRUE(texts.contains(QStringLiteral("Caliber")));
    // Pressed through the guide's content, where its close button lives; the wait after it gives
    // the panel time to go away.
    control(guide->content(), QStringLiteral("csv-guide-close"))->click();
    (void)QTest::qWaitFor([&] { return navigator.findChild<ui::ModalPanel*>() == nullptr; }, 2000);
    EXPECT_EQ(navigator.findChild<ui::ModalPanel*>(), nullptr);
}

TEST_F(CsvScreenTest, aPickedFileOpensThePreviewAndTheImportEndsInItsSummary)
{
    auto* screen = openScreen();
    control(screen, QStringLiteral("csv-import"))->click();
    pick(QStringLiteral("guns.csv"), "Make,Model,Serial Number\r\nColt,Python,AB1\r\n");
    (void)QTest::qWaitFor([&] { return qobject_cast<CsvImportScreen*>(navigator.currentPage()) != nullptr; }, 10000);
    auto* preview = qobject_cast<CsvImportScreen*>(navigator.currentPage());
    ASSERT_NE(preview, nullptr);
    EXPECT_EQ(control<QLabel>(preview, QStringLiteral("import-file-name"))->text(), QStringLiteral("guns.csv"));
    EXPECT_EQ(preview->plan().toWrite(), 1);
    // The key goes to the preview page itself, with no button looked up, so Return must confirm
    // the import from there.
    QTest::keyClick(preview, Qt::Key_Return);
    EXPECT_EQ(awaitSnack(), QStringLiteral("Imported 1 row."));
    EXPECT_EQ(navigator.currentPage(), screen);
    // Read back from the repository, which shows that the row was stored and not merely announced,
    // with the "Serial Number" column landing in the serialNumber field.
    const data::RecordList saved = await(models::firearmKind().repo(*state.db()).getAll());
    ASSERT_EQ(saved.size(), 1u);
    EXPECT_EQ(saved.front().value(QStringLiteral("serialNumber")).toString(), QStringLiteral("AB1"));
}

TEST_F(CsvScreenTest, aPickedFileOpensThePreviewOfTheChosenKindWithItsTextDecoded)
{
    // The first file is UTF-8 with a byte order mark, where C3 A9 is é. The second is not valid
    // UTF-8, as its E9 stands alone, and must be read as Windows-1252, where 93 and 94 are curly
    // quotes. When editing these literals, mind that a hex escape swallows every hex digit after
    // it: \xA8le works because l is not one.
    const struct {
        const models::TableItemKind* kind;
        QByteArray bytes;
        const char* title;
        const char* key;
        const char* value;
    } cases[] = {
        {&models::firearmKind(), "\xEF\xBB\xBFMake,Model\r\nCaf\xC3\xA9,Mod\xC3\xA8le\r\n", "Import Firearms", "make", "Café"},
        {&models::accessoryKind(), "Name,Notes\r\nCaf\xE9 \x93sling\x94,\x80 5\r\n", "Import Accessories", "name",
         "Café “sling”"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.title);
        auto* screen = openScreen();
        chooseKind(screen, *c.kind);
        control(screen, QStringLiteral("csv-import"))->click();
        pick(QStringLiteral("file.csv"), c.bytes);
        (void)QTest::qWaitFor([&] { return qobject_cast<CsvImportScreen*>(navigator.currentPage()) != nullptr; }, 10000);
        auto* preview = qobject_cast<CsvImportScreen*>(navigator.currentPage());
        ASSERT_NE(preview, nullptr);
        EXPECT_EQ(preview->findChild<ui::AppBar*>()->title(), QString::fromLatin1(c.title));
        ASSERT_EQ(preview->plan().rows.size(), 1u);
        // The expected value has characters outside ASCII and needs fromUtf8; the titles and keys
        // are plain ASCII, so fromLatin1 is enough for them.
        EXPECT_EQ(preview->plan().rows.front().values.value(QString::fromLatin1(c.key)).toString(), QString::fromUtf8(c.value));
        // Two pages are open here, the CSV page and its preview. A preview left in front would
        // satisfy the next round's wait before its own file was read.
        navigator.popToFirst();
    }
}
