/*
 * Runs a live cleaning watch against a test database, changes the items in different ways and
 * compares the watch's entries, as lines of text, with those of a separate new reader. fill() and
 * save() write items of a kind, write() runs SQL on the connection itself, and becomesWhole()
 * makes the comparison after a write. They share the database and the clock, now, which a step may
 * move forward. The first test covers the result; the second covers how little is read, which
 * equal results alone cannot show.
 */
#include "app/data/statement.h"
#include "app/data/transaction.h"
#include "app/models/item_kind.h"
#include "app/services/cleaning_service.h"
#include "app/services/cleaning_watch.h"
#include "support/collection_fixture.h"
#include "support/many_records.h"
#include "support/time_zone_guard.h"

#include <QTest>

#include <functional>
#include <memory>

#include <gtest/gtest.h>

// The cleaning watch reads again after a write only the items the write marked and patches its
// entries: whatever the writes, its listeners hear the entries a read of everything gives.
namespace {

using data::Record;
using services::CleaningEntry;

const QDate kStartDay(2024, 5, 15);

qint64 daysBefore(int days)
{
    return QDateTime(kStartDay.addDays(-days), QTime(12, 0)).toMSecsSinceEpoch();
}

// A missing date becomes a dash, so it still differs from a date when the lines are compared.
// Milliseconds are kept so that small differences show too.
QString optionalText(const std::optional<QDateTime>& dateTime)
{
    return dateTime ? dateTime->toString(Qt::ISODateWithMs) : QStringLiteral("-");
}

// Everything a listener reads of an entry.
QString described(const CleaningEntry& entry)
{
    return QStringList{entry.kind->id(), entry.id(), entry.title(), QString::number(entry.intervalDays),
                       optionalText(entry.lastCleaned),
                       entry.daysSince ? QString::number(*entry.daysSince) : QStringLiteral("-"),
                       optionalText(entry.dueDate), QString::number(int(entry.status)),
                       services::showsDirtyBadge(entry) ? QStringLiteral("dirty") : QString()}
        .join(u'|');
}

// Keeps the order of the entries, so an entry patched into the wrong place makes the lists differ.
QStringList described(const services::CleaningEntryList& entries)
{
    QStringList lines;
    for (const CleaningEntry& entry : entries)
        lines << described(entry);
    return lines;
}

class CleaningWatchPatchTest : public ::testing::Test {
protected:
    // The clock reads now at each call instead of copying it, so a watch made earlier sees a step
    // that moves the day. The service itself may be a temporary: the tests keep only the watch it
    // returns.
    services::CleaningService service() { return services::CleaningService(fixture.db, [this] { return now; }); }
    data::SyncRepository repo(const models::TableItemKind& kind) { return kind.repo(fixture.db); }
    QString save(const models::TableItemKind& kind, Record record) { return await(repo(kind).save(std::move(record))); }

    // The entries of a read of everything, by a reader of its own, at the time now.
    services::CleaningEntryList wholeRead()
    {
        services::CleaningEntriesReader::Kinds kinds;
        QSet<QString> tables;
        for (const models::TableItemKind* kind : services::CleaningService::cleanableKinds()) {
            kinds.emplace_back(kind, &kind->table(fixture.db));
            tables.insert(kind->table(fixture.db).sqlName());
        }
        // A new reader for each call has no entries from earlier reads to reuse. The 30 default
        // days must match the number the tests give to watchAll(), or items without an interval of
        // their own would differ.
        auto reader = std::make_shared<services::CleaningEntriesReader>(kinds, 30, data::MadeOn::worker(fixture.db.worker()));
        // The job gets its own copy of now, and its share in the reader keeps that alive while the
        // job runs.
        return *runOn(fixture.db, [reader, tables, at = now](data::Connection& connection) {
            return reader->read(connection, data::TableMarks::whole(tables), at);
        });
    }

    // Items of the kind in one transaction, as an import writes them: many share their update
    // time, and some are cleaned, due, used, switched off or of their own interval.
    QStringList fill(const models::TableItemKind& kind, int count, const QString& prefix)
    {
        // The remainders mix the states. Item 20 was cleaned 20 days ago, used 6 days ago and has
        // interval 0, so it is switched off; item 25 was cleaned 25 days ago with 14 days, so it
        // is 11 days overdue. Multiples of 3 have no cleaning date. The ids come back in the order
        // of i, so guns[10] is the item with model M10.
        return saveEach(fixture.db, kind, count, [prefix](int i) {
            Record row{{"make", prefix}, {"model", QStringLiteral("M%1").arg(i)}};
            if (i % 3 != 0)
                row.set(QStringLiteral("lastCleanedDate"), daysBefore(i % 45));
            if (i % 4 == 0)
                row.set(QStringLiteral("lastUsedDate"), daysBefore(i % 7));
            if (i % 5 == 0)
                row.set(QStringLiteral("cleaningIntervalDays"), qint64(i % 10 == 0 ? 0 : 14));
            return row;
        });
    }

    void write(std::function<void(data::Connection&)> job) { runOn(fixture.db, std::move(job)); }

    // Waits until the watch's entries are those of a read of everything, and says whether they
    // became so.
    bool becomesWhole(const services::CleaningWatch& watch)
    {
        // Read once, before the wait: the writes must be finished by now, and nothing may write
        // until this returns.
        const QStringList whole = described(wholeRead());
        QStringList seen;
        // Waiting this way keeps the event loop running, which the watch needs to deliver its
        // entries. The watch may have no value yet, which counts as an empty list.
        const bool same = QTest::qWaitFor(
            [&] {
                seen = watch.value() ? described(*watch.value()) : QStringList();
                return seen == whole;
            },
            5000);
        // On a timeout the lists are compared line by line, so the failure names the entries that
        // differ.
        if (!same) {
            EXPECT_EQ(seen.size(), whole.size());
            for (qsizetype i = 0; i < std::min(seen.size(), whole.size()); ++i)
                EXPECT_EQ(seen[i].toStdString(), whole[i].toStdString()) << i;
        }
        return same;
    }

    // Earlier in the day than the noon of daysBefore(), so an item cleaned the day before is less
    // than 24 hours old and still counts as one calendar day.
    QDateTime now{kStartDay, QTime(7, 45)};
    CollectionFixture fixture;
};

TEST_F(CleaningWatchPatchTest, theEntriesAfterEveryKindOfWriteAreThoseOfAWholeRead)
{
    const models::TableItemKind& firearm = models::firearmKind();
    const models::TableItemKind& suppressor = models::suppressorKind();
    QStringList guns = fill(firearm, 300, QStringLiteral("Acme"));
    QStringList cans = fill(suppressor, 60, QStringLiteral("Quiet"));
    const QString gunTable = firearm.table(fixture.db).sqlName();

    const std::shared_ptr<services::CleaningWatch> watch = service().watchAll(30);
    ASSERT_TRUE(becomesWhole(*watch));

    // Declared outside the steps so that the zone set by one of them stays in force for those that
    // follow and is restored when the test ends.
    std::optional<TimeZoneGuard> zone;
    // The steps run in this order on the same data and build on each other: one archives cans[6]
    // and the next brings it back, and a moved day or zone stays moved.
    const struct {
        const char* name;
        std::function<void()> write;
    } steps[] = {
        {"an edit of the title", [&] { save(firearm, Record{{"id", guns[10]}, {"make", "Zulu"}}); }},
        {"an edit of an item of the other kind", [&] { save(suppressor, Record{{"id", cans[5]}, {"model", "Longer"}}); }},
        {"an edit that changes the cleaning date", [&] { await(service().markCleaned(firearm, guns[11])); }},
        {"an edit of the interval and the last use",
         [&] { save(firearm, Record{{"id", guns[12]}, {"cleaningIntervalDays", qint64(2)}, {"lastUsedDate", daysBefore(0)}}); }},
        {"a deletion", [&] { await(repo(firearm).softDelete(guns[13])); }},
        {"an archive", [&] { save(suppressor, Record{{"id", cans[6]}, {"archived", true}}); }},
        {"an archived item brought back", [&] { save(suppressor, Record{{"id", cans[6]}, {"archived", false}}); }},
        {"added items", [&] { guns << save(firearm, Record{{"make", "Brand"}, {"model", "New"}}); }},
        {"an edit that keeps the update time: the item keeps its place among equal times",
         [&] {
             write([gunTable, id = guns[20]](data::Connection& c) {
                 // Sets only the last use, so the update time stays as it was. No mark is made by
                 // hand here: the connection has to note the changed row itself.
                 c.prepare(QStringLiteral("UPDATE \"%1\" SET \"last_used_date\" = \"created_at\" WHERE id = ?").arg(gunTable))
                     .bind(1, id)
                     .run();
             });
         }},
        {"an item removed for good",
         [&] {
             write([gunTable, id = guns[21]](data::Connection& c) {
                 c.prepare(QStringLiteral("DELETE FROM \"%1\" WHERE id = ?").arg(gunTable)).bind(1, id).run();
             });
         }},
        {"a burst of writes, none awaited before the last",
         [&] {
             // The tasks are kept so that they can be awaited at the end. The write must not
             // return before all of them are done, or the whole read could miss some.
             std::vector<QCoro::Task<QString>> saving;
             for (int i = 30; i < 36; ++i)
                 saving.push_back(repo(firearm).save(Record{{"id", guns[i]}, {"model", QStringLiteral("Burst %1").arg(i)}}));
             QCoro::Task<> deleting = repo(firearm).softDelete(guns[36]);
             cans << save(suppressor, Record{{"make", "Burst"}, {"model", "Can"}});
             for (QCoro::Task<QString>& task : saving)
                 await(std::move(task));
             await(std::move(deleting));
         }},
        {"a later day: the items kept are evaluated again",
         [&] {
             // Items that nobody writes must change too: item 5 was cleaned 5 days before the
             // start with 14 days, so it becomes due exactly on this ninth day.
             now = now.addDays(9);
             save(firearm, Record{{"id", guns[40]}, {"model", "Next day"}});
         }},
        {"another time zone: the items kept are evaluated again",
         [&] {
             // In a POSIX zone name the sign is reversed, so this is 13 hours ahead of UTC.
             zone.emplace("UTC-13");
             save(firearm, Record{{"id", guns[41]}, {"model", "Far east"}});
         }},
        {"many items in one transaction, as an import writes them", [&] { guns << fill(firearm, 120, QStringLiteral("Imported")); }},
        {"a table marked whole, as a restore marks it",
         [&] {
             write([gunTable](data::Connection& c) {
                 c.exec(QStringLiteral("UPDATE \"%1\" SET \"make\" = 'Vault' WHERE rowid % 7 = 0").arg(gunTable));
                 // Drops the marks of the single rows, so that only the mark on the whole table is
                 // left. It has to come before markUpdated(), whose mark it would otherwise take
                 // away as well.
                 c.takeMarks();
                 c.markUpdated(gunTable);
             });
         }},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.name);
        step.write();
        // Stops at the first step that fails, because the later ones start from its result.
        ASSERT_TRUE(becomesWhole(*watch));
    }
}

// A write of one item reads that item only: a change the marks never heard of, on another item,
// stays unseen until the watch is asked to read everything again.
TEST_F(CleaningWatchPatchTest, aWriteOfOneItemReadsThatItemOnly)
{
    const models::TableItemKind& firearm = models::firearmKind();
    const QStringList guns = fill(firearm, 50, QStringLiteral("Acme"));
    const QString gunTable = firearm.table(fixture.db).sqlName();
    const std::shared_ptr<services::CleaningWatch> watch = service().watchAll(30);
    ASSERT_TRUE(becomesWhole(*watch));
    // Gives an empty title for an unknown id. The watch must already have a value, which the check
    // above ensures.
    const auto titleOf = [&watch](const QString& id) {
        for (const CleaningEntry& entry : *watch->value())
            if (entry.id() == id)
                return entry.title();
        return QString();
    };

    write([gunTable, id = guns[0]](data::Connection& c) {
        c.prepare(QStringLiteral("UPDATE \"%1\" SET \"make\" = 'Unheard' WHERE id = ?").arg(gunTable)).bind(1, id).run();
        // Taking the marks in the same job leaves the watch with no word of this change.
        c.takeMarks();
    });
    save(firearm, Record{{"id", guns[1]}, {"make", "Saved"}});
    ASSERT_TRUE(QTest::qWaitFor([&] { return titleOf(guns[1]) == QStringLiteral("Saved M1"); }, 5000));
    // The read that brought the new title of guns[1] is over by now, so a wider read would already
    // have shown the changed title here.
    EXPECT_EQ(titleOf(guns[0]).toStdString(), "Acme M0");

    watch->refresh();
    EXPECT_TRUE(QTest::qWaitFor([&] { return titleOf(guns[0]) == QStringLiteral("Unheard M0"); }, 5000));
    EXPECT_TRUE(becomesWhole(*watch));
}

} // namespace
