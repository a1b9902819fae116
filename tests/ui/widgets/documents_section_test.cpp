/*
 * Runs the documents section of an item's detail page against real stored records and files. Files
 * are made in a temporary folder and dropped on the section by synthetic events; the tests then
 * poll the stored list, since storing finishes later. From there they rename, delete and open
 * documents. A replaceable link opener stands in for the desktop, so a test can see whether a file
 * would leave the program or opens in one of its own views.
 */
#include "../screens/items/item_form_fixture.h"

#include "app/data/attachment_files.h"
#include "app/ui/external_copies.h"
#include "app/ui/external_link.h"
#include "app/ui/screens/items/item_detail_screen.h"
#include "app/ui/screens/reports/pdf_output_screen.h"
#include "app/ui/widgets/documents_section.h"
#include "app/ui/widgets/zoom_view.h"
#include "app/util/read_file.h"
#include "support/temp_dir.h"

#include <QDropEvent>
#include <QImage>
#include <QFile>
#include <QMimeData>
#include <QPainter>
#include <QPdfDocument>
#include <QPdfWriter>
#include <QToolButton>

namespace {

using data::Record;

class DocumentsSectionTest : public ItemFormFixture {
protected:
    // Holds the source files to drop; the program's stored file is found through fileFor()
    // instead.
    TempDir files;
    QString gun;
    ui::DocumentsSection* section = nullptr;

    void SetUp() override
    {
        // The base comes first, as it provides the state and navigator used below. The firearm
        // must be stored before its page is opened, and the section counts as ready only once it
        // has loaded.
        ItemFormFixture::SetUp();
        gun = put(models::firearmKind(), Record{{"make", "Colt"}, {"model", "Python"}});
        auto* page = new ui::ItemDetailScreen(*state, models::firearmKind(), gun);
        navigator->push(page);
        ASSERT_TRUE(QTest::qWaitFor([&] { return (section = find<ui::DocumentsSection>("documents-section")) &&
                                                 section->isLoaded(); }, 10000));
    }
    void TearDown() override
    {
        // The openers set by the tests capture local variables by reference, which are gone by
        // now, so a harmless one replaces them before the rest is torn down.
        ui::setLinkOpener([](const QUrl&) { return false; });
        ItemFormFixture::TearDown();
    }
    // Returns the full path. The file is closed when the function returns, so its bytes are
    // written out before it is dropped.
    QString file(const QString& name, const QByteArray& bytes = "hello")
    {
        QFile out(files.path(name));
        EXPECT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(bytes);
        return out.fileName();
    }
    // Sends the enter event and then the drop, as a real drag would. Both are delivered before
    // sendEvent returns, and the events do not own the mime data, so it is deleted here.
    void drop(const QList<QUrl>& urls)
    {
        auto* mime = new QMimeData;
        mime->setUrls(urls);
        QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, mime, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(section, &enter);
        EXPECT_TRUE(enter.isAccepted());
        QDropEvent event(QPointF(10, 10), Qt::CopyAction, mime, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(section, &event);
        delete mime;
    }
    // Reads the list afresh at each call, which lets the wait loops poll it.
    data::DocumentList stored() { return await(state->documents()->getFor("firearm", gun)); }
};

TEST_F(DocumentsSectionTest, droppedLocalFilesAreStoredUnderTheirOwnNamesAndProgramsAreRefused)
{
    drop({QUrl::fromLocalFile(file("receipt.txt")), QUrl("https://example.com/a.pdf"),
          QUrl::fromLocalFile(file("setup.exe")), QUrl::fromLocalFile(file("list.csv"))});
    // Of the four links dropped, the web address and the .exe are left out, so two documents
    // remain, in the order they were dropped: receipt.txt, then list.csv.
    ASSERT_TRUE(QTest::qWaitFor([&] { return stored().size() == 2; }, 5000)) << snacks->message().toStdString() << stored().size();
    const data::DocumentList docs = stored();
    EXPECT_EQ(docs.at(0).originalName(), QStringLiteral("receipt.txt"));
    EXPECT_EQ(docs.at(1).originalName(), QStringLiteral("list.csv"));
    EXPECT_EQ(docs.at(0).label(), QStringLiteral("Document"));
    EXPECT_EQ(snacks->message(), data::kCannotStoreSentence);
    EXPECT_TRUE(QTest::qWaitFor([&] { return find<QWidget>("document-" + docs.at(1).id()) != nullptr; }, 5000));
}

TEST_F(DocumentsSectionTest, aDocumentIsRenamedAndDeletedAfterItsConfirmation)
{
    drop({QUrl::fromLocalFile(file("receipt.txt"))});
    ASSERT_TRUE(QTest::qWaitFor([&] { return stored().size() == 1; }, 5000));
    const QString id = stored().at(0).id();
    ASSERT_TRUE(QTest::qWaitFor([&] { return find<QToolButton>("document-rename-" + id) != nullptr; }, 5000));
    find<QToolButton>("document-rename-" + id)->click();
    auto* field = find<QLineEdit>("document-rename");
    ASSERT_TRUE(field);
    field->setText("  Gunsmith receipt ");
    // setText does not emit textEdited, so the signal that typing would cause is sent by hand. The
    // spaces around the name are gone once it is stored.
    emit field->textEdited(field->text());
    emit field->returnPressed();
    EXPECT_TRUE(QTest::qWaitFor([&] { return stored().at(0).label() == "Gunsmith receipt"; }, 5000));

    ASSERT_TRUE(QTest::qWaitFor([&] { return find<QToolButton>("document-delete-" + id) != nullptr; }, 5000));
    // The path is taken while the record still exists, because afterwards there is nothing left to
    // ask for it.
    const QString storedFile = state->documents()->fileFor(stored().at(0));
    find<QToolButton>("document-delete-" + id)->click();
    // Keeping the document closes the question without deleting, so the delete button has to be
    // pressed again below.
    find<QPushButton>("document-keep")->click();
    EXPECT_EQ(stored().size(), 1u);
    find<QToolButton>("document-delete-" + id)->click();
    find<QPushButton>("document-delete-confirm")->click();
    EXPECT_TRUE(QTest::qWaitFor([&] { return stored().empty(); }, 5000));
    EXPECT_FALSE(QFile::exists(storedFile));
}

TEST_F(DocumentsSectionTest, openingOutsideUsesAPrivateCopyThatGoesOnceTheWindowIsBack)
{
    drop({QUrl::fromLocalFile(file("notes.txt", "secret words"))});
    ASSERT_TRUE(QTest::qWaitFor([&] { return stored().size() == 1; }, 5000));
    QList<QUrl> opened;
    ui::setLinkOpener([&](const QUrl& url) {
        opened << url;
        return true;
    });
    // Opening waits for an answer in a dialog, so it runs detached and the test can go on to press
    // the button.
    runDetached(section->open(stored().at(0)));
    ASSERT_TRUE(waitForDialogButton("Open"));
    dialogButton("Open")->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !opened.isEmpty(); }, 5000));
    const QString copy = opened.at(0).toLocalFile();
    ASSERT_TRUE(QFile::exists(copy));
    QFile read(copy);
    ASSERT_TRUE(read.open(QIODevice::ReadOnly));
    EXPECT_EQ(read.readAll(), QByteArray("secret words"));
    // The copy may not be run by its owner, nor read by the group or others.
    EXPECT_EQ(QFileInfo(copy).permissions() & (QFile::ExeOwner | QFile::ReadOther | QFile::ReadGroup), 0);

    // The first cutoff lies a whole lifetime in the past, so the new copy is younger and stays.
    // The second lies one second ahead, so the copy counts as older and is removed together with
    // its folder.
    EXPECT_EQ(ui::removeExternalCopiesMadeBefore(QDateTime::currentDateTime().addSecs(-ui::copyLifetimeSeconds)), 0);
    EXPECT_TRUE(QFile::exists(copy));
    EXPECT_EQ(ui::removeExternalCopiesMadeBefore(QDateTime::currentDateTime().addSecs(1)), 1);
    EXPECT_FALSE(QFile::exists(copy));
    EXPECT_FALSE(QFileInfo::exists(QFileInfo(copy).path()));
}

TEST_F(DocumentsSectionTest, aMissingFileSaysSoAndCancelOpensNothing)
{
    drop({QUrl::fromLocalFile(file("notes.txt"))});
    ASSERT_TRUE(QTest::qWaitFor([&] { return stored().size() == 1; }, 5000));
    bool called = false;
    // The assignment both records the call and returns true, as if the link had been opened.
    ui::setLinkOpener([&](const QUrl&) { return called = true; });
    runDetached(section->open(stored().at(0)));
    ASSERT_TRUE(waitForDialogButton("Cancel"));
    dialogButton("Cancel")->click();
    // Gives a wrongly started opening time to show up before its absence is checked.
    QTest::qWait(50);
    EXPECT_FALSE(called);

    // Only the file goes; the record stays in the list, so opening it must end in a message.
    QFile::remove(state->documents()->fileFor(stored().at(0)));
    runDetached(section->open(stored().at(0)));
    EXPECT_TRUE(QTest::qWaitFor([&] { return snacks->message() == "The file for this document is missing."; }, 5000));
}

TEST_F(DocumentsSectionTest, theLabelToStoreFollowsTheChosenChip)
{
    find<QPushButton>("add-document")->click();
    EXPECT_EQ(section->labelToStore(), QStringLiteral("Document"));
    find<QToolButton>("document-label-Receipt")->click();
    EXPECT_EQ(section->labelToStore(), QStringLiteral("Receipt"));
    // Other without a text of its own falls back to Document. Once something is typed, that text
    // is used without its outer spaces, and cancelling brings the default back.
    find<QToolButton>("document-label-Other")->click();
    EXPECT_EQ(section->labelToStore(), QStringLiteral("Document"));
    auto* other = find<QLineEdit>("document-other-label");
    other->setText(" Form 4 ");
    emit other->textEdited(other->text());
    EXPECT_EQ(section->labelToStore(), QStringLiteral("Form 4"));
    find<QPushButton>("document-cancel")->click();
    EXPECT_EQ(section->labelToStore(), QStringLiteral("Document"));
}

} // namespace

namespace {

TEST_F(DocumentsSectionTest, aPictureDocumentOpensInsideTheProgram)
{
    QImage picture(32, 32, QImage::Format_RGB32);
    picture.fill(Qt::yellow);
    ASSERT_TRUE(picture.save(files.path("stamp.png")));
    drop({QUrl::fromLocalFile(files.path("stamp.png"))});
    ASSERT_TRUE(QTest::qWaitFor([&] { return stored().size() == 1; }, 5000));
    bool called = false;
    ui::setLinkOpener([&](const QUrl&) { return called = true; });
    runDetached(section->open(stored().at(0)));
    // The picture is shown on a page of the navigator with no dialog to answer, and the link
    // opener must stay unused.
    ASSERT_TRUE(QTest::qWaitFor([&] { return navigator->currentPage()->objectName() == "picture-screen"; }, 5000));
    EXPECT_TRUE(navigator->currentPage()->findChild<ui::ZoomView*>()->decoded());
    EXPECT_FALSE(called);
}

} // namespace

namespace {

TEST_F(DocumentsSectionTest, aPdfDocumentOpensInItsPdfViewWithItsLabelAndFirstName)
{
    {
        // The inner block ends the painter and then the writer, which completes the PDF before its
        // bytes are read for the comparison below.
        QPdfWriter writer(files.path("manual.pdf"));
        QPainter painter(&writer);
        painter.drawText(QPointF(100, 100), QStringLiteral("Owner's manual"));
    }
    const QByteArray bytes = readWholeFile(files.path("manual.pdf"));
    drop({QUrl::fromLocalFile(files.path("manual.pdf"))});
    ASSERT_TRUE(QTest::qWaitFor([&] { return stored().size() == 1; }, 5000));
    const QString id = stored().at(0).id();
    bool called = false;
    ui::setLinkOpener([&](const QUrl&) { return called = true; });
    QPushButton* row = nullptr;
    // The row appears some time after the record is stored, so it is waited for and kept for the
    // click.
    ASSERT_TRUE(QTest::qWaitFor([&] { return (row = find<QPushButton>("document-open-" + id)) != nullptr; }, 5000));
    ASSERT_TRUE(row->isEnabled());
    QTest::mouseClick(row, Qt::LeftButton);
    ui::PdfOutputScreen* view = nullptr;
    ASSERT_TRUE(QTest::qWaitFor([&] { return (view = qobject_cast<ui::PdfOutputScreen*>(navigator->currentPage())); }, 5000));
    EXPECT_EQ(view->title(), QStringLiteral("Document"));
    EXPECT_EQ(view->fileName(), QStringLiteral("manual.pdf"));
    // The view's file must match the dropped one byte for byte; the document itself loads later
    // and is waited for separately.
    EXPECT_EQ(readWholeFile(view->file().path), bytes);
    ASSERT_TRUE(QTest::qWaitFor([&] { return view->document() != nullptr; }, 5000));
    EXPECT_EQ(view->document()->pageCount(), 1);
    EXPECT_FALSE(called);
    navigator->pop();
    EXPECT_EQ(navigator->currentPage()->objectName(), QStringLiteral("item-detail"));
}

} // namespace
