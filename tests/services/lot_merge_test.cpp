/*
 * Runs lot merging, its undo and the adding of rounds to an existing lot against a test database.
 * Lots are saved on a clock that moves a minute per save, so their history rows have a known
 * order, and merges are stamped with a fixed time of their own. A merge carries the source's
 * count, history, live documents and barcodes over to the target, marks the source deleted and
 * returns a LotMergeUndo. That object records what was moved, and undo needs it to put things
 * back. The failure tests check that a refused merge leaves counts, flags and barcodes alone.
 */
#include "app/services/lot_merge.h"

#include "app/data/ammo_history.h"
#include "app/data/insert_record.h"
#include "app/data/table_writes.h"
#include "app/data/tables/app_settings.h"
#include "app/data/tables/documents.h"
#include "app/models/item_kind.h"
#include "app/services/barcode_memory.h"
#include "app/util/errors.h"
#include "support/collection_fixture.h"
#include "support/fixed_clock.h"
#include "support/wait_for.h"

#include <gtest/gtest.h>

using data::AmmoChange;
using data::Record;
using data::Value;
using services::BoxScan;
using services::LotMergeUndo;

namespace {

// Months after the times that save() and nextTime() hand out, so a merge row sorts behind the rows
// that were there before.
const QDateTime kMergeTime(QDate(2024, 6, 1), QTime(10, 0), Qt::UTC);

// googletest builds this object anew for each test, so the fixture and the clock in now_ start
// over and no lot carries over from one test to the next.
class LotMergeTest : public ::testing::Test {
protected:
    data::SyncRepository lots() { return models::ammoKind().repo(fixture.db); }
    // Each save a minute after the one before, all before the merge.
    QString save(Record record)
    {
        // The clock moves before the save, so the first lot is stamped 08:01 and the second 08:02.
        now_ = now_.addSecs(60);
        const data::SyncRepository repository = models::ammoKind().repo(fixture.db, fixedClock(now_));
        // A record with an id updates that lot and keeps the fields it does not name; one without
        // an id becomes a new lot. Either way the lot's id comes back.
        return await(repository.save(std::move(record)));
    }
    // Shares now_ with save(), so a row inserted by hand at this time falls after the lots saved
    // so far.
    QDateTime nextTime() { return now_ = now_.addSecs(60); }
    // The id must belong to an existing row, as the result is dereferenced directly. Soft-deleted
    // lots are found too, which the checks on a merged source rely on.
    Record stored(const QString& id) { return *await(lots().getOne(id)); }
    // Gives 0 when the quantity holds no integer.
    qint64 quantityOf(const QString& id) { return stored(id).value("quantity").integer().value_or(0); }
    std::vector<AmmoChange> history(const QString& id) { return await(data::ammoHistory(fixture.database, id)); }
    // Keeps a row without a reason as nullopt, so it stays distinct from a row whose reason is
    // empty text.
    std::vector<std::optional<QString>> reasons(const QString& id)
    {
        std::vector<std::optional<QString>> result;
        for (const AmmoChange& row : history(id))
            result.push_back(row.reason());
        return result;
    }

    // Inserts the row directly, which lets a test create a document that is already deleted or
    // belongs to another item type. The owner is the pair of itemType and itemId.
    QString addDocument(const QString& itemType, const QString& itemId, bool deleted = false)
    {
        const QString id = data::newId();
        runOn(fixture.db, [=](data::Connection& connection) {
            data::InsertRecord row(data::documentsTable());
            row.set("id", id)
                .set("createdAt", data::DateTimeValue::utc(0))
                .set("updatedAt", data::DateTimeValue::utc(0))
                .set("deleted", deleted)
                .set("itemType", itemType)
                .set("itemId", itemId)
                .set("fileName", id + QStringLiteral(".pdf"));
            data::insertRecord(connection, row);
        });
        return id;
    }
    QString documentOwner(const QString& id)
    {
        return runOn(fixture.db, [id](data::Connection& connection) {
            // Selects by id alone, so a deleted document is found as well; front() needs the row
            // to exist.
            return data::ItemDocument(data::selectRows(connection, data::documentsTable(), "WHERE \"id\" = ?", {id}).front())
                .itemId();
        });
    }
    void remember(const char* barcode, const QString& lotId)
    {
        const QString code = QString::fromLatin1(barcode);
        const std::optional<QString> lot = lotId;
        await(services::rememberBarcode(fixture.database, code, BoxScan{.caliber = "9mm"}, lot));
    }
    std::optional<QString> lotOfBarcode(const char* barcode)
    {
        return await(services::recallBarcodeLot(fixture.database, QString::fromLatin1(barcode)));
    }
    // Uses the fixed merge time; a test that needs another time calls mergeLotInto itself.
    LotMergeUndo merge(const QString& source, const QString& target)
    {
        return await(services::mergeLotInto(fixture.database, source, target, fixedClock(kMergeTime)));
    }
    void undo(const LotMergeUndo& merged) { await(services::undoLotMerge(fixture.database, merged)); }

    CollectionFixture fixture;

private:
    QDateTime now_{QDate(2024, 1, 1), QTime(8, 0), Qt::UTC};
};

// Neither record has an id, so each save of one creates a separate lot. Merging them unchanged
// gives 50 + 30 = 80.
const Record kSource{{"caliber", "9mm"}, {"brand", "Federal"}, {"quantity", 30}};
const Record kTarget{{"caliber", "9mm"}, {"brand", "Blazer"}, {"quantity", 50}};

} // namespace

TEST_F(LotMergeTest, merge_movesCountHistoryDocumentsAndBarcodes)
{
    const QString source = save(kSource);
    // Lowering the count from 30 to 20 adds a second history row, "Used", to the starting one.
    save(Record{{"id", source}, {"quantity", 20}});
    const QString target = save(kTarget);
    const QString moved = addDocument("ammo", source);
    const QString deletedDocument = addDocument("ammo", source, true);
    // Has the source's id but another item type, so it must not be moved with the lot's documents.
    const QString otherDocument = addDocument("firearm", source);
    remember("111", source);
    remember("222", target);

    const LotMergeUndo merged = merge(source, target);

    EXPECT_EQ(merged.sourceId(), source);
    EXPECT_EQ(merged.targetId(), target);
    // The count carried over is the current 20, not the starting 30.
    EXPECT_EQ(merged.added(), 20);
    EXPECT_EQ(merged.message(), QStringLiteral("Merged 9mm \u2013 Federal into 9mm \u2013 Blazer"));
    // Covers the two rows taken from the source; the new merge row is tracked apart, in
    // mergeChangeId.
    EXPECT_EQ(merged.history.size(), 2u);
    EXPECT_EQ(merged.movedDocumentIds, std::vector<QString>{moved});
    // Barcode 222 pointed to the target already, so it is not listed and undo has nothing to turn
    // back for it.
    EXPECT_EQ(merged.repointedBarcodes, QStringList{"111"});

    // 50 of its own plus the source's 20.
    EXPECT_EQ(quantityOf(target), 70);
    EXPECT_EQ(stored(source).value("deleted"), Value(true));
    // The deleted source keeps its count, although the target now holds those rounds too.
    EXPECT_EQ(quantityOf(source), 20);
    EXPECT_TRUE(history(source).empty());
    const std::vector<AmmoChange> targetHistory = history(target);
    ASSERT_EQ(targetHistory.size(), 4u);
    // Moved rows keep their place by the time of the change: the source's rows from 08:01 and
    // 08:02 come before the target's starting row from 08:03, and the merge row comes last. Each
    // moved reason is prefixed with the source's title.
    EXPECT_EQ(reasons(target), (std::vector<std::optional<QString>>{
                                   QStringLiteral("Moved from 9mm \u2013 Federal: Starting count"),
                                   QStringLiteral("Moved from 9mm \u2013 Federal: Used"),
                                   QStringLiteral("Starting count"),
                                   QStringLiteral("Merged from 9mm \u2013 Federal"),
                               }));
    // Moved rows keep the source's own figures, a delta of 30 and later a count of 20; they are
    // not recalculated for the target.
    EXPECT_EQ(targetHistory[0].delta(), 30);
    EXPECT_EQ(targetHistory[1].quantityAfter(), 20);
    // Moving a row stamps its updatedAt with the merge time, while its position in the history
    // stays as it was.
    EXPECT_EQ(targetHistory[0].updatedAt().toQDateTime(), kMergeTime);
    EXPECT_EQ(targetHistory[3].delta(), 20);
    EXPECT_EQ(merged.mergeChangeId, targetHistory[3].id());

    EXPECT_EQ(documentOwner(moved), target);
    // The deleted document and the firearm's document both stay with the source's id.
    EXPECT_EQ(documentOwner(deletedDocument), source);
    EXPECT_EQ(documentOwner(otherDocument), source);
    EXPECT_EQ(lotOfBarcode("111"), target);
    EXPECT_EQ(lotOfBarcode("222"), target);
}

TEST_F(LotMergeTest, undo_givesEverythingBack)
{
    const QString source = save(kSource);
    save(Record{{"id", source}, {"quantity", 20}});
    const QString target = save(kTarget);
    const QString moved = addDocument("ammo", source);
    remember("111", source);
    // Taken before the merge, to compare row by row after the undo.
    const std::vector<AmmoChange> before = history(source);

    const LotMergeUndo merged = merge(source, target);
    // Learned after the merge, so it is not among the repointed barcodes and must stay with the
    // target.
    remember("444", target);
    undo(merged);

    EXPECT_EQ(stored(source).value("deleted"), Value(false));
    EXPECT_EQ(quantityOf(source), 20);
    // 70 after the merge less the 20 added.
    EXPECT_EQ(quantityOf(target), 50);
    EXPECT_EQ(reasons(target), std::vector<std::optional<QString>>{QStringLiteral("Starting count")});
    const std::vector<AmmoChange> after = history(source);
    // Stops the test when the sizes differ, as the loop indexes both lists together.
    ASSERT_EQ(after.size(), before.size());
    for (std::size_t i = 0; i < after.size(); ++i) {
        // Equal ids show that the rows themselves go back, and equal reasons that the "Moved from"
        // prefix is taken off again.
        EXPECT_EQ(after[i].id(), before[i].id());
        EXPECT_EQ(after[i].reason(), before[i].reason());
        EXPECT_EQ(after[i].delta(), before[i].delta());
    }
    EXPECT_EQ(documentOwner(moved), source);
    EXPECT_EQ(lotOfBarcode("111"), source);
    EXPECT_EQ(lotOfBarcode("444"), target);
}

TEST_F(LotMergeTest, undo_removesItsOwnMergeRowEvenWhenAnotherHasTheSameReasonAndALaterTime)
{
    // Two lots of the same title merged into one target, the clock set back between the merges.
    const QString first = save(kSource);
    const QString second = save(Record{{"caliber", "9mm"}, {"brand", "Federal"}, {"quantity", 5}});
    const QString target = save(kTarget);
    await(services::mergeLotInto(fixture.database, first, target, fixedClock(kMergeTime)));
    // Stamped a day before the first merge, so the row to be undone is the earlier of two with
    // equal reasons. Choosing by reason and latest time would remove the row of 30 instead; the
    // stored mergeChangeId tells them apart.
    const LotMergeUndo later = await(services::mergeLotInto(fixture.database, second, target, fixedClock(kMergeTime.addDays(-1))));

    undo(later);

    // 50 + 30 + 5, less the 5 taken back.
    EXPECT_EQ(quantityOf(target), 80);
    std::vector<qint64> mergeDeltas;
    // The history also holds the starting row and the first lot's moved row, so only rows with the
    // merge reason are collected.
    for (const AmmoChange& row : history(target))
        if (row.reason() == data::ammoMergeReason(QStringLiteral("9mm \u2013 Federal")))
            mergeDeltas.push_back(row.delta());
    EXPECT_EQ(mergeDeltas, std::vector<qint64>{30}) << "the first merge's row stays, the undone one goes";
}

TEST_F(LotMergeTest, undoAfterTargetFellBelowTheAddedCount_leavesZero)
{
    const QString source = save(kSource);
    const QString target = save(kTarget);
    const LotMergeUndo merged = merge(source, target);
    save(Record{{"id", target}, {"quantity", 10}});
    undo(merged);
    // The merge brought the target to 80 and the later save cut it to 10. Taking off the added 30
    // would give -20, so the count stops at 0, while the source still has its full 30.
    EXPECT_EQ(quantityOf(target), 0);
    EXPECT_EQ(quantityOf(source), 30);
}

TEST_F(LotMergeTest, emptySource_mergesWithoutAMergeRow)
{
    const QString source = save(Record{{"caliber", "9mm"}, {"brand", "Federal"}, {"quantity", 0}});
    const QString target = save(kTarget);
    // A change of nothing without a reason.
    const data::DateTimeValue at = data::DateTimeValue::fromQDateTime(nextTime());
    // Written straight to the table to get a row with no reason and a delta of 0. Its time, 08:03,
    // puts it behind the target's starting row of 08:02.
    runOn(fixture.db, [source, at](data::Connection& connection) {
        data::InsertRecord row(data::ammoChangesTable());
        row.set("id", QStringLiteral("zero")).set("createdAt", at).set("updatedAt", at).set("lotId", source)
            .set("changedAt", at).set("delta", 0).set("quantityAfter", 0);
        data::insertRecord(connection, row);
    });

    const LotMergeUndo merged = merge(source, target);
    // With nothing to add, no merge row is written, yet the history still moves and the source is
    // still deleted.
    EXPECT_EQ(merged.mergeChangeId, std::nullopt);
    EXPECT_EQ(quantityOf(target), 50);
    EXPECT_EQ(stored(source).value("deleted"), Value(true));
    // A row without a reason gets the prefix alone, ending in the colon and a blank.
    EXPECT_EQ(reasons(target), (std::vector<std::optional<QString>>{
                                   QStringLiteral("Moved from 9mm \u2013 Federal: Starting count"),
                                   QStringLiteral("Starting count"),
                                   QStringLiteral("Moved from 9mm \u2013 Federal: "),
                               }));
}

TEST_F(LotMergeTest, mergeIntoItself_failsBeforeAnyWork)
{
    const QString source = save(kSource);
    // Merging a lot into itself is an ArgumentError, unlike the StateError for a lot that is gone.
    // Another exception type would escape the catch and fail the test.
    try {
        merge(source, source);
        FAIL() << "no error";
    } catch (const ArgumentError& error) {
        EXPECT_STREQ(error.what(), "A lot cannot be merged into itself");
    }
}

TEST_F(LotMergeTest, missingOrDeletedLot_failsAndChangesNothing)
{
    const QString source = save(kSource);
    const QString target = save(kTarget);
    const QString gone = save(Record{{"caliber", "9mm"}, {"brand", "CCI"}, {"quantity", 5}});
    await(lots().softDelete(gone));
    remember("111", source);
    // An unknown id and a soft-deleted lot are each tried as source and as target.
    const std::pair<QString, QString> pairs[] = {{source, QStringLiteral("nowhere")}, {QStringLiteral("nowhere"), target},
                                                 {gone, target}, {source, gone}};
    for (const auto& [from, to] : pairs) {
        try {
            merge(from, to);
            // Records the failure without leaving the test, so the remaining pairs still run.
            ADD_FAILURE() << "no error";
        } catch (const StateError& error) {
            EXPECT_STREQ(error.what(), "Lot no longer exists");
        }
    }
    // Checked after all four attempts, so a change left by one of them would show here.
    EXPECT_EQ(quantityOf(target), 50);
    EXPECT_EQ(stored(source).value("deleted"), Value(false));
    EXPECT_EQ(lotOfBarcode("111"), source);
}

TEST_F(LotMergeTest, unreadableBarcodeMemory_isLeftAndTheMergeCompletes)
{
    const QString source = save(kSource);
    const QString target = save(kTarget);
    runOn(fixture.db, [](data::Connection& connection) {
        data::InsertRecord row(data::appSettingsTable());
        // Stores text that cannot be parsed as JSON under the barcode key.
        row.set("key", services::kAmmoBarcodesKey).set("value", QStringLiteral("{broken")).set("updatedAt", data::DateTimeValue::utc(0));
        data::upsertRecord(connection, row);
    });
    const LotMergeUndo merged = merge(source, target);
    // Barcodes that cannot be read do not stop the merge: none is repointed, and the count still
    // goes to 50 + 30.
    EXPECT_TRUE(merged.repointedBarcodes.isEmpty());
    EXPECT_EQ(quantityOf(target), 80);
    const QString memory = runOn(fixture.db, [](data::Connection& connection) {
        // Takes the first settings row, so this test must not store another setting ahead of the
        // barcode memory.
        return data::AppSetting(data::selectRows(connection, data::appSettingsTable()).front()).value();
    });
    // The unreadable text is kept as it was, not replaced by an empty memory.
    EXPECT_EQ(memory, QStringLiteral("{broken"));
}

TEST_F(LotMergeTest, addToExistingLot_addsTheCountWithAPlainHistoryRow)
{
    const QString id = save(kSource);
    // The 999 is a stale count in the caller's copy, there to show that it is not used.
    const Record given{{"id", id}, {"quantity", 999}};
    const services::BoxMerge added = await(services::addToExistingLot(fixture.database, given, 12));
    EXPECT_EQ(added.count, 12);
    // The returned lot is the stored one as it was before the addition: 30, where the database
    // then holds 30 + 12 = 42.
    EXPECT_EQ(added.lot.value("quantity"), Value(30));
    EXPECT_EQ(added.message(), QStringLiteral("Added 12 rounds to 9mm \u2013 Federal"));
    EXPECT_EQ(quantityOf(id), 42);
    // The added row has no reason, unlike the row a merge writes.
    EXPECT_EQ(reasons(id), (std::vector<std::optional<QString>>{QStringLiteral("Starting count"), std::nullopt}));
}
