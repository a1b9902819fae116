/*
 * Checks marking firearms and suppressors as cleaned, taking that back, and the live list of what
 * is due. Marking writes the day's noon to the item and adds a log entry; its result carries the
 * former date and the log's id, which undo needs to restore both. The bulk forms do the same item
 * by item, report progress, and stop at a cancel or a failure with what they did so far. The watch
 * tests cover order, sharing and the fields kept. The service's clock is passed in, so days and
 * statuses do not depend on when the tests run.
 */
#include "app/services/cleaning_service.h"

#include "app/data/statement.h"
#include "app/models/item_kind.h"
#include "app/util/errors.h"
#include "support/collection_fixture.h"
#include "support/time_zone_guard.h"
#include "support/wait_for.h"

#include <QCoroSignal>
#include <gtest/gtest.h>

#include <atomic>
#include <exception>
#include <memory>

using data::Record;
using data::Value;
using services::CleaningEntry;
using services::CleaningService;
using services::CleaningStatus;
using services::CleaningWatch;
using services::MarkCleanedResult;

namespace {

const QDate kServiceDay(2024, 5, 15);

// Gives each test a collection, a service with a fixed clock and short helpers that wait for the
// asynchronous calls.
class CleaningServiceTest : public ::testing::Test {
protected:
    // Each call makes a new service, so what one call leaves for the next is in the database or in
    // the returned result. A test that needs the service's own memory, such as the shared watches,
    // has to keep one object instead.
    CleaningService service() { return CleaningService(fixture.db, [] { return QDateTime(kServiceDay, QTime(7, 45)); }); }
    data::SyncRepository repo(const models::TableItemKind& kind) { return kind.repo(fixture.db); }
    QString save(const models::TableItemKind& kind, Record record) { return await(repo(kind).save(std::move(record))); }
    // The id must name a stored row, since the result is dereferenced unchecked. Soft-deleted rows
    // are found too, which the tests with deleted items rely on.
    Record stored(const models::TableItemKind& kind, const QString& id) { return *await(repo(kind).getOne(id)); }

    // Waits until the watch has delivered a list that satisfies the predicate.
    template <class P>
    const services::CleaningEntryList& nextList(CleaningWatch& watch, P predicate)
    {
        // The current list is tested before waiting, so one that has already arrived is not
        // missed, and lists that do not fit yet are passed over. The result is a reference, not a
        // copy, so the tests finish with one list before they wait for the next.
        while (!watch.value() || !predicate(*watch.value()))
            awaitSignal(qCoro(&watch, &CleaningWatch::updated));
        return *watch.value();
    }

    // Firearms last cleaned on a day before the service's day; their ids in order.
    QStringList firearms(int count, const Value& lastCleaned)
    {
        QStringList ids;
        // The counter as model name tells the items apart. A null date makes firearms that were
        // never cleaned.
        for (int i = 0; i < count; ++i)
            ids << save(models::firearmKind(), Record{{"make", "Acme"}, {"model", QString::number(i)}, {"lastCleanedDate", lastCleaned}});
        return ids;
    }
    // The dates come in the order of the ids, so that one comparison shows which items of a run
    // were changed and which were not.
    QList<Value> lastCleaned(const QStringList& ids)
    {
        QList<Value> dates;
        for (const QString& id : ids)
            dates << stored(models::firearmKind(), id).value("lastCleanedDate");
        return dates;
    }
    qint64 liveLogs()
    {
        return runOn(fixture.db, [](data::Connection& connection) {
            // Undo marks a log entry as deleted and keeps the row, so deleted rows have to be left
            // out. The count covers the whole table and therefore adds up over several runs within
            // one test.
            data::Statement count = connection.prepare(QStringLiteral("SELECT COUNT(*) FROM cleaning_logs WHERE deleted = 0"));
            count.step();
            return count.int64(0);
        });
    }

    CollectionFixture fixture;
};

// Both moments are worked out when the program starts, in the zone then in force. A test that
// switches the zone has to compute its own noon.
const qint64 kBeforeServiceDay = QDateTime(kServiceDay.addDays(-20), QTime(12, 0)).toMSecsSinceEpoch();
const qint64 kServiceNoon = QDateTime(kServiceDay, QTime(12, 0)).toMSecsSinceEpoch();

// The reports a relay handed over, on the thread that made it.
struct Reports {
    // In the order they arrived; the last one shows how far the run came.
    std::vector<JobProgress> seen;
    // Requests the token once done reaches this.
    qint64 cancelAt = -1;
    CancelToken cancel;

    // The relay holds a pointer to this object, which must therefore stay in place until the run
    // has ended.
    ProgressRelay relay()
    {
        return [this](const JobProgress& progress) {
            seen.push_back(progress);
            if (progress.done == cancelAt)
                cancel.request();
        };
    }
};

QStringList titlesOf(const services::CleaningEntryList& entries)
{
    QStringList titles;
    for (const CleaningEntry& entry : entries)
        titles.append(entry.title());
    return titles;
}

} // namespace

TEST(CleaningServiceKinds, cleanableKinds_areFirearmThenSuppressor)
{
    // An assertion that stops the test, as the next lines index into the list. Kinds are compared
    // by address: there is one object for each.
    ASSERT_EQ(CleaningService::cleanableKinds().size(), 2u);
    EXPECT_EQ(CleaningService::cleanableKinds()[0], &models::firearmKind());
    EXPECT_EQ(CleaningService::cleanableKinds()[1], &models::suppressorKind());
}

// The clock stands at 7:45, yet the date written is noon of that day, and the log entry gets the
// same moment.
TEST_F(CleaningServiceTest, markCleaned_setsTodayAtNoonAndLogsIt)
{
    const qint64 before = QDateTime(kServiceDay.addDays(-20), QTime(12, 0)).toMSecsSinceEpoch();
    const QString id = save(models::firearmKind(), Record{{"make", "Acme"}, {"model", "One"}, {"lastCleanedDate", before}});
    const MarkCleanedResult result = await(service().markCleaned(models::firearmKind(), id));
    const qint64 noon = QDateTime(kServiceDay, QTime(12, 0)).toMSecsSinceEpoch();
    EXPECT_EQ(result.kind, &models::firearmKind());
    EXPECT_EQ(result.itemId, id);
    // The former date travels in the result; undo has nowhere else to take it from once the item
    // is overwritten.
    EXPECT_EQ(result.previousLastCleaned, Value(before));
    EXPECT_EQ(stored(models::firearmKind(), id).value("lastCleanedDate"), Value(noon));

    const std::unique_ptr<data::LiveQuery<std::vector<data::CleaningLog>>> history =
        service().watchHistory(QStringLiteral("firearm"), id);
    const std::vector<data::CleaningLog>& logs = waitUntil(*history, [](const auto&) { return true; });
    ASSERT_EQ(logs.size(), 1u);
    EXPECT_EQ(logs.front().id(), result.logId);
    EXPECT_EQ(logs.front().itemType(), QStringLiteral("firearm"));
    EXPECT_EQ(logs.front().cleanedAt().millisecondsSinceEpoch(), noon);
    // The entry comes back as a local time, not a UTC one, so its calendar day is the one the user
    // saw.
    EXPECT_FALSE(logs.front().cleanedAt().isUtc());
}

TEST_F(CleaningServiceTest, undo_putsTheOldDateBackAndDropsTheLog)
{
    // Saved without a cleaning date, so the old value to put back is null and not some earlier
    // day.
    const QString never = save(models::suppressorKind(), Record{{"make", "Quiet"}, {"model", "Can"}});
    const MarkCleanedResult result = await(service().markCleaned(models::suppressorKind(), never));
    await(service().undo(result));
    EXPECT_EQ(stored(models::suppressorKind(), never).value("lastCleanedDate"), Value());
    const auto history = service().watchHistory(QStringLiteral("suppressor"), never);
    EXPECT_TRUE(waitUntil(*history, [](const auto&) { return true; }).empty());
}

TEST_F(CleaningServiceTest, undoForADeletedItem_onlyDropsTheLog)
{
    const QString id = save(models::firearmKind(), Record{{"make", "Acme"}, {"model", "One"}});
    const MarkCleanedResult result = await(service().markCleaned(models::firearmKind(), id));
    // Deleted between marking and undoing. The undo must neither fail on such an item nor bring it
    // back, and its log entry still has to go.
    await(repo(models::firearmKind()).softDelete(id));
    await(service().undo(result));
    EXPECT_EQ(stored(models::firearmKind(), id).value("deleted"), Value(true));
    const auto history = service().watchHistory(QStringLiteral("firearm"), id);
    EXPECT_TRUE(waitUntil(*history, [](const auto&) { return true; }).empty());
}

TEST_F(CleaningServiceTest, markCleaned_refusesKindsWithoutCleaningAndMissingItems)
{
    const QString bow = save(models::bowKind(), Record{{"make", "Hoyt"}, {"model", "X"}});
    // Caught by hand rather than with EXPECT_THROW, because the message is checked as well.
    // Without the failure after the call, a call that throws nothing would pass unnoticed.
    try {
        await(service().markCleaned(models::bowKind(), bow));
        ADD_FAILURE() << "no error";
    } catch (const ArgumentError& error) {
        EXPECT_STREQ(error.what(), "bow has no cleaning date");
    }
    const QString gone = save(models::firearmKind(), Record{{"make", "Acme"}, {"model", "One"}});
    await(repo(models::firearmKind()).softDelete(gone));
    // A deleted item and an id that never existed are refused with the same error.
    for (const QString& id : {gone, QStringLiteral("nowhere")}) {
        try {
            await(service().markCleaned(models::firearmKind(), id));
            ADD_FAILURE() << "no error";
        } catch (const StateError& error) {
            EXPECT_STREQ(error.what(), "Item not found");
        }
    }
    // The refusal came before any write: the deleted row still has no cleaning date.
    EXPECT_EQ(stored(models::firearmKind(), gone).value("lastCleanedDate"), Value());
}

TEST_F(CleaningServiceTest, watchAll_evaluatesActiveItemsOfBothKinds)
{
    // 40 days against the default interval of 30 makes this one due. The archived and the deleted
    // firearm and the bow below must not appear in the list.
    const qint64 longAgo = QDateTime(kServiceDay.addDays(-40), QTime(12, 0)).toMSecsSinceEpoch();
    save(models::suppressorKind(), Record{{"make", "Quiet"}, {"model", "Can"}, {"lastCleanedDate", longAgo}});
    save(models::firearmKind(), Record{{"make", "Acme"}, {"model", "One"}});
    save(models::firearmKind(), Record{{"make", "Old"}, {"model", "Archived"}, {"archived", true}});
    const QString deleted = save(models::firearmKind(), Record{{"make", "Old"}, {"model", "Deleted"}});
    await(repo(models::firearmKind()).softDelete(deleted));
    save(models::bowKind(), Record{{"make", "Hoyt"}, {"model", "X"}});

    const std::shared_ptr<CleaningWatch> watch = service().watchAll(30);
    const services::CleaningEntryList& first = nextList(*watch, [](const auto&) { return true; });
    // The firearm that was never cleaned comes before the suppressor that is merely overdue.
    EXPECT_EQ(titlesOf(first), (QStringList{"Acme One", "Quiet Can"}));
    EXPECT_EQ(first[0].status, CleaningStatus::neverCleaned);
    EXPECT_EQ(first[1].status, CleaningStatus::due);
    EXPECT_EQ(first[1].daysSince, 40);

    const QString added = save(models::firearmKind(), Record{{"make", "Brand"}, {"model", "New"}});
    // Waiting for three entries passes over the list of two that the watch still holds until the
    // write has been read.
    const services::CleaningEntryList& second = nextList(*watch, [](const auto& entries) { return entries.size() == 3; });
    EXPECT_EQ(titlesOf(second), (QStringList{"Brand New", "Acme One", "Quiet Can"}));
    await(service().markCleaned(models::firearmKind(), added));
    // Presumes that the added firearm is in the list, which holds from the second list on.
    auto entryOf = [&added](const services::CleaningEntryList& entries) {
        return *std::find_if(entries.begin(), entries.end(), [&](const CleaningEntry& entry) { return entry.id() == added; });
    };
    const services::CleaningEntryList& third =
        nextList(*watch, [&](const auto& entries) { return entryOf(entries).status == CleaningStatus::ok; });
    // The mark is at noon while the clock still says 7:45, so the cleaning lies a few hours ahead;
    // that counts as 0 days and not as a negative number.
    EXPECT_EQ(entryOf(third).daysSince, 0);
    EXPECT_EQ(third.size(), 3u);
}

// Everyone who asks for one default interval while its watch is held shares that watch, so that a
// write is read once for all of them. A listener joining a watch that has answered hears a list
// evaluated at its own time, which every listener hears; one joining while the first run is under
// way waits for that run. A watch let go by all is made anew.
TEST_F(CleaningServiceTest, watchAll_sharesOneWatchPerIntervalWhileItIsHeld)
{
    // The service's clock reads this variable by reference, so assigning to it moves the time for
    // later evaluations. It is declared first so that it outlives the service.
    QDateTime now(kServiceDay, QTime(7, 45));
    CleaningService cleaning(fixture.db, [&now] { return now; });
    // 28 days of 30 is due soon. Three days later it is 31, which is due, so the same stored date
    // shows at which time a list was evaluated.
    const qint64 cleanedAt = QDateTime(kServiceDay.addDays(-28), QTime(12, 0)).toMSecsSinceEpoch();
    save(models::firearmKind(), Record{{"make", "Acme"}, {"model", "One"}, {"lastCleanedDate", cleanedAt}});
    const auto statusOfFirst = [](const services::CleaningEntryList& entries) { return entries.front().status; };

    std::shared_ptr<CleaningWatch> first = cleaning.watchAll(30);
    int lists = 0;
    // Counts each list delivered, which shows whether a joining listener caused an evaluation of
    // its own.
    QObject::connect(first.get(), &CleaningWatch::updated, first.get(), [&lists] { ++lists; });
    std::shared_ptr<CleaningWatch> second = cleaning.watchAll(30);
    EXPECT_EQ(second.get(), first.get());
    EXPECT_EQ(statusOfFirst(nextList(*first, [](const auto&) { return true; })), CleaningStatus::dueSoon);
    // The second listener came while the first run was under way: the next list is the write's.
    save(models::firearmKind(), Record{{"make", "Brand"}, {"model", "New"}});
    nextList(*first, [](const auto& entries) { return entries.size() == 2; });
    // One list from the first run and one from the write; the second listener added none.
    EXPECT_EQ(lists, 2);

    // Three days on, a third listener of the watch that has answered: one list, evaluated now.
    now = now.addDays(3);
    std::shared_ptr<CleaningWatch> third = cleaning.watchAll(30);
    EXPECT_EQ(third.get(), first.get());
    // Looks through all entries, because the firearm added above was never cleaned and may stand
    // in front of the overdue one.
    const auto overdue = [](const services::CleaningEntryList& entries) {
        return std::any_of(entries.begin(), entries.end(),
                           [](const CleaningEntry& entry) { return entry.status == CleaningStatus::due; });
    };
    EXPECT_TRUE(overdue(nextList(*third, overdue)));
    EXPECT_EQ(lists, 3);

    const std::shared_ptr<CleaningWatch> other = cleaning.watchAll(14);
    EXPECT_NE(other.get(), first.get());
    EXPECT_EQ(other->defaultIntervalDays(), 14);

    // A weak pointer sees the watch end without keeping it alive. The watch lives while the third
    // listener holds it and ends with that last holder, so the service keeps no share in it.
    const std::weak_ptr<CleaningWatch> held = first;
    first.reset();
    second.reset();
    EXPECT_FALSE(held.expired());
    third.reset();
    EXPECT_TRUE(held.expired());
    EXPECT_FALSE(cleaning.watchAll(30)->value()) << "a new watch, its first run still to come";
}

TEST_F(CleaningServiceTest, watchAll_keepsOnlyWhatAnEntryReadsAndAgreesWithTheWholeRecords)
{
    // Noon so many days before the service's day, the same hour that marking writes.
    const auto day = [](int daysAgo) { return QDateTime(kServiceDay.addDays(-daysAgo), QTime(12, 0)).toMSecsSinceEpoch(); };
    // The items vary what the evaluation depends on: no cleaning date, an interval of their own,
    // an interval of 0, and use after the last cleaning. Some also carry fields such as notes or
    // calibre, which the watch must not keep.
    const struct {
        const models::TableItemKind* kind;
        Record record;
    } items[] = {
        {&models::firearmKind(), Record{{"make", "Never"}, {"model", "Cleaned"}, {"serialNumber", "SN1"}, {"notes", "n"}}},
        {&models::firearmKind(), Record{{"make", "Over"}, {"model", "Due"}, {"lastCleanedDate", day(40)},
                                        {"cleaningIntervalDays", qint64(30)}, {"lastUsedDate", day(2)}}},
        {&models::firearmKind(), Record{{"make", "Off"}, {"model", "Switch"}, {"lastCleanedDate", day(2)}, {"cleaningIntervalDays", qint64(0)},
                                        {"lastUsedDate", day(1)}, {"caliber", "9mm"}}},
        {&models::firearmKind(), Record{{"make", "Just"}, {"model", "Used"}, {"lastUsedDate", day(3)}, {"storageLocation", "Safe"}}},
        {&models::suppressorKind(), Record{{"make", "Soon"}, {"model", "Can"}, {"lastCleanedDate", day(28)}}},
        {&models::suppressorKind(), Record{{"make", "Fine"}, {"model", "Tube"}, {"lastCleanedDate", day(1)}, {"cleaningIntervalDays", qint64(10)}}},
    };
    for (const auto& item : items)
        save(*item.kind, item.record);

    // The default of 30 applies to items without an interval of their own. The evaluation below
    // uses the same 30 and the same 7:45, or the two sides could differ for reasons that have
    // nothing to do with the fields.
    const std::shared_ptr<CleaningWatch> watch = service().watchAll(30);
    const services::CleaningEntryList& entries = nextList(*watch, [](const auto& list) { return list.size() == 6; });
    // With what tells apart items of one title, which the Notifications tab shows.
    const QSet<QString> read{"id",           "make",           "model",        "cleaningIntervalDays", "lastCleanedDate",
                             "lastUsedDate", "serialNumber",   "lotNumber",    "purchaseDate",         "storageLocation"};    const QDateTime now(kServiceDay, QTime(7, 45));
    for (const models::TableItemKind* kind : CleaningService::cleanableKinds()) {
        for (const Record& whole : await(repo(*kind).getActive())) {
            // The expected entry comes from the complete record. If the watch left out a field
            // that the evaluation reads, status, dates or badge would differ here.
            const CleaningEntry expected = services::evaluateCleaning(*kind, whole, 30, now);
            SCOPED_TRACE(expected.title().toStdString());
            const auto found = std::find_if(entries.begin(), entries.end(),
                                            [&](const CleaningEntry& entry) { return entry.id() == expected.id(); });
            ASSERT_NE(found, entries.end());
            EXPECT_EQ(found->kind, kind);
            EXPECT_EQ(found->title(), expected.title());
            EXPECT_EQ(found->status, expected.status);
            EXPECT_EQ(found->intervalDays, expected.intervalDays);
            EXPECT_EQ(found->lastCleaned, expected.lastCleaned);
            EXPECT_EQ(found->daysSince, expected.daysSince);
            EXPECT_EQ(found->dueDate, expected.dueDate);
            EXPECT_EQ(services::showsDirtyBadge(*found), services::showsDirtyBadge(expected));
            // The opposite check: a field outside the set means that the watch loads more than its
            // entries need.
            for (const QString& key : found->row.keys())
                EXPECT_TRUE(read.contains(key)) << key.toStdString();
        }
    }
}

// The lists on screen run their queries again after each job that wrote: one job for a whole
// bulk clean of a few items, not one per item, and each item still its own transaction.
TEST_F(CleaningServiceTest, markCleanedEach_marksEveryItemAndAnnouncesItsWritesOncePerJob)
{
    // The empty braces leave the service's own limits. In the second case a minute is ample time,
    // so the item limit of 2 ends each job: five items run as 2, 2 and 1, which makes three
    // announcements.
    const struct {
        const char* name;
        data::StepJobs jobs;
        int announcements;
    } cases[] = {
        {"one job", {}, 1},
        {"two items a job", {std::chrono::milliseconds(60'000), 2}, 3},
    };
    for (const auto& c : cases) {
        const QStringList ids = firearms(5, Value(kBeforeServiceDay));
        // The connection is tied to this object, so it ends with the round and does not count into
        // the next one.
        QObject listening;
        int announced = 0;
        // Connected after the firearms are saved, since those writes would be announced too. The
        // test for the table gives 1 or 0, so an announcement counts once however many rows it
        // stands for.
        QObject::connect(&fixture.db.worker(), &data::DatabaseWorker::tablesUpdated, &listening,
                         [&announced](const data::TableMarks& marks) { announced += marks.tables().contains(QStringLiteral("firearms")); });
        Reports reports;
        const data::StepsDone<MarkCleanedResult> run =
            await(service().markCleanedEach(models::firearmKind(), ids, reports.relay(), reports.cancel, c.jobs));
        EXPECT_FALSE(run.failure) << c.name;
        const std::vector<MarkCleanedResult>& marked = run.done;
        ASSERT_EQ(marked.size(), 5u) << c.name;
        // The results follow the order of the ids passed in, each with the date that its item had
        // before.
        for (size_t i = 0; i < marked.size(); ++i) {
            EXPECT_EQ(marked[i].itemId, ids[qsizetype(i)]) << c.name;
            EXPECT_EQ(marked[i].previousLastCleaned, Value(kBeforeServiceDay)) << c.name;
        }
        EXPECT_EQ(lastCleaned(ids), QList<Value>(5, Value(kServiceNoon))) << c.name;
        EXPECT_EQ(announced, c.announcements) << c.name;
        ASSERT_FALSE(reports.seen.empty()) << c.name;
        EXPECT_EQ(reports.seen.back(), (JobProgress{5, 5})) << c.name;
    }
    // Five from each of the two rounds, as nothing was undone between them.
    EXPECT_EQ(liveLogs(), 10);
}

// A cancel stops before the next item: the items marked stay marked and are the result, the
// rest stays as it was; taking them back stops the same way and gives the marks it left.
TEST_F(CleaningServiceTest, aCancelKeepsTheItemsDoneAndLeavesTheRestUntouched)
{
    const QStringList ids = firearms(5, Value(kBeforeServiceDay));
    // One item per job, so that a cancel requested in the report on the second item is seen before
    // the third is begun.
    const data::StepJobs oneEach{std::chrono::milliseconds(60'000), 1};
    Reports marking;
    marking.cancelAt = 2;
    std::vector<MarkCleanedResult> marked =
        await(service().markCleanedEach(models::firearmKind(), ids, marking.relay(), marking.cancel, oneEach)).done;
    ASSERT_EQ(marked.size(), 2u);
    EXPECT_EQ(marked[1].itemId, ids[1]);
    // Two at the new noon and three at the old date, which matches the two log entries counted
    // below.
    EXPECT_EQ(lastCleaned(ids), (QList<Value>{Value(kServiceNoon), Value(kServiceNoon), Value(kBeforeServiceDay), Value(kBeforeServiceDay),
                                             Value(kBeforeServiceDay)}));
    EXPECT_EQ(liveLogs(), 2);

    // All five marked; the undo stops after three of them and leaves the last two.
    Reports rest;
    const std::vector<MarkCleanedResult> more =
        await(service().markCleanedEach(models::firearmKind(), ids.mid(2), rest.relay(), rest.cancel, oneEach)).done;
    // The marks now stand in the order of the ids, two from the first run and three from the
    // second, so index 4 below is the last firearm.
    marked.insert(marked.end(), more.begin(), more.end());
    Reports undoing;
    undoing.cancelAt = 3;
    // Undo works from the front of the list: the first three are taken back and the last two marks
    // are returned. A cancel is no failure, so that field stays empty.
    const services::MarksLeft left = await(service().undoEach(marked, undoing.relay(), undoing.cancel, oneEach));
    EXPECT_FALSE(left.failure);
    ASSERT_EQ(left.marks.size(), 2u);
    EXPECT_EQ(left.marks[0].itemId, ids[3]);
    EXPECT_EQ(left.marks[1].logId, marked[4].logId);
    EXPECT_EQ(lastCleaned(ids), (QList<Value>{Value(kBeforeServiceDay), Value(kBeforeServiceDay), Value(kBeforeServiceDay), Value(kServiceNoon),
                                             Value(kServiceNoon)}));
    EXPECT_EQ(liveLogs(), 2);
    // Three done out of the five asked for; no report of completion follows a cancel.
    EXPECT_EQ(undoing.seen.back(), (JobProgress{3, 5}));

    Reports again;
    // The marks left over can be handed straight back to undoEach, which finishes the work and has
    // none left.
    EXPECT_TRUE(await(service().undoEach(left.marks, again.relay(), again.cancel)).marks.empty());
    EXPECT_EQ(lastCleaned(ids), QList<Value>(5, Value(kBeforeServiceDay)));
    EXPECT_EQ(liveLogs(), 0);
}

// A failure part-way ends the run without losing what it did: the items marked before it stay
// marked and are given with the failure, so that their undo can still be offered. The same holds
// for taking them back.
TEST_F(CleaningServiceTest, markCleanedEachAndUndoEach_endAtAFailureGivingWhatTheyDid)
{
    const QStringList ids = firearms(3, Value());
    Reports reports;
    // The unknown id stands in the middle, so the run has one item behind it and one ahead that it
    // must not reach.
    const data::StepsDone<MarkCleanedResult> marking =
        await(service().markCleanedEach(models::firearmKind(), {ids[0], QStringLiteral("nowhere"), ids[1]},
                                        reports.relay(), reports.cancel));
    ASSERT_EQ(marking.done.size(), 1u);
    EXPECT_EQ(marking.done[0].itemId, ids[0]);
    ASSERT_TRUE(marking.failure);
    try {
        // The failure is handed back as a stored exception instead of being thrown, as a throw
        // would lose the list of items done. Throwing it again here gives access to its type and
        // message.
        std::rethrow_exception(marking.failure);
    } catch (const StateError& error) {
        EXPECT_STREQ(error.what(), "Item not found");
    }
    EXPECT_EQ(lastCleaned(ids), (QList<Value>{Value(kServiceNoon), Value(), Value()}));
    EXPECT_EQ(liveLogs(), 1);
    // A kind without cleaning is thrown directly, unlike a missing item: it is refused as a whole
    // and there are no marks to give back.
    try {
        await(service().markCleanedEach(models::bowKind(), {ids[1]}, reports.relay(), reports.cancel));
        ADD_FAILURE() << "no error";
    } catch (const ArgumentError& error) {
        EXPECT_STREQ(error.what(), "bow has no cleaning date");
    }

    // The second item's log entry cannot be written back (as on a full disk): the first is taken
    // back, the other two are left with the failure.
    std::vector<MarkCleanedResult> marked = marking.done;
    // Adds the two other firearms, so that marked holds all three in the order of the ids. The
    // same reports can serve again, since their token was not requested.
    const std::vector<MarkCleanedResult> more =
        await(service().markCleanedEach(models::firearmKind(), {ids[1], ids[2]}, reports.relay(), reports.cancel)).done;
    marked.insert(marked.end(), more.begin(), more.end());
    // The trigger rejects an update of this one log row, so the undo of the second item fails
    // while the first goes through.
    runOn(fixture.db, [logId = marked[1].logId](data::Connection& connection) {
        connection.exec(QStringLiteral("CREATE TRIGGER fail_log BEFORE UPDATE ON cleaning_logs WHEN OLD.id = '%1' "
                                       "BEGIN SELECT RAISE(ABORT, 'disk I/O error'); END;")
                            .arg(logId));
    });
    const services::MarksLeft left = await(service().undoEach(marked, reports.relay(), reports.cancel));
    EXPECT_TRUE(left.failure);
    // The mark that failed is among those left, not just the ones after it, so that it can be
    // tried again.
    ASSERT_EQ(left.marks.size(), 2u);
    EXPECT_EQ(left.marks[0].itemId, ids[1]);
    EXPECT_EQ(left.marks[1].itemId, ids[2]);
    // The second item still has its new date although the failure concerned its log row: date and
    // log entry are taken back together or not at all.
    EXPECT_EQ(lastCleaned(ids), (QList<Value>{Value(), Value(kServiceNoon), Value(kServiceNoon)}));
    EXPECT_EQ(liveLogs(), 2);
}

// Each item's day is read when it is marked: a run that crosses midnight gives the items marked
// after it the new day, in a zone west and east of UTC as in the machine's own.
class MarkCleanedAcrossMidnight : public CleaningServiceTest, public ::testing::WithParamInterface<TestZone> {};

TEST_P(MarkCleanedAcrossMidnight, givesTheItemsMarkedAfterMidnightTheNewDay)
{
    // Set before any local time is built, because the same date and hour mean another moment in
    // each zone.
    const TimeZoneGuard inZone(GetParam());
    const QStringList ids = firearms(3, Value());
    const QDate day(2024, 5, 15);
    const qint64 beforeMidnight = QDateTime(day, QTime(23, 59, 59)).toMSecsSinceEpoch();
    // Shared by the service's clock and the relay, which both keep a copy of the pointer. It is
    // atomic because marking runs in database jobs while the relay changes the time.
    auto now = std::make_shared<std::atomic<qint64>>(beforeMidnight);
    const CleaningService cleaning(fixture.db, [now] { return QDateTime::fromMSecsSinceEpoch(now->load()); });
    // The clock passes midnight once the first item is marked.
    CancelToken cancel;
    const ProgressRelay relay([now, day](const JobProgress& progress) {
        if (progress.done == 1)
            now->store(QDateTime(day.addDays(1), QTime(0, 0, 1)).toMSecsSinceEpoch());
    });
    // With one item per job the report on the first item arrives before the second is marked, so
    // the clock has moved by then.
    const data::StepsDone<MarkCleanedResult> run = await(
        cleaning.markCleanedEach(models::firearmKind(), ids, relay, cancel, data::StepJobs{std::chrono::milliseconds(60'000), 1}));
    ASSERT_EQ(run.done.size(), 3u);
    // Computed under the zone of this run, unlike the constants at the top.
    const qint64 firstNoon = QDateTime(day, QTime(12, 0)).toMSecsSinceEpoch();
    const qint64 nextNoon = QDateTime(day.addDays(1), QTime(12, 0)).toMSecsSinceEpoch();
    // The first item was marked at 23:59:59 on 15 May and gets noon of that day. The other two
    // were marked from 00:00:01 on and get noon of 16 May.
    EXPECT_EQ(lastCleaned(ids), (QList<Value>{Value(firstNoon), Value(nextNoon), Value(nextNoon)}));
}

// Runs the test once for each zone and puts the zone's name into the test name, so that a failure
// shows where it happened. gtest accepts just letters, digits and underscores there.
INSTANTIATE_TEST_SUITE_P(Zones, MarkCleanedAcrossMidnight, ::testing::ValuesIn(kDateTestZones),
                         [](const auto& info) { return std::string(info.param.name); });
