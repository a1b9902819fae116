/*
 * Runs DocumentRepository against a real database and attachment folder, both supplied by the base
 * fixture. Files come in through addFromFile or addBytes, and each test then compares three views
 * of the result: the returned ItemDocument, the row read back from the table, and the bytes or
 * entries in the folder. Row and file have to agree, so a refused or failed add must leave neither
 * behind. The extension decides the path taken: known document kinds keep their bytes, while
 * pictures and names without an extension go through photo cleaning, which can refuse them.
 */
#include "app/data/document_repository.h"

#include "app/data/attachment_files.h"
#include "app/data/statement.h"
#include "app/data/table_writes.h"
#include "app/media/photo_privacy.h"
#include "support/attachment_store_test.h"
#include "support/picture_bytes.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

using data::DocumentList;
using data::DocumentRepository;
using data::ItemDocument;

namespace {

// The sentences are compared whole, so a change of wording in the application has to be repeated
// here.
const QString kCannotStore =
    QStringLiteral("That kind of file cannot be stored. Choose a document or picture, not a program.");
const QString kCamera = QStringLiteral(
    "This picture still has camera details this app cannot remove. Save it as a JPEG or PNG and try again.");
const QString kPdf = QStringLiteral("A PDF is not a photo. Attach it as a PDF file.");

class DocumentRepositoryTest : public AttachmentStoreTest {
protected:
    // Gives an empty array when the file cannot be opened, so a missing file fails any comparison
    // with real content.
    QByteArray readStored(const ItemDocument& document)
    {
        QFile file(store.fileFor(document));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    // The sentence of a refusal of adding the file, or the empty text when it was stored.
    QString refusalOf(const QString& path)
    {
        // Refusals come as two exception types, one from the store and one from photo cleaning.
        // Any other exception leaves this helper and fails the test, so a crash is not mistaken
        // for a refusal.
        try {
            await(store.addFromFile(QStringLiteral("firearm"), QStringLiteral("f1"), path, QStringLiteral("x")));
        } catch (const data::DocumentStoreException& refusal) {
            return refusal.sentence();
        } catch (const media::PhotoPrivacyException& refusal) {
            return refusal.sentence();
        }
        return {};
    }

    // Asks the repository itself, so removed documents are absent here, while stored() still finds
    // their rows.
    DocumentList list(const QString& type = QStringLiteral("firearm"), const QString& id = QStringLiteral("f1"))
    {
        return await(store.getFor(type, id));
    }

    // Selects by id alone, past the repository and with no condition on the deleted flag. That
    // lets a test look at a row after its removal.
    ItemDocument stored(const QString& id)
    {
        return runOn(fixture.db, [id](data::Connection& connection) {
                   return DocumentList{ItemDocument(
                       data::selectRows(connection, data::documentsTable(), QStringLiteral("WHERE id = ?"), {id}).at(0))};
               })
            .front();
    }

    // Built from the fixture's database and folder, so the helpers and the repository look at the
    // same data.
    DocumentRepository store{fixture.db, folder, ticking()};
};

} // namespace

TEST_F(DocumentRepositoryTest, aPickedPdf_isStoredUnderTheIdWithItsTypeNameAndTrimmedLabel)
{
    const ItemDocument document = await(store.addFromFile(QStringLiteral("firearm"), QStringLiteral("f1"),
                                                          picked(QStringLiteral("Form 4.PDF"), "%PDF-1.7 body"),
                                                          QStringLiteral("  Tax stamp  ")));

    // The file on disk is named after the id, with the extension in lower case. The picked name
    // "Form 4.PDF" survives only as originalName.
    EXPECT_EQ(document.fileName(), document.id() + QStringLiteral(".pdf"));
    EXPECT_EQ(document.mimeType(), QStringLiteral("application/pdf"));
    EXPECT_EQ(document.originalName(), QStringLiteral("Form 4.PDF"));
    EXPECT_EQ(document.label(), QStringLiteral("Tax stamp"));
    EXPECT_EQ(document.linkedTo(), std::nullopt);
    EXPECT_EQ(document.notes(), std::nullopt);
    EXPECT_FALSE(document.inReport());
    EXPECT_EQ(readStored(document), QByteArray("%PDF-1.7 body"));
    // Compares the whole record, so a field that was returned but not saved the same way is caught
    // too.
    EXPECT_EQ(stored(document.id()), document);
    EXPECT_TRUE(DocumentRepository::isPdf(document));
}

TEST_F(DocumentRepositoryTest, programsAndKindsThatAreNotStorable_areRefusedAndNothingIsWritten)
{
    // "script.JS" shows that the check ignores case. All four files hold the same bytes, so the
    // name is what varies.
    for (const char* name : {"setup.exe", "archive.zip", "sheet.xlsx", "script.JS"})
        EXPECT_EQ(refusalOf(picked(QString::fromLatin1(name), "MZ")), kCannotStore) << name;
    EXPECT_TRUE(folderEntries().isEmpty());
    EXPECT_TRUE(list().empty());
}

// A backup holds each stored file as one SQLite value of at most a billion bytes: a larger file
// would make every later backup fail, so it is refused before it is read.
TEST_F(DocumentRepositoryTest, aFileTooLargeForABackup_isRefusedAndNothingIsWritten)
{
    // One name takes the document path and the other the picture path, so the limit has to hold on
    // both.
    for (const char* name : {"scan.pdf", "photo.jpg"}) {
        QFile file(picked(QString::fromLatin1(name), ""));
        ASSERT_TRUE(file.resize(data::kLargestStoredFileBytes + 1)) << name; // sparse: no disk is used
        EXPECT_EQ(refusalOf(file.fileName()),
                  "That file is too large to keep. A document must be smaller than 1 GB so that backups can hold it.")
            << name;
    }
    EXPECT_TRUE(folderEntries().isEmpty());
    EXPECT_TRUE(list().empty());
}

TEST_F(DocumentRepositoryTest, pictures_areCleanedAndFilesWithoutExtensionCountAsJpeg)
{
    // Splitting a JPEG into head and rest gives a place to insert an Exif segment. The cleaned
    // file must equal head + rest, which proves that the segment is gone and that the other bytes
    // were not encoded anew.
    const picture_bytes::JpegParts parts =
        picture_bytes::splitJpeg(picture_bytes::encoded(picture_bytes::twoColourImage(), "jpeg", 90));
    const QByteArray withExif = parts.head + picture_bytes::segment(0xE1, picture_bytes::exifPayload(1)) + parts.rest;

    const ItemDocument jpeg = await(store.addFromFile(QStringLiteral("firearm"), QStringLiteral("f1"),
                                                      picked(QStringLiteral("receipt.JPEG"), withExif), QString()));
    EXPECT_EQ(jpeg.fileName(), jpeg.id() + QStringLiteral(".jpg"));
    // A stored .jpg gets the general binary type, the same answer mimeFor gives for ".jpg" further
    // down.
    EXPECT_EQ(jpeg.mimeType(), QStringLiteral("application/octet-stream"));
    EXPECT_EQ(jpeg.label(), QString());
    EXPECT_EQ(readStored(jpeg), parts.head + parts.rest);

    // The same bytes without an extension are handled as a picture and stored as .jpg.
    const ItemDocument bare = await(store.addFromFile(QStringLiteral("firearm"), QStringLiteral("f1"),
                                                      picked(QStringLiteral("scan"), withExif), QStringLiteral("Scan")));
    EXPECT_EQ(bare.fileName(), bare.id() + QStringLiteral(".jpg"));

    // Without an extension the content is examined as a picture. PDF bytes get the sentence that
    // points to the right way of attaching them, while plain words and an undecodable HEIC both
    // get the camera details sentence.
    EXPECT_EQ(refusalOf(picked(QStringLiteral("noext"), "%PDF-1.4")), kPdf);
    EXPECT_EQ(refusalOf(picked(QStringLiteral("other"), "plain words")), kCamera);
    EXPECT_EQ(refusalOf(picked(QStringLiteral("phone.HEIC"), "not decodable")), kCamera);
    // Five files were offered and two accepted, so the three refusals left nothing in the folder.
    EXPECT_EQ(folderEntries().size(), 2);
}

TEST_F(DocumentRepositoryTest, addBytes_readsTheExtensionLikeTheStoreDoes)
{
    // The extension is given without its dot here and with one in the next call. Both forms must
    // work.
    const ItemDocument pdf = await(store.addBytes(QStringLiteral("trust"), QStringLiteral("t1"), "%PDF-1.4",
                                                  QStringLiteral("pdf"), QStringLiteral("Trust"),
                                                  QStringLiteral("disposition"), QStringLiteral("bill.pdf")));
    EXPECT_EQ(pdf.fileName(), pdf.id() + QStringLiteral(".pdf"));
    EXPECT_EQ(pdf.linkedTo(), QStringLiteral("disposition"));
    EXPECT_EQ(pdf.originalName(), QStringLiteral("bill.pdf"));

    const QByteArray png = picture_bytes::encoded(picture_bytes::twoColourImage(), "png");
    // ".picture" is not a document kind, so the bytes go down the picture path and their real
    // format, PNG, decides the stored extension.
    const ItemDocument longExtension = await(store.addBytes(QStringLiteral("firearm"), QStringLiteral("f1"), png,
                                                            QStringLiteral(".picture"), QStringLiteral("x")));
    EXPECT_EQ(longExtension.fileName(), longExtension.id() + QStringLiteral(".png")) << "treated as a picture";
    EXPECT_EQ(longExtension.mimeType(), QStringLiteral("image/png"));
}

TEST_F(DocumentRepositoryTest, mimeTypes_followTheStoredExtension)
{
    // The last two rows fix the fallback: .jpg and .gif have no type of their own here and get
    // application/octet-stream.
    struct Case {
        const char* extension;
        const char* type;
    } cases[] = {
        {".pdf", "application/pdf"}, {".png", "image/png"}, {".webp", "image/webp"}, {".heic", "image/heic"},
        {".doc", "application/msword"},
        {".docx", "application/vnd.openxmlformats-officedocument.wordprocessingml.document"},
        {".txt", "text/plain"}, {".csv", "text/csv"}, {".rtf", "application/rtf"},
        {".odt", "application/vnd.oasis.opendocument.text"}, {".jpg", "application/octet-stream"},
        {".gif", "application/octet-stream"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(DocumentRepository::mimeFor(QString::fromLatin1(c.extension)), QString::fromLatin1(c.type)) << c.extension;
}

TEST_F(DocumentRepositoryTest, isPdfAndIsPlainText_lookAtNameAndTypeInAnyCase)
{
    // The values are positional and follow the column order of the documents table: the four
    // shared columns, then item type, item id, file name, label, MIME type, original name, link,
    // notes and the report flag, 4 + 9 = 13. A new column has to be added here at the same place.
    const ItemDocument document(std::vector<data::Value>{
        "d1", data::DateTimeValue(), data::DateTimeValue(), false, "firearm", "f1", "d1.PdF", "", "application/octet-stream",
        data::Value(), data::Value(), data::Value(), false});
    // The MIME type says nothing about PDF, so the name "d1.PdF" alone must be enough, in mixed
    // case.
    EXPECT_TRUE(DocumentRepository::isPdf(document));
    EXPECT_TRUE(DocumentRepository::isPlainText(QStringLiteral(".TXT")));
    EXPECT_TRUE(DocumentRepository::isPlainText(QStringLiteral(".csv")));
    EXPECT_FALSE(DocumentRepository::isPlainText(QStringLiteral(".rtf")));
}

TEST_F(DocumentRepositoryTest, renameDeleteAndLabels)
{
    // Two items share the label "Receipt", which later shows that usedLabels keeps duplicates and
    // covers more than one item.
    const ItemDocument a = await(store.addBytes(QStringLiteral("firearm"), QStringLiteral("f1"), "a",
                                                QStringLiteral(".txt"), QStringLiteral("Receipt")));
    const ItemDocument b = await(store.addBytes(QStringLiteral("trust"), QStringLiteral("t1"), "b",
                                                QStringLiteral(".txt"), QStringLiteral("Receipt")));
    const ItemDocument c = await(store.addBytes(QStringLiteral("firearm"), QStringLiteral("f1"), "c",
                                                QStringLiteral(".txt"), QStringLiteral("Manual")));

    // Labels are trimmed on renaming just as on adding. The object c keeps its old values, so its
    // updatedAt serves as the earlier time for the comparison below.
    await(store.setLabel(c, QStringLiteral("  Owner's manual ")));
    EXPECT_EQ(stored(c.id()).label(), QStringLiteral("Owner's manual"));
    EXPECT_NE(stored(c.id()).updatedAt(), c.updatedAt());

    QStringList labels = await(store.usedLabels());
    // Sorted because the order of the returned labels is not part of what is checked.
    labels.sort();
    EXPECT_EQ(labels, (QStringList{"Owner's manual", "Receipt", "Receipt"}));

    // Removal keeps the row and marks it deleted, but takes the file off the disk. The firearm had
    // a and c, so one document is left in its list, and the labels go from three to two.
    await(store.remove(a));
    EXPECT_TRUE(stored(a.id()).deleted());
    EXPECT_FALSE(QFileInfo::exists(store.fileFor(a)));
    EXPECT_EQ(list().size(), 1u);
    EXPECT_EQ(await(store.usedLabels()).size(), 2);

    await(store.deleteAllFor(QStringLiteral("trust"), QStringLiteral("t1")));
    EXPECT_TRUE(list(QStringLiteral("trust"), QStringLiteral("t1")).empty());
    // The row has to be still there with its flag set, since an empty list alone would also fit a
    // row that was really erased.
    EXPECT_TRUE(stored(b.id()).deleted());
}

TEST_F(DocumentRepositoryTest, setReportPicks_writesOnlyChangedRows)
{
    const ItemDocument a = await(store.addBytes("firearm", "f1", "a", ".txt", "A"));
    const ItemDocument b = await(store.addBytes("firearm", "f1", "b", ".txt", "B"));
    // Only b is picked. The flag of a was false already, so its row must stay untouched, and the
    // unchanged updatedAt shows that no write took place.
    await(store.setReportPicks(QStringLiteral("firearm"), QStringLiteral("f1"), {b.id()}));
    EXPECT_FALSE(stored(a.id()).inReport());
    EXPECT_EQ(stored(a.id()).updatedAt(), a.updatedAt());
    EXPECT_TRUE(stored(b.id()).inReport());
}

TEST_F(DocumentRepositoryTest, aFailedInsert_removesTheFileItHadWritten)
{
    // The trigger makes SQLite abort every insert into documents, so the add fails at the database
    // step. The folder must then be empty, or the file would stay behind with no row pointing to
    // it.
    runOn(fixture.db, [](data::Connection& connection) { connection.exec(QStringLiteral("CREATE TRIGGER refuse BEFORE INSERT ON documents BEGIN SELECT RAISE(ABORT, 'refused'); END")); });
    EXPECT_ANY_THROW(await(store.addBytes("firearm", "f1", "%PDF", "pdf", "A")));
    EXPECT_TRUE(folderEntries().isEmpty());
}
