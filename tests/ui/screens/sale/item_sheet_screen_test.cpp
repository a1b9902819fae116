/*
 * Checks the item sheet page: which photos and stored documents it offers and picks, the PDF it
 * makes from them, and how it reports failure. Tests store records, photos and documents in the
 * collection, open the page through openSheet and start it by its button or with Return. The
 * finished PDF is read back for its text, pages and pictures. Creating also stores the picks as
 * inReport marks on the photos and documents, and the next sheet starts from those marks.
 */
#include "app/ui/screens/sale/item_sheet_screen.h"

#include "app/data/document_repository.h"
#include "app/data/photo_repository.h"
#include "app/ui/widgets/busy_button.h"
#include "app/ui/widgets/progress_circle.h"
#include "support/file_contents.h"
#include "support/pdf_read_back.h"
#include "support/picture_bytes.h"
#include "support/sample_pdf.h"
#include "support/shown_snacks.h"
#include "support/ui_gap_watch.h"
#include "ui/screens/reports/report_screen_fixture.h"
#include "app/diagnostics.h"

#include <QCheckBox>
#include <QLabel>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <functional>

using data::Record;
using ui::ItemSheetScreen;

namespace {

// Builds a photo row in memory, without database or picture file. Only the id and the three flags
// that decide the picks differ between rows.
data::Photo photoRow(const char* id, bool cover, bool serial, bool inReport)
{
    return data::Photo::fromJson(Record{{"id", id},          {"createdAt", qint64(1)},   {"updatedAt", qint64(1)},
                                        {"deleted", false},  {"itemType", "firearm"},    {"itemId", "f1"},
                                        {"fileName", "x.jpg"}, {"isCover", cover},       {"isSerial", serial},
                                        {"inReport", inReport}});
}

// The temporary folder holds the source pictures and is removed with the fixture; the counter
// gives each picture a file name of its own.
class ItemSheetScreenTest : public ReportScreenFixture {
protected:
    // Stores a photo of the item from a small JPEG and gives its row.
    data::Photo addPhoto(const QString& itemId, const QColor& colour = Qt::red)
    {
        const QString path = files.filePath(QStringLiteral("p%1.jpg").arg(++written));
        QImage image(64, 48, QImage::Format_RGB32);
        image.fill(colour);
        image.save(path, "JPEG");
        return await(state.photos()->addFromFile(QStringLiteral("firearm"), itemId, path));
    }
    // Takes the bytes and the extension separately, so a test can store content that does not
    // match its type.
    data::ItemDocument addDocument(const QString& itemId, const QByteArray& bytes, const QString& extension,
                                   const QString& label)
    {
        return await(state.documents()->addBytes(QStringLiteral("firearm"), itemId, bytes, extension, label));
    }
    // Like the page itself, its items and their default picks are ready only once isLoaded() is
    // true; tests read them straight after this call.
    ItemSheetScreen* openSheet(const QList<ui::PickedItem>& items)
    {
        runDetached(ui::createItemSheets(&navigator, items));
        auto* screen = qobject_cast<ItemSheetScreen*>(navigator.currentPage());
        EXPECT_NE(screen, nullptr);
        EXPECT_TRUE(QTest::qWaitFor([&] { return screen->isLoaded(); }, 10000));
        return screen;
    }
    ui::PickedItem firearm(const QString& id)
    {
        return ui::PickedItem{&models::firearmKind(), await(models::firearmKind().repo(*state.db()).getOne(id)).value()};
    }
    // Gives null without failing the test, so it also serves to ask whether a widget has appeared
    // yet.
    template <class T>
    T* child(QWidget* screen, const QString& name)
    {
        return screen->findChild<T*>(name);
    }
    QTemporaryDir files;
    int written = 0;
};

} // namespace

// In the five-photo case d is serial and b the cover, so they go first; a and c fill the four
// places in list order and e is left out. Once photos are marked, only marked ones count: the
// serial photo a loses to b and c, and in the last case e is the fifth mark and drops out although
// it is serial.
TEST(DefaultPhotoPicks, marksWinOtherwiseSerialThenCoverThenListOrder)
{
    const struct {
        const char* name;
        std::vector<data::Photo> photos;
        QSet<QString> picks;
    } cases[] = {
        {"none", {}, {}},
        {"five, serial and cover first",
         {photoRow("a", false, false, false), photoRow("b", true, false, false), photoRow("c", false, false, false),
          photoRow("d", false, true, false), photoRow("e", false, false, false)},
         {"d", "b", "a", "c"}},
        {"marked ones only",
         {photoRow("a", false, true, false), photoRow("b", false, false, true), photoRow("c", true, false, true)},
         {"b", "c"}},
        {"first four marked",
         {photoRow("a", false, false, true), photoRow("b", false, false, true), photoRow("c", false, false, true),
          photoRow("d", false, false, true), photoRow("e", false, true, true)},
         {"a", "b", "c", "d"}},
    };
    // The sets compare without order, so this checks which photos are picked, not their sequence.
    for (const auto& c : cases)
        EXPECT_EQ(ui::defaultPhotoPicks(c.photos), c.picks) << c.name;
}

TEST_F(ItemSheetScreenTest, photoPicksStopAtFourAndAreStoredForTheNextSheet)
{
    const QString id = save(models::firearmKind(), {{"make", "Colt"}, {"model", "Python"}, {"serialNumber", "SN12345678"}});
    std::vector<data::Photo> photos;
    for (int i = 0; i < 5; ++i)
        photos.push_back(addPhoto(id));
    // Marks the fourth photo as serial, so that it must be among the four default picks.
    await(state.photos()->setSerial(photos[3], true));
    ItemSheetScreen* screen = openSheet({firearm(id)});
    const ui::SheetItem& loaded = screen->items().front();
    EXPECT_EQ(loaded.photoPicks.size(), 4);
    EXPECT_TRUE(loaded.photoPicks.contains(photos[3].id()));
    EXPECT_TRUE(screen->findChild<QLabel*>() != nullptr);

    // The fifth photo does not fit while four are chosen.
    QString unchosen;
    // Five photos less four picks leave exactly one, and that is the one to try.
    for (const data::Photo& photo : loaded.photos)
        if (!loaded.photoPicks.contains(photo.id()))
            unchosen = photo.id();
    ASSERT_FALSE(unchosen.isEmpty());
    QWidget* pick = child<QWidget>(screen, QStringLiteral("sheet-photo-") + unchosen);
    ASSERT_NE(pick, nullptr);
    pick->setFocus();
    // The key goes to the widget that took the focus, which may be one inside the photo's own
    // widget.
    QTest::keyClick(pick->focusWidget(), Qt::Key_Space);
    EXPECT_EQ(snacks.message(), ItemSheetScreen::photoLimitSentence);
    EXPECT_FALSE(screen->items().front().photoPicks.contains(unchosen));
    // awaitOutput stops at any message, so the limit sentence has to go before the sheet is made.
    snacks.clear();

    // Untick two, create: the picks are stored on the photos.
    const QList<QString> picks = screen->items().front().photoPicks.values();
    // The ids are a copied list, so toggling can change the set beneath them. Two of the four
    // picks remain, which is why two pictures are expected in the PDF.
    screen->togglePhoto(0, picks[0]);
    screen->togglePhoto(0, picks[1]);
    child<QCheckBox>(screen, "mask-serials")->setChecked(true);
    child<ui::BusyButton>(screen, "create-item-sheet")->click();
    ui::PdfOutputScreen* output = awaitOutput();
    ASSERT_NE(output, nullptr) << snacks.message().toStdString();
    EXPECT_EQ(output->title(), "Item sheet");
    EXPECT_EQ(output->fileName(), "Colt-Python-2026-03-05.pdf");
    // With the serial masked to its last four characters there is nothing to warn about; an
    // unmasked sheet does carry a warning.
    EXPECT_FALSE(output->warning().has_value());
    EXPECT_EQ(output->noticeId(), "pdf_item_sheet");
    const PdfReadBack back(file_contents::of(output->file().path));
    EXPECT_TRUE(back.text().contains("****5678"));
    EXPECT_EQ(back.imageCount(), 2);
    navigator.pop();
    navigator.pop();

    // Read from the database, not from the page, to show that the picks were really stored.
    QSet<QString> stored;
    for (const data::Photo& photo : await(state.photos()->getFor("firearm", id)))
        if (photo.inReport())
            stored.insert(photo.id());
    EXPECT_EQ(stored.size(), 2);
    ItemSheetScreen* again = openSheet({firearm(id)});
    // Only two of five photos are picked this time: stored marks win over filling up to four.
    EXPECT_EQ(again->items().front().photoPicks, stored);
}

TEST_F(ItemSheetScreenTest, storedPdfsAddTenPagesAtMostAndMissingFilesAreSkipped)
{
    const QString id = save(models::firearmKind(), {{"make", "Colt"}, {"model", "M1"}, {"serialNumber", "SN12345678"}});
    const data::ItemDocument longPdf = addDocument(id, samplePdf(25), "pdf", "Manual");
    const data::ItemDocument gone = addDocument(id, picture_bytes::encoded(picture_bytes::twoColourImage(), "PNG"), "png", "Receipt");
    // Removes only the file; the document's row stays, so the page still offers it.
    ASSERT_TRUE(QFile::remove(state.documents()->fileFor(gone)));
    ItemSheetScreen* screen = openSheet({firearm(id)});
    child<QCheckBox>(screen, QStringLiteral("sheet-doc-") + longPdf.id())->setChecked(true);
    child<QCheckBox>(screen, QStringLiteral("sheet-doc-") + gone.id())->setChecked(true);
    QTest::keyClick(screen, Qt::Key_Return);
    ui::PdfOutputScreen* output = awaitOutput();
    ASSERT_NE(output, nullptr) << snacks.message().toStdString();
    EXPECT_EQ(*output->warning(),
              "This sheet shows the full serial number. Only share it with people and services you trust.");
    const PdfReadBack back(file_contents::of(output->file().path));
    // One page for the sheet and the first ten of the manual's 25 make 11.
    EXPECT_EQ(back.pageCount(), 11);
    EXPECT_TRUE(back.text(11).contains("MANUAL - Colt M1"));
    EXPECT_FALSE(back.text().contains("RECEIPT"));
    // Both ticks are remembered, also that of the document whose file is gone and which added no
    // page.
    for (const data::ItemDocument& document : await(state.documents()->getFor("firearm", id)))
        EXPECT_TRUE(document.inReport()) << document.label().toStdString();
}

// Reading a stored PDF and drawing a large page of it takes seconds; it happens on a worker
// thread, so the event loop keeps turning while the sheet is made.
TEST_F(ItemSheetScreenTest, storedPagesAreDrawnWhileTheEventLoopRuns)
{
    const QString id = save(models::firearmKind(), {{"make", "Colt"}, {"model", "M1"}});
    const data::ItemDocument plan = addDocument(id, largePagePdf(1, QSizeF(40, 40)), "pdf", "Plan");
    ItemSheetScreen* screen = openSheet({firearm(id)});
    child<QCheckBox>(screen, QStringLiteral("sheet-doc-") + plan.id())->setChecked(true);
    // Started after the page has loaded, so only the making of the sheet is measured.
    UiGapWatch watch;
    QTest::keyClick(screen, Qt::Key_Return);
    ui::PdfOutputScreen* output = awaitOutput();
    ASSERT_NE(output, nullptr) << snacks.message().toStdString();
    EXPECT_LT(watch.longestOwnMs(), kBlockedEventLoopMs);
    // The sheet's own page and the one drawn from the plan, which shows that the measured run
    // really drew it.
    EXPECT_EQ(PdfReadBack(file_contents::of(output->file().path)).pageCount(), 2);
}

TEST_F(ItemSheetScreenTest, anUnreadableStoredPdfFailsTheSheetWithItsSentence)
{
    const QString id = save(models::firearmKind(), {{"make", "Colt"}, {"model", "M1"}});
    // Starts like a PDF but has no readable body. Unlike a missing file, which is skipped, this
    // fails the whole sheet.
    const data::ItemDocument broken = addDocument(id, QByteArray("%PDF-1.7\nnot really a pdf"), "pdf", "Broken");
    ItemSheetScreen* screen = openSheet({firearm(id)});
    child<QCheckBox>(screen, QStringLiteral("sheet-doc-") + broken.id())->setChecked(true);
    QTest::keyClick(screen, Qt::Key_Return);
    ASSERT_TRUE(QTest::qWaitFor([&] { return snacks.hasMessage(); }, 10000));
    EXPECT_EQ(snacks.message(), ItemSheetScreen::failureSentence);
    // The page stays open and is free again, so the user can untick the document and retry.
    EXPECT_EQ(navigator.currentPage(), screen);
    EXPECT_FALSE(screen->isBusy());
}

TEST_F(ItemSheetScreenTest, severalItemsEachStartAPageUnderOneFileName)
{
    const QString a = save(models::firearmKind(), {{"make", "Colt"}, {"model", "M1"}});
    const QString b = save(models::firearmKind(), {{"make", "Ruger"}, {"model", "M2"}});
    const QString c = save(models::accessoryKind(), {{"name", "Scope"}, {"linkedItemType", "firearm"}, {"linkedItemId", a}});
    // The sling is linked to the Ruger but not picked, so it could reach the PDF only as a linked
    // accessory.
    const QString d = save(models::accessoryKind(), {{"name", "Sling"}, {"linkedItemType", "firearm"}, {"linkedItemId", b}});
    (void)d;
    ui::PickedItem scope{&models::accessoryKind(), await(models::accessoryKind().repo(*state.db()).getOne(c)).value()};
    ItemSheetScreen* screen = openSheet({firearm(a), firearm(b), scope});
    // The scope's own entry names the firearm it belongs to; items keep the order in which they
    // were picked.
    EXPECT_EQ(screen->items()[2].linkedTitle, std::optional<QString>("Colt M1"));
    QCheckBox* linked = child<QCheckBox>(screen, "include-linked");
    ASSERT_NE(linked, nullptr);
    EXPECT_TRUE(linked->isChecked());
    EXPECT_EQ(child<ui::BusyButton>(screen, "create-item-sheet")->label(), "Create PDF (3 items)");
    ASSERT_NE(child<QWidget>(screen, "sheet-item-2"), nullptr);
    // Turns off the lists of linked accessories under the firearms. The scope's page must still
    // name its firearm, as the checks on page 3 show.
    linked->setChecked(false);
    QTest::keyClick(screen, Qt::Key_Return);
    ui::PdfOutputScreen* output = awaitOutput();
    ASSERT_NE(output, nullptr) << snacks.message().toStdString();
    EXPECT_EQ(output->title(), "Item sheets");
    EXPECT_EQ(output->fileName(), "Item-sheets-3-items-2026-03-05.pdf");
    const PdfReadBack back(file_contents::of(output->file().path));
    // Three items with little content take one page each, in the order picked.
    EXPECT_EQ(back.pageCount(), 3);
    EXPECT_EQ(back.infoField("Title"), "Item records");
    EXPECT_TRUE(back.text(3).contains("Colt M1 (With item)"));
    EXPECT_FALSE(back.text().contains("LINKED ACCESSORIES"));
}

// A read can fail after the page is shown, or at once: with the collection closed, the failure
// comes before the page is on the navigator, whose push clears the message on display.
TEST_F(ItemSheetScreenTest, aFailedFirstReadReplacesTheSpinnerWithItsSentence)
{
    const QString id = save(models::firearmKind(), {{"make", "Colt"}, {"model", "M1"}});
    // Read while the collection still works, as neither case leaves it whole.
    const ui::PickedItem picked = firearm(id);
    const struct {
        const char* name;
        std::function<void()> fail;
    } cases[] = {
        {"a table gone",
         [&] { await(state.db()->run([](data::Connection& connection) { connection.prepare(QStringLiteral("DROP TABLE documents")).step(); })); }},
        {"the collection closed", [&] { state.db()->worker().close(); }},
    };
    // The order matters: dropping the table needs an open collection, so closing it comes last.
    for (const auto& c : cases) {
        c.fail();
        // Records from before the page opens, so that a message shown too early and cleared again
        // would be counted too.
        const ShownSnacks shown(snacks);
        runDetached(ui::createItemSheets(&navigator, {picked}));
        auto* screen = qobject_cast<ItemSheetScreen*>(navigator.currentPage());
        ASSERT_NE(screen, nullptr) << c.name;
        ASSERT_TRUE(QTest::qWaitFor([&] { return child<QLabel>(screen, QStringLiteral("load-failed")) != nullptr; }, 10000)) << c.name;
        EXPECT_EQ(child<QLabel>(screen, QStringLiteral("load-failed"))->text(), ItemSheetScreen::failureSentence) << c.name;
        EXPECT_EQ(screen->findChild<ui::ProgressCircle*>(), nullptr) << c.name;
        // Shown exactly once, and by the next check still on display, so the sentence was neither
        // repeated nor lost when the page was pushed.
        EXPECT_EQ(shown.messages(), QStringList{ItemSheetScreen::failureSentence}) << c.name;
        EXPECT_EQ(snacks.message(), ItemSheetScreen::failureSentence) << c.name;
        navigator.pop();
    }
}
