/*
 * Saves items, trusts, a photo and a document to a test database and checks what gatherEstate
 * makes of them. The first test follows the links between items, trusts and files, then changes a
 * stored file name and gathers again to see where the path leads. The second starts a gathering
 * and a save one after the other to check that the result keeps to the moment its job ran.
 */
#include "app/services/estate_gathering.h"

#include "app/services/trust_store.h"

#include "support/attachment_store_test.h"
#include "support/picture_bytes.h"
#include "support/wait_for.h"

#include <gtest/gtest.h>

using data::Record;
using models::EstateItem;

namespace {

// The two repositories work on the base class's database and folder, which exist by then because a
// base is built before the members of the derived class.
class EstateGathering : public AttachmentStoreTest {
protected:
    // Waits for the save and returns the new item's ID, which the tests use to link other items
    // and files to it.
    QString save(const models::TableItemKind& kind, Record record)
    {
        return await(kind.repo(fixture.db, ticking()).save(std::move(record)));
    }
    // Returns the first item with this title, or null. The pointer leads into gathered.items, so
    // the gathered estate must outlive it.
    const models::EstateItem* find(const models::GatheredEstate& gathered, const QString& title)
    {
        for (const models::EstateItem& item : gathered.items) {
            if (item.title() == title)
                return &item;
        }
        return nullptr;
    }
    data::PhotoRepository photos{fixture.db, folder, ticking()};
    data::DocumentRepository documents{fixture.db, folder, ticking()};
};

} // namespace

TEST_F(EstateGathering, readsActiveItemsWithTrustsLinksAndStoredFilePaths)
{
    services::TrustStore trusts(fixture.db);
    const QString kept = await(trusts.save(Record{{"name", "Zeta Trust"}}));
    const QString gone = await(trusts.save(Record{{"name", "Alpha Trust"}}));
    // Removed before the Ruger is saved with its ID, so that gun points to a trust that is gone.
    // It must then read as having no trust name, and the trust must be missing from the gathered
    // list.
    await(trusts.remove(gone));
    const QString colt = save(models::firearmKind(), Record{{"make", "Colt"}, {"model", "1911"}, {"registeredTo", "Trust"},
                                                          {"trustId", kept}});
    save(models::firearmKind(), Record{{"make", "Ruger"}, {"model", "LCP"}, {"registeredTo", "Trust"}, {"trustId", gone}});
    // Archived, so it must not be listed as an item itself, yet the scope linked to it still has
    // to show its title, Old Gun.
    const QString old = save(models::firearmKind(), Record{{"make", "Old"}, {"model", "Gun"}, {"archived", true}});
    save(models::accessoryKind(), Record{{"name", "Scope"}, {"linkedItemType", "firearm"}, {"linkedItemId", old}});
    save(models::accessoryKind(), Record{{"name", "Sling"}, {"linkedItemType", "firearm"}, {"linkedItemId", colt}});

    const QByteArray jpeg = picture_bytes::encoded(picture_bytes::twoColourImage(), "jpeg");
    await(photos.addFromFile("firearm", colt, picked("a.jpg", jpeg)));
    await(documents.addFromFile("firearm", colt, picked("stamp.pdf", "%PDF-1.4 stamp"), "Tax stamp"));

    const models::GatheredEstate gathered = await(services::gatherEstate(fixture.database, photos, documents));
    QStringList titles;
    for (const models::EstateItem& item : gathered.items)
        titles << item.title();
    // Comparing the lists also checks the order and that the archived gun is absent.
    EXPECT_EQ(titles, (QStringList{"Colt 1911", "Ruger LCP", "Scope", "Sling"}));
    ASSERT_EQ(gathered.trusts.size(), 1u);

    const models::EstateItem* gun = find(gathered, "Colt 1911");
    ASSERT_TRUE(gun);
    EXPECT_EQ(gun->trust(), "Zeta Trust");
    // The link is stored on the sling; the gun gets it from the other side, as a title.
    EXPECT_EQ(gun->linkedItems, QStringList{"Sling"});
    // The photo comes before the document, and the entries are read by index below, so a wrong
    // count ends the test here.
    ASSERT_EQ(gun->sourceFiles.size(), 2u);
    EXPECT_EQ(gun->sourceFiles[0].title, "Photo");
    EXPECT_EQ(gun->sourceFiles[0].extension, ".jpg");
    EXPECT_TRUE(QFileInfo(gun->sourceFiles[0].path).isFile());
    EXPECT_EQ(gun->sourceFiles[1].title, "Tax stamp");
    EXPECT_EQ(gun->sourceFiles[1].originalName, "stamp.pdf");
    EXPECT_EQ(gun->sourceFiles[1].extension, ".pdf");
    ASSERT_EQ(gun->attachments.size(), 2u);
    // The attachment's title joins the document's title and its original file name.
    EXPECT_EQ(gun->attachments[1].title, "Tax stamp - stamp.pdf");

    EXPECT_EQ(find(gathered, "Ruger LCP")->trust(), "");

    // A stored name from a backup or CSV file that would lead out of the folder reads as a
    // missing file, never as the file it names.
    const QString documentId = gun->sourceFiles[1].id;
    // Sets the name by SQL, past the document repository, to stand for a row that came in from
    // elsewhere.
    runOn(fixture.db, [documentId](data::Connection& connection) {
        connection.exec(QStringLiteral("UPDATE documents SET file_name = '../../../etc/passwd' WHERE id = '%1'").arg(documentId));
    });
    const models::GatheredEstate again = await(services::gatherEstate(fixture.database, photos, documents));
    const QString path = find(again, "Colt 1911")->sourceFiles[1].path;
    EXPECT_FALSE(QFileInfo::exists(path)) << path.toStdString();
    // A missing file alone would not be enough: the path must also still begin with the attachment
    // folder.
    EXPECT_TRUE(QFileInfo(path).absoluteFilePath().startsWith(QFileInfo(folder).absoluteFilePath())) << path.toStdString();
    EXPECT_EQ(find(gathered, "Scope")->linkedTitle, QStringLiteral("Old Gun"));
    EXPECT_EQ(find(gathered, "Sling")->linkedTitle, QStringLiteral("Colt 1911"));
}

// The gathering is one job on the database worker: what it gives is the collection as it stood
// when that job ran, never a mix with writes that came while it was under way. A save asked for
// right after the gathering is not in it, though the gathering is awaited only later.
TEST_F(EstateGathering, readsTheCollectionAsItStoodInOneJobOnTheDatabaseWorker)
{
    save(models::firearmKind(), Record{{"make", "Colt"}, {"model", "1911"}});
    // Not awaited yet: a QCoro task starts when it is called, so the gathering is asked for before
    // the save on the next line. Swapping the two would let the bow into the result.
    QCoro::Task<models::GatheredEstate> gathering = services::gatherEstate(fixture.database, photos, documents);
    QCoro::Task<QString> saving = models::bowKind().repo(fixture.db, ticking()).save(Record{{"make", "Hoyt"}, {"model", "Buffalo"}});
    const models::GatheredEstate gathered = await(std::move(gathering));
    // Waited for so that the save has ended before the fixture and its database go away.
    await(std::move(saving));
    QStringList titles;
    for (const models::EstateItem& item : gathered.items)
        titles << item.title();
    EXPECT_EQ(titles, QStringList{"Colt 1911"});
}
