#include "app/data/transaction.h"
#include "app/models/home_layout.h"
#include "app/models/item_kind.h"
#include "app/services/trust_store.h"
#include "app/ui/screens/item_list/item_list_rows.h"
#include "support/collection_fixture.h"
#include "support/many_records.h"

#include <QTest>

#include <atomic>
#include <functional>

#include <gtest/gtest.h>

// A list's live rows are read again after a write only where the write marked them, and the
// section's rows are patched from those before. Whatever the writes, they are the rows a read of
// everything gives.
namespace {

using data::Record;
using ui::SectionRows;

const QStringList types{"Pistol", "Rifle", "Shotgun", "Revolver"};

QString described(const ui::ListRow& row)
{
    return QStringList{row.id,       row.title,   row.sortKey, QString::fromUtf8(row.searchText),
                       row.location, row.trustOwned ? "owned" : "", row.trustId, row.stamp}
        .join(u'|');
}

// Everything the list shows, sorts, searches, counts and filters by is the same.
void expectSame(const SectionRows& live, const SectionRows& whole)
{
    ASSERT_EQ(live.held.size(), whole.held.size());
    ASSERT_EQ(live.texts.size(), live.held.size());
    for (size_t i = 0; i < whole.held.size(); ++i) {
        ASSERT_EQ(described(*live.held[i]).toStdString(), described(*whole.held[i]).toStdString()) << i;
        EXPECT_TRUE(live.held[i]->record == whole.held[i]->record) << i;
        EXPECT_EQ(live.texts.at(i), whole.texts.at(i)) << i;
        EXPECT_EQ(live.rowOf(whole.held[i]->id), live.held[i].get());
        EXPECT_EQ(live.groupAt(i), whole.groupAt(i)) << i;
    }
    EXPECT_EQ(live.rowOf(QStringLiteral("no such id")), nullptr);
    EXPECT_EQ(live.tabs.labels, whole.tabs.labels);
    EXPECT_EQ(live.tabs.counts, whole.tabs.counts);
    for (int group = 0; group < int(whole.tabs.counts.size()); ++group) {
        EXPECT_EQ(live.placesOf(group), whole.placesOf(group)) << group;
        EXPECT_EQ(int(live.placesOf(group).size()), live.tabs.counts[size_t(group)]) << group;
    }
    EXPECT_EQ(live.anyTrustOwned, whole.anyTrustOwned);
    EXPECT_EQ(live.anyLocation, whole.anyLocation);
}

class SectionRowsPatchTest : public ::testing::Test {
protected:
    // The rows of a read of everything, made afresh.
    ui::SectionRowsPtr wholeRead(const models::TableItemKind& kind, const models::HomeSection& section)
    {
        const models::ListRowsReading read = models::listRowsReading(fixture.db, kind);
        const QSet<QString> tables{kind.table(fixture.db).sqlName()};
        const models::TableItemKind* listed = &kind;
        return runOn(fixture.db, [read, tables, listed, section](data::Connection& connection) {
            return ui::sectionRows(*listed, section, read(connection, data::TableMarks::whole(tables)).rows);
        });
    }

    QStringList fill(const models::TableItemKind& kind, int count, const QString& prefix)
    {
        const models::TableItemKind* filled = &kind;
        return saveEach(fixture.db, kind, count, [filled, prefix](int i) { return recordOf(*filled, i, prefix); });
    }

    // A record of the kind laid out as the program writes it, the i-th of a varied collection.
    static Record recordOf(const models::TableItemKind& kind, int i, const QString& prefix)
    {
        if (&kind == &models::ammoKind())
            return Record{{"caliber", QStringLiteral("%1 mm").arg(5 + i % 7)},
                          {"brand", prefix + QStringLiteral(" %1").arg(i % 11)},
                          {"lotType", i % 5 == 0 ? "Shotshell" : "Cartridge"},
                          {"quantity", qint64(i % 90)},
                          {"lowStockThreshold", qint64(20)},
                          {"storageLocation", i % 4 == 0 ? QString() : QStringLiteral("Shelf %1").arg(i % 3)}};
        Record row{{"make", prefix + QStringLiteral(" %1").arg(i % 13)},
                   {"model", QStringLiteral("M%1").arg(i)},
                   {"firearmType", types[i % types.size()]},
                   {"serialNumber", QStringLiteral("SN%1").arg(i * 7)},
                   {"notes", i % 6 == 0 ? QStringLiteral("Kept at the cabin") : QString()},
                   {"storageLocation", i % 4 == 0 ? QString() : QStringLiteral("Safe %1").arg(i % 3)}};
        if (i % 3 == 0) {
            row.set(QStringLiteral("registeredTo"), QStringLiteral("Trust"));
            row.set(QStringLiteral("trustId"), QStringLiteral("t%1").arg(i % 2));
        }
        return row;
    }

    void write(std::function<void(data::Connection&)> job) { runOn(fixture.db, std::move(job)); }

    CollectionFixture fixture;
};

TEST_F(SectionRowsPatchTest, theLiveRowsAfterEveryKindOfWriteAreTheRowsOfAWholeRead)
{
    models::HomeSection rifles;
    rifles.id = QStringLiteral("rifles");
    rifles.kindId = models::firearmKind().id();
    rifles.type = QStringLiteral("Rifle");
    models::HomeSection firearms;
    firearms.id = QStringLiteral("firearms");
    firearms.kindId = models::firearmKind().id();
    models::HomeSection ammo;
    ammo.id = QStringLiteral("ammo");
    ammo.kindId = models::ammoKind().id();

    for (const models::HomeSection& section : {firearms, rifles, ammo}) {
        SCOPED_TRACE(section.id.toStdString());
        const models::TableItemKind& kind = section.kind();
        const bool isAmmo = &kind == &models::ammoKind();
        const QString table = kind.table(fixture.db).sqlName();
        const data::SyncRepository repo = kind.repo(fixture.db);
        QStringList ids = fill(kind, 400, section.id);

        // The live rows as the list reads them; a write can be slipped in on the worker right
        // before the next read, after its marks were taken.
        auto slipIn = std::make_shared<std::function<void(data::Connection&)>>();
        auto reads = std::make_shared<std::atomic<int>>(0);
        data::LiveQuery<ui::SectionRowsPtr> live(
            fixture.db.worker(), {table},
            data::LiveQuery<ui::SectionRowsPtr>::MarkedQuery(
                [read = ui::sectionRowsReading(fixture.db, kind, section), slipIn,
                 reads](data::Connection& connection, const data::TableMarks& marks) {
                    ++*reads;
                    if (*slipIn)
                        std::exchange(*slipIn, {})(connection);
                    return read(connection, marks);
                }));
        waitUntil(live, [](const ui::SectionRowsPtr& rows) { return !rows->held.empty(); });

        const auto save = [&](Record record) { return await(repo.save(std::move(record))); };
        QString typedIn;
        const struct {
            const char* name;
            std::function<void()> write;
            bool patched; // few rows changed: the rows are patched, not made anew
        } steps[] = {
            {"new items", [&] { ids << save(recordOf(kind, 1000, "Aaa")) << save(recordOf(kind, 1001, "Zzz")); }, true},
            {"an update that moves a row to the other end",
             [&] { save(Record{{"id", ids[10]}, {isAmmo ? "brand" : "make", "Zulu"}, {isAmmo ? "caliber" : "model", "Z"}}); },
             true},
            {"an update that keeps the row's place but changes its search text",
             [&] { save(Record{{"id", ids[11]}, {"notes", "Inherited from grandfather"}}); }, true},
            {"a type changed: the row changes tab, and leaves or joins a section of one type",
             [&] {
                 save(Record{{"id", ids[12]}, {isAmmo ? "lotType" : "firearmType", isAmmo ? "Shotshell" : "Rifle"}});
                 save(Record{{"id", ids[13]}, {isAmmo ? "lotType" : "firearmType", isAmmo ? "Cartridge" : "Pistol"}});
             },
             true},
            {"a typed-in type: a new tab comes",
             [&] {
                 typedIn = ids[14];
                 save(Record{{"id", ids[14]}, {isAmmo ? "caliber" : "firearmType", "Wall gun"}});
             },
             true},
            {"the typed-in type's one row leaves: its tab goes", [&] { await(repo.softDelete(typedIn)); }, true},
            {"an archive", [&] { save(Record{{"id", ids[15]}, {"archived", true}}); }, true},
            {"a delete", [&] { await(repo.softDelete(ids[16])); }, true},
            {"a row removed for good",
             [&] {
                 write([table, id = ids[17]](data::Connection& c) {
                     c.prepare(QStringLiteral("DELETE FROM \"%1\" WHERE id = ?").arg(table)).bind(1, id).run();
                 });
             },
             true},
            {"a burst of writes, each a job of its own, none awaited before the last",
             [&] {
                 std::vector<QCoro::Task<QString>> saving;
                 for (int i = 20; i < 26; ++i)
                     saving.push_back(repo.save(Record{{"id", ids[i]}, {isAmmo ? "brand" : "make", QStringLiteral("Burst %1").arg(i)}}));
                 QCoro::Task<> deleting = repo.softDelete(ids[26]);
                 ids << save(recordOf(kind, 2000, "Burst"));
                 for (QCoro::Task<QString>& task : saving)
                     await(std::move(task));
                 await(std::move(deleting));
             },
             true},
            {"a write that lands after the read's marks were taken",
             [&] {
                 *slipIn = [table, id = ids[30]](data::Connection& c) {
                     c.prepare(QStringLiteral("UPDATE \"%1\" SET \"storage_location\" = 'Slipped in', \"updated_at\" = "
                                              "\"updated_at\" WHERE id = ?")
                                   .arg(table))
                         .bind(1, id)
                         .run();
                 };
                 save(Record{{"id", ids[31]}, {"storageLocation", "Moved"}});
             },
             true},
            {"a write to another table is not read at all",
             [&] {
                 // A read the step before set off may still be under way: it ends first.
                 for (int seen = -1; seen != *reads;) {
                     seen = *reads;
                     QTest::qWait(200);
                 }
                 const int before = *reads;
                 await(services::TrustStore(fixture.db).save(Record{{"name", "Family Heritage Trust"}}));
                 QTest::qWait(50);
                 EXPECT_EQ(*reads, before);
             },
             true},
            {"many rows written in one transaction, as an import writes them",
             [&] { ids << fill(kind, 200, QStringLiteral("Imported")); }, false},
            {"a table marked whole, as a restore marks it",
             [&] {
                 write([table](data::Connection& c) {
                     c.exec(QStringLiteral("UPDATE \"%1\" SET \"storage_location\" = 'Vault' WHERE rowid % 7 = 0").arg(table));
                     c.markUpdated(table);
                 });
             },
             false},
        };
        for (const auto& step : steps) {
            SCOPED_TRACE(step.name);
            const ui::SectionRowsPtr before = *live.value();
            step.write();
            const ui::SectionRowsPtr whole = wholeRead(kind, section);
            const auto sameIds = [&whole](const ui::SectionRowsPtr& rows) {
                if (rows->held.size() != whole->held.size())
                    return false;
                for (size_t i = 0; i < rows->held.size(); ++i)
                    if (described(*rows->held[i]) != described(*whole->held[i]))
                        return false;
                return true;
            };
            if (!QTest::qWaitFor([&] { return sameIds(*live.value()); }, 5000))
                ADD_FAILURE() << "the live rows never became those of a whole read";
            const ui::SectionRowsPtr now = *live.value();
            expectSame(*now, *whole);
            if (now == before)
                continue; // the section did not change
            EXPECT_EQ(now->patchedFrom != nullptr, step.patched);
            // The rows no write touched are the very rows of the delivery before.
            if (step.patched) {
                int kept = 0;
                for (const models::ListRowPtr& row : before->held)
                    kept += now->rowOf(row->id) == row.get();
                EXPECT_GT(kept, int(before->held.size()) - 12);
            }
        }
    }
}

// A list opened again, or a list of another section of the kind, does not read the kind's rows
// whole again: the rows kept since the last list read them are read again where writes marked
// them, also the writes made while no list was open.
TEST_F(SectionRowsPatchTest, aListOpenedAgainReadsOnlyTheRowsWrittenSinceTheLastListReadThem)
{
    const models::TableItemKind& kind = models::firearmKind();
    const data::SyncRepository repo = kind.repo(fixture.db);
    QStringList ids = fill(kind, 300, QStringLiteral("Kept"));
    const QSet<QString> tables{kind.table(fixture.db).sqlName()};
    const auto readOnce = [&](const models::ListRowsReading& read) {
        return runOn(fixture.db, [read, tables](data::Connection& connection) {
            return read(connection, data::TableMarks::whole(tables));
        });
    };
    EXPECT_FALSE(models::keptListRowsRead(fixture.db, kind));
    const models::ListRowsRead first = readOnce(models::keptListRowsReading(fixture.db, kind));
    EXPECT_TRUE(first.first);
    EXPECT_EQ(first.rows.size(), 300u);
    EXPECT_TRUE(models::keptListRowsRead(fixture.db, kind));

    // Written with no list open: one new, one changed, one deleted.
    ids << await(repo.save(recordOf(kind, 900, QStringLiteral("Later"))));
    await(repo.save(Record{{"id", ids[5]}, {"notes", "Changed while no list was open"}}));
    await(repo.softDelete(ids[6]));

    const models::ListRowsRead again = readOnce(models::keptListRowsReading(fixture.db, kind));
    EXPECT_FALSE(again.first);
    EXPECT_EQ(again.after, first.generation);
    EXPECT_EQ(again.came.size(), 2u);
    EXPECT_EQ(again.gone.size(), 2u);
    const models::ListRowsRead whole = readOnce(models::listRowsReading(fixture.db, kind));
    ASSERT_EQ(again.rows.size(), whole.rows.size());
    for (size_t i = 0; i < whole.rows.size(); ++i)
        EXPECT_EQ(described(*again.rows[i]).toStdString(), described(*whole.rows[i]).toStdString()) << i;
    // The rows no write touched are those of the first read.
    int kept = 0;
    for (const models::ListRowPtr& row : again.rows)
        kept += std::find(first.rows.begin(), first.rows.end(), row) != first.rows.end();
    EXPECT_EQ(kept, 298);

}

// A list opened again takes the section's rows kept on the worker: as they are when nothing was
// written since, patched when few rows were; made anew when a read for another section of the
// kind came between, which they cannot follow.
TEST_F(SectionRowsPatchTest, aListOpenedAgainTakesTheSectionsRowsKeptOnTheWorker)
{
    const models::TableItemKind& kind = models::firearmKind();
    const data::SyncRepository repo = kind.repo(fixture.db);
    const QStringList ids = fill(kind, 300, QStringLiteral("Kept"));
    models::HomeSection firearms;
    firearms.id = QStringLiteral("firearms");
    firearms.kindId = kind.id();
    models::HomeSection rifles = firearms;
    rifles.id = QStringLiteral("rifles");
    rifles.type = QStringLiteral("Rifle");
    const QSet<QString> tables{kind.table(fixture.db).sqlName()};
    // A list's first read, as a live query's first run asks for it.
    const auto open = [&](const models::HomeSection& section) {
        return runOn(fixture.db, [read = ui::sectionRowsReading(fixture.db, kind, section), tables](data::Connection& connection) {
            return read(connection, data::TableMarks::whole(tables));
        });
    };

    const ui::SectionRowsPtr first = open(firearms);
    ASSERT_EQ(first->held.size(), 300u);
    EXPECT_EQ(open(firearms), first);

    await(repo.save(Record{{"id", ids[5]}, {"notes", "Changed while no list was open"}}));
    const ui::SectionRowsPtr patched = open(firearms);
    EXPECT_EQ(patched->patchedFrom, first.get());
    expectSame(*patched, *wholeRead(kind, firearms));

    // Another section's list reads the kind's rows after a write: the rows kept for the first
    // section do not follow that read, and are made anew.
    const ui::SectionRowsPtr riflesFirst = open(rifles);
    await(repo.save(Record{{"id", ids[6]}, {"notes", "Changed again"}}));
    const ui::SectionRowsPtr riflesPatched = open(rifles);
    EXPECT_EQ(riflesPatched->patchedFrom, riflesFirst.get());
    const ui::SectionRowsPtr remade = open(firearms);
    EXPECT_EQ(remade->patchedFrom, nullptr);
    expectSame(*remade, *wholeRead(kind, firearms));
    expectSame(*open(rifles), *wholeRead(kind, rifles));
}

// The rows made for a section are kept while a list of it is open, and for the
// kClosedSectionsKept sections closed last: a list of one of those opened again takes the very
// rows when nothing was written since. The rows of the sections closed before those are freed.
TEST_F(SectionRowsPatchTest, theRowsOfTheOpenSectionsAndOfTheLastClosedAreKeptAndNoOthers)
{
    const models::TableItemKind& kind = models::firearmKind();
    fill(kind, 200, QStringLiteral("Kept"));
    const QSet<QString> tables{kind.table(fixture.db).sqlName()};
    models::HomeSection all;
    all.id = QStringLiteral("all");
    all.kindId = kind.id();
    std::vector<models::HomeSection> closing;
    for (const QString& type : types + QStringList{QStringLiteral("Other")}) {
        models::HomeSection section = all;
        section.id = type;
        section.type = type;
        closing.push_back(section);
    }
    ASSERT_GT(int(closing.size()), ui::kClosedSectionsKept + 1);
    const auto readWith = [&](const ui::SectionRowsReading& reading) {
        return runOn(fixture.db, [reading, tables](data::Connection& connection) {
            return reading(connection, data::TableMarks::whole(tables));
        });
    };
    // A list opened, read and closed.
    const auto openOnce = [&](const models::HomeSection& section) {
        return readWith(ui::sectionRowsReading(fixture.db, kind, section));
    };
    // Lets the worker free what it was given.
    const auto settle = [&] {
        for (int job = 0; job < 2; ++job)
            runOn(fixture.db, [](data::Connection&) { return 0; });
    };

    // The list of every firearm stays open while lists of one type open and close in turn.
    const ui::SectionRowsReading allOpen = ui::sectionRowsReading(fixture.db, kind, all);
    const ui::SectionRowsPtr allRows = readWith(allOpen);
    std::vector<std::weak_ptr<const SectionRows>> made;
    for (const models::HomeSection& section : closing)
        made.push_back(openOnce(section));
    settle();

    EXPECT_EQ(readWith(allOpen), allRows);
    const std::size_t firstKept = closing.size() - std::size_t(ui::kClosedSectionsKept);
    for (std::size_t i = 0; i < closing.size(); ++i) {
        SCOPED_TRACE(closing[i].id.toStdString());
        EXPECT_EQ(made[i].expired(), i < firstKept);
    }
    for (std::size_t i = firstKept; i < closing.size(); ++i) {
        const ui::SectionRowsPtr kept = made[i].lock();
        EXPECT_EQ(openOnce(closing[i]), kept) << closing[i].id.toStdString();
    }
    // A section closed long ago is made anew, and whole.
    const ui::SectionRowsPtr again = openOnce(closing.front());
    expectSame(*again, *wholeRead(kind, closing.front()));
}

} // namespace
