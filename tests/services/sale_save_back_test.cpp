/*
 * Sells a firearm through saveSaleToItem and checks what ends up on the stored record and among
 * its attached documents. The fixture's save() supplies a fixed clock, the database and a document
 * repository in a temporary folder; stored() and documentsOf() then read both sides back. A sale
 * archives the item, fills in its disposition fields and attaches the PDF, replacing an earlier
 * one when its id is passed. The later tests cover a failed write, an edit made at the same time
 * and an item that is gone.
 */
#include "app/services/sale_save_back.h"

#include "app/util/errors.h"
#include "support/collection_fixture.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <QFile>

using data::Record;

namespace {

// Differs from the date on the bill, so a test can tell the time of archiving from the day of the
// sale.
const QDateTime kNow(QDate(2024, 6, 14), QTime(15, 30));
// A time well before kNow, for an item that was archived before the sale.
const qint64 kEarlier = QDateTime(QDate(2023, 1, 2), QTime(12, 0)).toMSecsSinceEpoch();

class SaleSaveBackTest : public ::testing::Test {
protected:
    Clock clock() const
    {
        return [] { return kNow; };
    }

    // Adds the make and model here so that a test lists just the fields it is about.
    QString firearm(Record record)
    {
        record.set("make", "Colt");
        record.set("model", "Python");
        return await(models::firearmKind().repo(fixture.db).save(record));
    }

    // Finds a soft-deleted item too. An unknown id makes value() throw.
    Record stored(const QString& id) { return await(models::firearmKind().repo(fixture.db).getOne(id)).value(); }

    // The outer spaces are deliberate: the expected values have none, so a field stored untrimmed
    // fails its comparison.
    models::BillOfSaleData sale() const
    {
        models::BillOfSaleData bill;
        bill.buyer = models::PartyInfo{.name = "  Bob Buyer ",
                                        .address = " 1 Main St ",
                                        .dateOfBirth = " 1980-01-02 ",
                                        .idType = " Driver license ",
                                        .idNumber = " D123 ",
                                        .idState = " TX ",
                                        .phone = ""};
        // Late in the evening, to show that the stored day does not keep this time.
        bill.date = QDateTime(QDate(2024, 5, 1), QTime(23, 45));
        bill.priceCents = 150000;
        bill.ffl = "  Gun Shop FFL ";
        return bill;
    }

    // Returns the id of the new document. The earlier argument is the id of the bill of sale to
    // replace, and crLicense decides whether the buyer's personal fields are stored.
    QString save(const QString& id, models::BillOfSaleData bill, std::optional<QString> note = std::nullopt,
                 std::optional<QString> earlier = std::nullopt, bool crLicense = false,
                 std::optional<QString> reason = std::nullopt)
    {
        return await(services::saveSaleToItem(crLicense, fixture.database, documents, QStringLiteral("Quelbrook-bill-of-sale.pdf"), id,
                                              models::firearmKind(), note, "%PDF-1.7 sale", reason, earlier, bill,
                                              clock()));
    }

    data::DocumentList documentsOf(const QString& id)
    {
        return await(documents.getFor(QStringLiteral("firearm"), id));
    }

    TempDir temp;
    CollectionFixture fixture;
    // Its initializer uses both members above, and members are built in order of declaration, so
    // it has to stay below them.
    data::DocumentRepository documents{fixture.db, temp.path(QStringLiteral("photos"))};
};

} // namespace

TEST_F(SaleSaveBackTest, aSale_archivesTheItemWithItsDispositionAndAttachesThePdf)
{
    // The bill carries a birth date as well. This value has to survive because the licence flag is
    // off.
    const QString id = firearm(Record{{"disposedToDob", "kept"}});
    const QString documentId = save(id, sale());

    const Record item = stored(id);
    EXPECT_EQ(item.value("archived"), data::Value(true));
    EXPECT_EQ(item.value("archivedAt"), data::Value(kNow.toMSecsSinceEpoch()));
    EXPECT_EQ(item.value("dispositionReason"), data::Value("Sold"));
    // 23:45 on 1 May is stored as noon of the same day.
    EXPECT_EQ(item.value("disposedDate"), data::Value(QDateTime(QDate(2024, 5, 1), QTime(12, 0)).toMSecsSinceEpoch()));
    EXPECT_EQ(item.value("disposedToName"), data::Value("Bob Buyer"));
    EXPECT_EQ(item.value("disposedToAddress"), data::Value("1 Main St"));
    EXPECT_EQ(item.value("dispositionPriceCents"), data::Value(qint64(150000)));
    EXPECT_EQ(item.value("dispositionFfl"), data::Value("Gun Shop FFL"));
    EXPECT_EQ(item.value("disposedToDob"), data::Value("kept")) << "personal fields need the licence flag";
    EXPECT_EQ(item.value("disposedToIdNumber"), data::Value());

    const data::DocumentList attached = documentsOf(id);
    ASSERT_EQ(attached.size(), 1u);
    EXPECT_EQ(attached[0].id(), documentId);
    EXPECT_EQ(attached[0].label(), QStringLiteral("Bill of sale"));
    EXPECT_EQ(attached[0].linkedTo(), QStringLiteral("disposition"));
    EXPECT_EQ(attached[0].originalName(), QStringLiteral("Quelbrook-bill-of-sale.pdf"));
    EXPECT_EQ(attached[0].mimeType(), QStringLiteral("application/pdf"));
}

// Being archived already, the item keeps its first archivedAt. The given reason replaces "Gifted"
// after trimming, while the name of spaces and the missing price leave "Ann" and 5 in place.
TEST_F(SaleSaveBackTest, anEarlierArchivedItem_keepsArchivedAtAndBlankBuyerValuesKeepTheStoredOnes)
{
    const QString id = firearm(Record{{"archived", true}, {"archivedAt", kEarlier}, {"dispositionReason", "Gifted"},
                                      {"disposedToName", "Ann"}, {"dispositionPriceCents", 5}});
    models::BillOfSaleData bill = sale();
    bill.buyer.name = "   ";
    bill.priceCents.reset();
    save(id, bill, std::nullopt, std::nullopt, false, QStringLiteral(" Traded "));

    const Record item = stored(id);
    EXPECT_EQ(item.value("archivedAt"), data::Value(kEarlier));
    EXPECT_EQ(item.value("dispositionReason"), data::Value("Traded"));
    EXPECT_EQ(item.value("disposedToName"), data::Value("Ann"));
    EXPECT_EQ(item.value("dispositionPriceCents"), data::Value(qint64(5)));
}

// The number and state share one field, with the state in brackets. Either can stand alone, as
// "(TX)" or "D123", and when both are blank the stored value stays.
TEST_F(SaleSaveBackTest, theLicenceFlag_storesBirthDateIdTypeAndNumberWithState)
{
    struct Case {
        const char* number;
        const char* state;
        data::Value expected;
    } cases[] = {
        {" D123 ", " TX ", "D123 (TX)"},
        {"", " TX ", "(TX)"},
        {" D123 ", "  ", "D123"},
        {" ", "", "stored"},
    };
    // A new item per case, so that "stored" is the starting value each time.
    for (const Case& c : cases) {
        const QString id = firearm(Record{{"disposedToIdNumber", "stored"}});
        models::BillOfSaleData bill = sale();
        bill.buyer.idNumber = QString::fromLatin1(c.number);
        bill.buyer.idState = QString::fromLatin1(c.state);
        save(id, bill, std::nullopt, std::nullopt, true);
        const Record item = stored(id);
        EXPECT_EQ(item.value("disposedToIdNumber"), c.expected) << c.number << "|" << c.state;
        EXPECT_EQ(item.value("disposedToDob"), data::Value("1980-01-02"));
        EXPECT_EQ(item.value("disposedToIdType"), data::Value("Driver license"));
    }
}

TEST_F(SaleSaveBackTest, savingTwice_appendsTheNoteOnceAndLeavesOneBillOfSale)
{
    // The outer spaces disappear when the note is joined on a new line below.
    const QString id = firearm(Record{{"dispositionNotes", " Earlier note "}});
    const QString note = QStringLiteral("Sold with 2 other items for $1,500.00 in total.");
    const QString first = save(id, sale(), note);
    // Passing the first id makes this a replacement. The note is already in the text, so it is not
    // added again.
    const QString second = save(id, sale(), note, first);

    EXPECT_EQ(stored(id).value("dispositionNotes"), data::Value(QStringLiteral("Earlier note\n") + note));
    const data::DocumentList attached = documentsOf(id);
    ASSERT_EQ(attached.size(), 1u);
    EXPECT_EQ(attached[0].id(), second);
    // The file is named after the document's id and has to go along with its row.
    EXPECT_FALSE(QFileInfo::exists(QDir(temp.path(QStringLiteral("photos"))).filePath(first + QStringLiteral(".pdf"))));
}

TEST_F(SaleSaveBackTest, whenStoringTheNewPdfFails_theEarlierOneIsKept)
{
    const QString id = firearm(Record{});
    const QString first = save(id, sale());
    // The attachment folder becomes a file: the new copy cannot be written.
    const QString folder = temp.path(QStringLiteral("photos"));
    // Removing the folder also removes the first PDF, so the checks below can look at its database
    // row but not at its file.
    QDir(folder).removeRecursively();
    QFile blocker(folder);
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();

    // The new copy has to be stored before the earlier one is dropped. In the opposite order this
    // failure would leave the item with no bill of sale.
    EXPECT_ANY_THROW(save(id, sale(), std::nullopt, first));
    const data::DocumentList attached = documentsOf(id);
    ASSERT_EQ(attached.size(), 1u);
    EXPECT_EQ(attached[0].id(), first) << "nothing lost when the new copy could not be stored";
}

// The edit and the sale touch different fields of one item. If the sale wrote back a whole record
// read at its start, the notes would return to "before".
TEST_F(SaleSaveBackTest, anEditSavedWhileTheSaleIsBeingStored_isKept)
{
    const QString id = firearm(Record{{"notes", "before"}});
    // A QCoro task starts running when it is created, so the sale is already under way when the
    // edit is queued.
    QCoro::Task<QString> selling = services::saveSaleToItem(
        false, fixture.database, documents, QStringLiteral("Quelbrook-bill-of-sale.pdf"), id, models::firearmKind(),
        std::nullopt, "%PDF-1.7 sale", std::nullopt, std::nullopt, sale(), clock());
    // Queued behind the sale's first step on the database worker.
    QCoro::Task<QString> editing = models::firearmKind().repo(fixture.db).save(Record{{"id", id}, {"notes", "edited"}});
    await(std::move(selling));
    await(std::move(editing));
    const Record item = stored(id);
    EXPECT_EQ(item.value("notes"), data::Value("edited"));
    EXPECT_EQ(item.value("archived"), data::Value(true));
    EXPECT_EQ(item.value("disposedToName"), data::Value("Bob Buyer"));
}

TEST_F(SaleSaveBackTest, aMissingOrDeletedItem_failsBeforeWritingAnything)
{
    const QString id = firearm(Record{});
    await(models::firearmKind().repo(fixture.db).softDelete(id));
    // A soft-deleted item and an id that never existed have to fail with the same message.
    for (const QString& target : {id, QStringLiteral("nobody")}) {
        try {
            save(target, sale());
            // Reached just when save() throws nothing. It records a failure and lets the loop go
            // on.
            ADD_FAILURE() << "no failure";
        } catch (const StateError& error) {
            EXPECT_STREQ(error.what(), "Item not found");
        }
    }
    EXPECT_EQ(stored(id).value("archived"), data::Value(false));
    EXPECT_TRUE(documentsOf(id).empty());
}
