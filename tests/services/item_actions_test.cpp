/*
 * Runs the bulk actions on items against a fixture database and real attachment files in a
 * temporary directory. An action takes a kind and ids and gives back an UndoSnapshot with the
 * records as they were, which a test later hands to undo, undoDelete or finalizeDelete. Records
 * are read back through a repository after each step, and attachments are checked both in the
 * database and on disk. Time comes from a clock the tests set themselves, so stored times can be
 * compared exactly.
 */
#include "app/services/item_actions.h"

#include "app/data/ammo_history.h"
#include "app/data/statement.h"
#include "app/data/tables/trusts.h"
#include "app/models/item_kind.h"
#include "app/util/errors.h"
#include "support/collection_fixture.h"
#include "support/picture_bytes.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include <array>
#include <cstddef>
#include <functional>
#include <new>

using data::Record;
using services::ItemActions;
using services::UndoSnapshot;

namespace {

// The time of day is not noon on purpose: archivedAt keeps 15:30 while disposedDate is set to
// noon, so the two cannot be mistaken for each other.
const QDateTime kActedAt = QDateTime(QDate(2024, 6, 14), QTime(15, 30));
const qint64 kEarlier = QDateTime(QDate(2023, 1, 2), QTime(12, 0)).toMSecsSinceEpoch();

class ItemActionsTest : public ::testing::Test {
protected:
    // The closure reads `now` at each call, so a test that changes `now` also moves the time for
    // an ItemActions built before.
    Clock clock() const
    {
        return [this] { return now; };
    }
    data::SyncRepository repo(const models::TableItemKind& kind)
    {
        return kind.repo(fixture.db, clock());
    }
    QString firearm(Record record)
    {
        // Set after the caller's fields, so every firearm made here is a Colt M1 whatever the
        // record held.
        record.set("make", "Colt");
        record.set("model", "M1");
        return await(repo(models::firearmKind()).save(record));
    }
    Record stored(const models::TableItemKind& kind, const QString& id)
    {
        // Also used for records marked deleted, which getOne still returns. For an id without a
        // record, value() throws and the test fails there.
        return await(repo(kind).getOne(id)).value();
    }
    QString pictureFile()
    {
        // The counter gives each call a file of its own, so a test can attach several pictures.
        const QString path = temp.path(QStringLiteral("pic%1.png").arg(++files_));
        QFile file(path);
        file.open(QIODevice::WriteOnly);
        file.write(picture_bytes::encoded(picture_bytes::twoColourImage(), "png"));
        return path;
    }
    data::Photo photoOf(const QString& itemId, const QString& kindId = QStringLiteral("firearm"))
    {
        return await(photos.addFromFile(kindId, itemId, pictureFile()));
    }
    data::ItemDocument documentOf(const QString& itemId, const QString& type = QStringLiteral("firearm"))
    {
        return await(documents.addBytes(type, itemId, "%PDF", QStringLiteral("pdf"), QStringLiteral("Doc")));
    }
    // Needs both a photo row for the item and this photo's file on disk, so it turns false as soon
    // as either is gone. The row check is by item, which is enough here because each item gets one
    // photo at most.
    bool photoLive(const data::Photo& photo) { return !await(photos.getFor(photo.itemType(), photo.itemId())).empty()
                                                  && QFileInfo::exists(photos.fileFor(photo)); }
    bool documentLive(const data::ItemDocument& document)
    {
        return !await(documents.getFor(document.itemType(), document.itemId())).empty()
            && QFileInfo::exists(documents.fileFor(document));
    }

    // Members are built in the order they are declared: both repositories need `temp` and
    // `fixture`, and `actions` takes pointers to the repositories. Moving `actions` or `temp`
    // would hand out something not yet built.
    QDateTime now = kActedAt;
    int files_ = 0;
    TempDir temp;
    CollectionFixture fixture;
    data::PhotoRepository photos{fixture.db, temp.path(QStringLiteral("photos"))};
    data::DocumentRepository documents{fixture.db, temp.path(QStringLiteral("photos"))};
    ItemActions actions{fixture.db, &photos, &documents, clock()};
};

} // namespace

TEST_F(ItemActionsTest, archive_setsTheArchiveAndDispositionFieldsAndUndoBringsThemBack)
{
    const QString fresh = firearm(Record{{"dispositionReason", "Gifted"}, {"dispositionNotes", "old notes"}});
    const QString dated = firearm(Record{{"disposedDate", kEarlier}});
    // A middle id without a record shows that the action skips it and goes on to the one after it.
    const UndoSnapshot snapshot =
        await(actions.archive(models::firearmKind(), {fresh, "missing", dated}, std::nullopt, QStringLiteral("new notes")));

    // The snapshot holds the found records in the order their ids were given.
    EXPECT_EQ(snapshot.ids(), (QStringList{fresh, dated}));
    const Record a = stored(models::firearmKind(), fresh);
    EXPECT_EQ(a.value("archived"), data::Value(true));
    EXPECT_EQ(a.value("archivedAt"), data::Value(kActedAt.toMSecsSinceEpoch()));
    EXPECT_EQ(a.value("dispositionReason"), data::Value("Gifted")) << "no reason given keeps the stored one";
    EXPECT_EQ(a.value("dispositionNotes"), data::Value("new notes"));
    // The disposal date is the day of the action at noon: acting on 14 June at 15:30 stores 14
    // June, 12:00. A date already stored is kept, as the second record shows.
    EXPECT_EQ(a.value("disposedDate"), data::Value(QDateTime(QDate(2024, 6, 14), QTime(12, 0)).toMSecsSinceEpoch()));
    EXPECT_EQ(stored(models::firearmKind(), dated).value("disposedDate"), data::Value(kEarlier));

    // An empty reason counts as a reason and overwrites "Gifted", whereas std::nullopt leaves the
    // stored one alone. The snapshot of this second archive is dropped, so the undo below works
    // from the first.
    await(actions.archive(models::firearmKind(), {fresh}, QStringLiteral(""), std::nullopt));
    EXPECT_EQ(stored(models::firearmKind(), fresh).value("dispositionReason"), data::Value(""));

    // Puts back the fields the first archive changed, although a second archive has written to the
    // record since.
    await(actions.undo(snapshot));
    const Record back = stored(models::firearmKind(), fresh);
    EXPECT_EQ(back.value("archived"), data::Value(false));
    EXPECT_EQ(back.value("archivedAt"), data::Value());
    EXPECT_EQ(back.value("dispositionReason"), data::Value("")) << "the first archive left the reason alone: the later one's stays";
    EXPECT_EQ(back.value("dispositionNotes"), data::Value("old notes"));
    EXPECT_EQ(back.value("disposedDate"), data::Value());
}

TEST_F(ItemActionsTest, setType_storesTheTrimmedTypeAndUndoRestoresEachRecordsOwn)
{
    const QString pistol = firearm(Record{{"firearmType", "Pistol"}});
    const QString rifle = firearm(Record{{"firearmType", "Rifle"}});

    const UndoSnapshot snapshot = await(actions.setType(models::firearmKind(), {pistol, rifle}, QStringLiteral("  Shotgun ")));
    EXPECT_EQ(stored(models::firearmKind(), pistol).value("firearmType"), data::Value("Shotgun"));

    // A blank type is trimmed to nothing and stored as null, not as an empty text.
    await(actions.setType(models::firearmKind(), {pistol, rifle}, QStringLiteral("   ")));
    EXPECT_EQ(stored(models::firearmKind(), rifle).value("firearmType"), data::Value());

    // The snapshot from before the first change is used, so the records go back to Pistol and
    // Rifle and not to Shotgun, which both had in between.
    await(actions.undo(snapshot));
    EXPECT_EQ(stored(models::firearmKind(), pistol).value("firearmType"), data::Value("Pistol"));
    EXPECT_EQ(stored(models::firearmKind(), rifle).value("firearmType"), data::Value("Rifle"));
}

// An undo puts back the fields its action changed and nothing else: an edit of another field of
// the item, saved inside the undo window, stays; an edit of a field the action changed is taken
// back with it.
TEST_F(ItemActionsTest, undoOfAnArchiveOrATypeChange_putsBackOnlyTheFieldsItChanged)
{
    // `before` lists the fields to compare after the undo. Each list also has a field its action
    // leaves alone, firearmType for the archive and archived for the type change.
    const struct {
        const char* name;
        std::function<UndoSnapshot(const QString& id)> act;
        Record before;
    } cases[] = {
        {"archive",
         [this](const QString& id) {
             return await(actions.archive(models::firearmKind(), {id}, QStringLiteral("Sold"), QStringLiteral("to Bob")));
         },
         Record{{"archived", false}, {"archivedAt", data::Value()}, {"dispositionReason", data::Value()},
                {"dispositionNotes", data::Value()}, {"disposedDate", data::Value()}, {"firearmType", "Pistol"}}},
        {"set type",
         [this](const QString& id) { return await(actions.setType(models::firearmKind(), {id}, QStringLiteral("Rifle"))); },
         Record{{"firearmType", "Pistol"}, {"archived", false}}},
    };
    for (const auto& c : cases) {
        const QString id = firearm(Record{{"firearmType", "Pistol"}, {"notes", "first"}});
        const UndoSnapshot snapshot = c.act(id);
        // Saved from the item's page inside the undo window.
        await(repo(models::firearmKind()).save(Record{{"id", id}, {"notes", "edited meanwhile"}, {"storageLocation", "Safe 2"}}));
        // The undo runs five seconds after the action and the edit, so it does not share their
        // time.
        now = now.addSecs(5);
        await(actions.undo(snapshot));
        const Record back = stored(models::firearmKind(), id);
        // Walks the keys of the expected record, so the fields that were edited meanwhile are left
        // out here and checked on their own below.
        for (const QString& key : c.before.keys())
            EXPECT_EQ(back.value(key), c.before.value(key)) << c.name << " " << key.toStdString();
        EXPECT_EQ(back.value("notes"), data::Value("edited meanwhile")) << c.name;
        EXPECT_EQ(back.value("storageLocation"), data::Value("Safe 2")) << c.name;
        // The clock is shared by the cases, so it goes back for the next one.
        now = kActedAt;
    }
}

TEST_F(ItemActionsTest, setType_onKindsWithoutATypeList_failsAndWritesNothing)
{
    // The id has no record, so the failure must come from the kind alone. The message is built
    // from the kind's plural, which is why both kinds can share one check.
    for (const models::TableItemKind* kind : {&models::suppressorKind(), &models::ammoKind()}) {
        try {
            await(actions.setType(*kind, {"x"}, QStringLiteral("Pistol")));
            // Reached only when setType returned normally; an exception of another type would
            // leave the loop and fail the test.
            ADD_FAILURE() << "no failure";
        } catch (const ArgumentError& error) {
            EXPECT_EQ(QString::fromUtf8(error.what()), kind->plural() + QStringLiteral(" have no type list"));
        }
    }
}

TEST_F(ItemActionsTest, anActionOnIdsWithoutRecords_writesNothingAndGivesAnEmptySnapshot)
{
    const UndoSnapshot snapshot = await(actions.softDeleteMany(models::firearmKind(), {"nope", "none"}));
    EXPECT_TRUE(snapshot.rows.empty());
    // Includes deleted records, so a row created for an unknown id would show up even if it had
    // been marked deleted.
    EXPECT_TRUE(await(repo(models::firearmKind()).getAllIncludingDeleted()).empty());
}

TEST_F(ItemActionsTest, aFailureInsideTheTransaction_rollsBackEveryRecordOfTheAction)
{
    const QString first = firearm(Record{{"firearmType", "Pistol"}});
    const QString second = firearm(Record{{"firearmType", "Rifle"}});
    // A text in the integer column makes the second save fail after the first has been written.
    runOn(fixture.db, [second](data::Connection& connection) {
        // Written with plain SQL because the value has the wrong type for the column, and through
        // a bound id so that just the second record is spoilt.
        data::Statement update = connection.prepare(QStringLiteral("UPDATE firearms SET round_count = 'many' WHERE id = ?"));
        update.bind(1, second);
        update.run();
    });
    EXPECT_ANY_THROW(await(actions.setType(models::firearmKind(), {first, second}, QStringLiteral("Shotgun"))));
    // The first record had already been given its new type when the second failed. Both saves
    // belong to one transaction, so the first is taken back too.
    EXPECT_EQ(stored(models::firearmKind(), first).value("firearmType"), data::Value("Pistol"));
}

TEST_F(ItemActionsTest, reasonAndRestore_changeOnlyTheirFields)
{
    const QString id = firearm(Record{{"archived", true}, {"archivedAt", kEarlier}, {"dispositionReason", "Sold"},
                                      {"disposedToName", "Bob"}});
    // The reason is stored exactly as given, spaces included, unlike a type, which setType trims.
    await(actions.setReason(models::firearmKind(), {id}, QStringLiteral(" Traded ")));
    EXPECT_EQ(stored(models::firearmKind(), id).value("dispositionReason"), data::Value(" Traded "));

    // Clears the archive flag and its time only: the name of the person the item went to stays on
    // the record.
    await(actions.restore(models::firearmKind(), {id}));
    const Record restored = stored(models::firearmKind(), id);
    EXPECT_EQ(restored.value("archived"), data::Value(false));
    EXPECT_EQ(restored.value("archivedAt"), data::Value());
    EXPECT_EQ(restored.value("disposedToName"), data::Value("Bob"));
}

TEST_F(ItemActionsTest, archivingLots_writesNoHistoryButUndoOfAMergeDoes)
{
    const data::SyncRepository lots = repo(models::ammoKind());
    const QString lot = await(lots.save(Record{{"caliber", "9mm"}, {"brand", "Federal"}, {"quantity", 50}}));
    // Taken while the quantity is 50; it serves as the row of the hand-made snapshot further down.
    const Record beforeMerge = stored(models::ammoKind(), lot);
    // Saving a new lot with a quantity already writes one history entry, so the later counts start
    // from one.
    EXPECT_EQ(await(data::ammoHistory(fixture.database, lot)).size(), 1u);

    // Neither call changes the quantity, so the history must still have its single entry
    // afterwards.
    await(actions.archive(models::ammoKind(), {lot}, QStringLiteral("Used up")));
    await(actions.setReason(models::ammoKind(), {lot}, QStringLiteral("Gone")));
    EXPECT_EQ(await(data::ammoHistory(fixture.database, lot)).size(), 1u);

    // Raising the quantity from 50 to 80 writes the second entry. Undoing it back to 50 writes the
    // third, whose delta is 50 - 80 = -30.
    await(lots.save(Record{{"id", lot}, {"quantity", 80}}));
    await(actions.undo(UndoSnapshot{&models::ammoKind(), {beforeMerge}}));
    const auto history = await(data::ammoHistory(fixture.database, lot));
    ASSERT_EQ(history.size(), 3u);
    EXPECT_EQ(history.back().delta(), -30);
}

TEST_F(ItemActionsTest, deleteUndoDeleteAndFinalize_keepAttachmentsUntilTheDeleteIsFinal)
{
    const QString kept = firearm(Record{});
    const QString gone = firearm(Record{});
    const data::Photo keptPhoto = photoOf(kept);
    const data::Photo gonePhoto = photoOf(gone);
    const data::ItemDocument goneDocument = documentOf(gone);

    // This snapshot names both records and is used again at the end, after one of them has been
    // restored.
    const UndoSnapshot snapshot = await(actions.softDeleteMany(models::firearmKind(), {kept, gone}));
    EXPECT_EQ(stored(models::firearmKind(), gone).value("deleted"), data::Value(true));
    EXPECT_TRUE(photoLive(gonePhoto)) << "attachments stay while undo is offered";

    // The record is edited while deleted; undoDelete only clears the flag.
    await(repo(models::firearmKind()).save(Record{{"id", kept}, {"notes", "edited"}}));
    // Sets the flag directly in the table, so undoDelete certainly starts from a deleted record
    // that also carries the edit.
    runOn(fixture.db, [kept](data::Connection& connection) {
        data::Statement update = connection.prepare(QStringLiteral("UPDATE firearms SET deleted = 1 WHERE id = ?"));
        update.bind(1, kept);
        update.run();
    });
    // The snapshot is made from the record as it is now. Only the first record is restored; the
    // other stays deleted for the last step.
    await(actions.undoDelete(UndoSnapshot{&models::firearmKind(), {stored(models::firearmKind(), kept)}}));
    EXPECT_EQ(stored(models::firearmKind(), kept).value("deleted"), data::Value(false));
    EXPECT_EQ(stored(models::firearmKind(), kept).value("notes"), data::Value("edited"));

    // The snapshot still lists the restored record, so finalizeDelete has to go by each record's
    // present state. Going by the ids alone would delete the photos of an item the user has back.
    await(actions.finalizeDelete(snapshot));
    EXPECT_TRUE(photoLive(keptPhoto)) << "a restored record keeps its photos";
    EXPECT_FALSE(photoLive(gonePhoto));
    EXPECT_FALSE(documentLive(goneDocument));
    EXPECT_EQ(stored(models::firearmKind(), gone).value("deleted"), data::Value(true)) << "the record row stays";
}

TEST_F(ItemActionsTest, finalizeDelete_removesTheAttachmentsOfARecordThatNoLongerExists)
{
    // A photo can be added for an item id that has no record, which gives the orphan needed here.
    const data::Photo orphan = photoOf(QStringLiteral("never-saved"));
    await(actions.finalizeDelete(UndoSnapshot{&models::firearmKind(), {Record{{"id", "never-saved"}}}}));
    EXPECT_FALSE(photoLive(orphan));
}

TEST_F(ItemActionsTest, purge_leavesNoLiveAttachmentOfADeletedItemOrTrust)
{
    const QString live = firearm(Record{});
    const QString deleted = firearm(Record{});
    const QString bow = await(repo(models::bowKind()).save(Record{{"make", "Hoyt"}, {"model", "X"}}));
    const data::Photo livePhoto = photoOf(live);
    const data::Photo deletedPhoto = photoOf(deleted);
    const data::Photo bowPhoto = photoOf(bow, QStringLiteral("bow"));
    const data::ItemDocument deletedDocument = documentOf(deleted);
    // Deleted through the repositories, so there is no snapshot: the purge has to find the deleted
    // owners in the database by itself.
    await(repo(models::firearmKind()).softDelete(deleted));
    await(repo(models::bowKind()).softDelete(bow));

    // Trusts are reached through a repository built from their table, as they are not used through
    // an item kind here. Their documents are filed under the type "trust".
    const data::SyncRepository trusts(fixture.db, data::trustsTable(), &data::GunTrust::fromJson);
    const QString liveTrust = await(trusts.save(Record{{"name", "A"}}));
    const QString deletedTrust = await(trusts.save(Record{{"name", "B"}}));
    const data::ItemDocument liveTrustDocument = documentOf(liveTrust, QStringLiteral("trust"));
    const data::ItemDocument deletedTrustDocument = documentOf(deletedTrust, QStringLiteral("trust"));
    await(trusts.softDelete(deletedTrust));

    // Takes no ids and covers several kinds of owner in one call; the live firearm and the live
    // trust are there to show that it does not remove too much.
    await(actions.purgeDeletedAttachments());

    EXPECT_TRUE(photoLive(livePhoto));
    EXPECT_FALSE(photoLive(deletedPhoto));
    EXPECT_FALSE(photoLive(bowPhoto));
    EXPECT_FALSE(documentLive(deletedDocument));
    EXPECT_TRUE(documentLive(liveTrustDocument));
    EXPECT_FALSE(documentLive(deletedTrustDocument));
}

namespace {

// Drops the result, so actions that return a snapshot and actions that return nothing fit the same
// function type. The task is taken by value because it must live in this coroutine's frame until
// it is awaited; a reference would point to a temporary that is gone by then.
template <class T>
QCoro::Task<> withoutResult(QCoro::Task<T> task)
{
    co_await task;
}

// An action started on an ItemActions that is gone, its place overwritten, before the task
// resumes: what a caller meets who keeps `state.actions().archive(…)` in a local and awaits it
// later.
struct OutlivedActionCase {
    // `start` makes the task on the given ItemActions without awaiting it. `expect` gets the
    // record as stored afterwards and whether its photo is still live, and each case looks at the
    // one that matters to it.
    const char* name;
    std::function<QCoro::Task<>(ItemActions&, QString itemId)> start;
    std::function<void(const Record& item, bool photoLive)> expect;
};

} // namespace

TEST_F(ItemActionsTest, aTaskKeptInALocal_finishesAfterItsItemActionsIsGone)
{
    const models::TableItemKind& kind = models::firearmKind();
    const OutlivedActionCase cases[] = {
        {"archive",
         [&](ItemActions& made, QString id) { return withoutResult(made.archive(kind, {id}, QStringLiteral("Sold"))); },
         [](const Record& item, bool) { EXPECT_EQ(item.value("archived"), data::Value(true)); }},
        {"softDeleteMany", [&](ItemActions& made, QString id) { return withoutResult(made.softDeleteMany(kind, {id})); },
         [](const Record& item, bool) { EXPECT_EQ(item.value("deleted"), data::Value(true)); }},
        {"setType",
         [&](ItemActions& made, QString id) { return withoutResult(made.setType(kind, {id}, QStringLiteral("Rifle"))); },
         [](const Record& item, bool) { EXPECT_EQ(item.value("firearmType"), data::Value("Rifle")); }},
        {"finalizeDelete",
         [&](ItemActions& made, QString id) {
             // The delete is finished before the task is made, because attachments are only
             // removed for a record that is deleted or missing. The same goes for the purge below.
             await(repo(kind).softDelete(id));
             return made.finalizeDelete(UndoSnapshot{&kind, {stored(kind, id)}});
         },
         [](const Record&, bool photoLive) { EXPECT_FALSE(photoLive); }},
        {"purgeDeletedAttachments",
         [&](ItemActions& made, QString id) {
             await(repo(kind).softDelete(id));
             return made.purgeDeletedAttachments();
         },
         [](const Record&, bool photoLive) { EXPECT_FALSE(photoLive); }},
    };
    for (const OutlivedActionCase& c : cases) {
        SCOPED_TRACE(c.name);
        const QString id = firearm(Record{});
        const data::Photo photo = photoOf(id);

        // Raw storage lets the object be destroyed and its bytes overwritten while the memory
        // itself stays readable until the loop body ends. The alignment must be that of
        // ItemActions for the placement new below to be valid.
        alignas(ItemActions) std::array<std::byte, sizeof(ItemActions)> place;
        ItemActions* made = new (place.data()) ItemActions(fixture.db, &photos, &documents, clock());
        QCoro::Task<> task = c.start(*made, id);
        // An object made by placement new has no automatic destruction, so the destructor is
        // called by hand. The repositories and the database it was given belong to the fixture and
        // live on.
        made->~ItemActions();
        // Without the overwrite, a task that still read members of the destroyed object might find
        // the old bytes intact and pass by luck.
        place.fill(std::byte{0xA5});
        await(std::move(task));

        c.expect(stored(kind, id), photoLive(photo));
    }
}
