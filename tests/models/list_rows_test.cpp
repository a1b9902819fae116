/*
 * Checks that the slim rows a list keeps in memory behave like the whole records they come from,
 * and that a live list rereads just the rows a write touched. The fixture fills a kind's table
 * with records chosen to reach the edge cases, then reads them three ways: whole, as a first read
 * and as a live watch. Whole records are turned into list rows to give the expected result. The
 * second test keeps one watch open over a series of writes and compares row addresses before and
 * after each write.
 */
#include "app/models/list_rows.h"

#include "app/models/home_layout.h"
#include "app/models/record_helpers.h"
#include "app/services/cleaning_status.h"
#include "app/ui/screens/item_list/item_list_rows.h"
#include "support/collection_fixture.h"
#include "support/fixed_clock.h"
#include "support/full_row.h"

#include <QMap>

#include <functional>

#include <gtest/gtest.h>

using data::Record;
using data::RecordList;

namespace {

// The one moment the saved times are counted from, as offsets in days. It is fixed and in UTC, so
// results do not hang on the day or time zone of the run.
const QDateTime kMonday(QDate(2024, 3, 4), QTime(9, 30), Qt::UTC);

// Each test gets its own fixture database. The helpers take the kind as an argument, so one test
// can fill and read several tables in turn.
class ListRowsTest : public ::testing::Test {
protected:
    // Saves the record with the clock at that time; gives its id.
    QString save(const models::TableItemKind& kind, Record record, const QDateTime& at)
    {
        // The repository is made anew for each save, because the clock is given to it when it is
        // made.
        return await(kind.repo(fixture.db, fixedClock(at)).save(std::move(record)));
    }

    // Rows that take each road of the list's row texts, filters, tabs and badges, some updated at
    // the same moment, and an archived and a deleted row that neither read may give.
    void fill(const models::TableItemKind& kind)
    {
        const data::TableDeclaration& table = kind.table(fixture.db);
        Record full = fullRow(table, QStringLiteral("full")).toJson();
        // Without the id of the sample row, the save stores a new item under the id it gives back.
        full.remove(QStringLiteral("id"));
        // Both flags are set to false so that this row is one of the live ones, whatever the
        // filled sample holds.
        full.set(QStringLiteral("archived"), false);
        full.set(QStringLiteral("deleted"), false);
        // Takes a type from the kind's own options; the row saved as "typed" below covers a type
        // outside them. Kinds without a type field skip this.
        if (const models::FieldSpec* type = models::typeFieldOf(kind))
            full.set(type->key, type->options.first());
        // Asks the table, not the kind, whether ownership exists, so the trust values are set just
        // where there are columns for them.
        if (table.columnByKey(QStringLiteral("registeredTo"))) {
            full.set(QStringLiteral("registeredTo"), QStringLiteral("Trust"));
            full.set(QStringLiteral("trustId"), QStringLiteral("t1"));
        }
        // Spaces and capitals differ on purpose from "safe a" below: the two must end up as one
        // storage location.
        full.set(QStringLiteral("storageLocation"), QStringLiteral(" Safe A "));
        save(kind, full, kMonday);

        // One record serves the five kinds, as it carries the title values of each. For ammo it is
        // also low on stock: the threshold of 50 is above the quantity of 40.
        const Record enough{{"name", "Scope"}, {"make", "Acme"}, {"model", "One"}, {"caliber", "9mm"},
                            {"brand", "Federal"}, {"quantity", qint64(40)}, {"lowStockThreshold", qint64(50)}};
        // Has the same update time as the full row, so the two tie on it.
        save(kind, enough, kMonday);
        Record used = enough;
        used.set(QStringLiteral("storageLocation"), QStringLiteral("safe a"));
        // Used but with no cleaning date, which gives the cleaning check a different case from the
        // row with an old cleaning date below.
        used.set(QStringLiteral("lastUsedDate"), kMonday.addDays(-2).toMSecsSinceEpoch());
        used.set(QStringLiteral("registeredTo"), QStringLiteral("Corporation"));
        save(kind, used, kMonday.addDays(-1));
        Record typed = enough;
        // A blank make must drop out of the title, which leaves the model: "One" for a firearm.
        typed.set(QStringLiteral("make"), QStringLiteral("  "));
        if (const models::FieldSpec* type = models::typeFieldOf(kind))
            typed.set(type->key, QStringLiteral("typed in"));
        // The test evaluates cleaning at kMonday plus 5 days, so this cleaning is 45 days old by
        // then.
        typed.set(QStringLiteral("lastCleanedDate"), kMonday.addDays(-40).toMSecsSinceEpoch());
        save(kind, typed, kMonday.addDays(1));

        // This row and the deleted one have the latest save times, so a read that forgets to leave
        // them out shows extra rows.
        Record archived = enough;
        archived.set(QStringLiteral("archived"), true);
        save(kind, archived, kMonday.addDays(2));
        const QString deleted = save(kind, enough, kMonday.addDays(3));
        await(kind.repo(fixture.db).softDelete(deleted));
    }

    RecordList wholeRows(const models::TableItemKind& kind)
    {
        // The watch is held in a local until the wait ends. The condition accepts the first
        // delivery, whatever it contains.
        auto live = kind.repo(fixture.db).watchAll();
        return waitUntil(*live, [](const RecordList&) { return true; });
    }

    CollectionFixture fixture;
};

// The records by id.
QMap<QString, Record> byId(const RecordList& rows)
{
    QMap<QString, Record> map;
    for (const Record& row : rows)
        map.insert(row.value(QStringLiteral("id")).toString(), row);
    return map;
}

QStringList idsOf(const models::ListRows& rows)
{
    QStringList ids;
    for (const models::ListRowPtr& row : rows)
        ids << row->id;
    return ids;
}

// Borrowed pointers in the same order. They stay valid as long as the rows passed in are kept by
// the caller.
ui::ListRowRefs refsTo(const models::ListRows& rows)
{
    ui::ListRowRefs refs;
    for (const models::ListRowPtr& row : rows)
        refs.push_back(row.get());
    return refs;
}

// The whole records made into list rows and put in the list's order.
models::ListRows wholeListRows(const models::ItemKind& kind, const RecordList& records)
{
    // Sorting needs a plain vector, so the rows are put in order first and then moved into the
    // ListRows. Both sides of the comparison go through makeListRow; what differs is whether it
    // was given a whole record.
    std::vector<models::ListRowPtr> rows;
    for (const Record& record : records)
        rows.push_back(std::make_shared<const models::ListRow>(models::makeListRow(kind, record)));
    models::sortListRows(kind, rows);
    return models::ListRows(std::move(rows));
}

// Puts the values to compare in one line, so a failed comparison shows the whole row and not just
// the first value that differs.
QString described(const ui::ListRow& row)
{
    return QStringList{row.id, row.title, row.sortKey, row.location, row.trustOwned ? "owned" : "", row.trustId}.join('|');
}

// Gives null when the id is not in the list, which the wait conditions below use both to look for
// a row and to see that it has gone.
models::ListRowPtr rowOf(const models::ListRows& rows, const QString& id)
{
    for (const models::ListRowPtr& row : rows)
        if (row->id == id)
            return row;
    return nullptr;
}

// Everything a list draws, groups, sorts and filters from a row comes out the same from the few
// values it keeps as from the whole record, for the first read and for the live rows, and the
// live rows' search text is that of the whole record.
TEST_F(ListRowsTest, listRowsAgreeWithTheWholeRecordsForEveryKind)
{
    for (const models::TableItemKind* kind : models::allKinds()) {
        SCOPED_TRACE(kind->id().toStdString());
        fill(*kind);
        const RecordList wholeRecords = wholeRows(*kind);
        // Four rows remain of the six saved: full, enough, used and typed. The archived and the
        // deleted one are left out.
        ASSERT_EQ(wholeRecords.size(), 4u);
        const QMap<QString, Record> whole = byId(wholeRecords);
        const models::ListRows first = await(models::readListRows(fixture.db, *kind));
        auto live = models::watchListRows(fixture.db, *kind);
        const models::ListRows liveRows = waitUntil(*live, [](const models::ListRows&) { return true; });
        const models::ListRows expected = wholeListRows(*kind, wholeRecords);
        // Has to stop the test on a difference, because rows are later compared by index.
        ASSERT_EQ(idsOf(first), idsOf(expected));
        ASSERT_EQ(idsOf(liveRows), idsOf(expected));

        const QDateTime now = kMonday.addDays(5);
        for (const models::ListRows* rows : {&first, &liveRows}) {
            for (const models::ListRowPtr& row : *rows) {
                const Record& s = row->record;
                const Record w = whole.value(row->id);
                // Checks both that a slim record holds no key outside listRowKeys and that what it
                // holds is unchanged. Keys that are missing from it show up in the comparisons of
                // derived values below.
                for (const QString& key : s.keys()) {
                    EXPECT_TRUE(models::listRowKeys(*kind).contains(key)) << key.toStdString();
                    EXPECT_EQ(s.value(key), w.value(key)) << key.toStdString();
                }
                EXPECT_EQ(kind->titleOf(s).toStdString(), kind->titleOf(w).toStdString());
                EXPECT_EQ(kind->subtitleOf(s).toStdString(), kind->subtitleOf(w).toStdString());
                EXPECT_EQ(models::isTrustOwned(s), models::isTrustOwned(w));
                // The badge is compared just for kinds that track cleaning, which are firearms and
                // suppressors.
                if (kind->tracksCleaning()) {
                    EXPECT_EQ(services::showsDirtyBadge(services::evaluateCleaning(*kind, s, 30, now)),
                              services::showsDirtyBadge(services::evaluateCleaning(*kind, w, 30, now)));
                }
                if (kind == &models::ammoKind()) {
                    EXPECT_EQ(models::ammoDetails(s, false).toStdString(), models::ammoDetails(w, false).toStdString());
                    EXPECT_EQ(models::isLowStock(s), models::isLowStock(w));
                    EXPECT_EQ(models::ammoUnit(s), models::ammoUnit(w));
                    EXPECT_EQ(models::isFavoriteLot(s), models::isFavoriteLot(w));
                    EXPECT_EQ(data::quantityOf(s), data::quantityOf(w));
                }
                // Sections of each row's own type and calibre.
                models::HomeSection section;
                // The section is built from the whole record and then asked about the slim one, so
                // a type or caliber lost from the slim record makes it refuse the row.
                section.kindId = kind->id();
                if (const models::FieldSpec* type = models::typeFieldOf(*kind))
                    section.type = w.value(type->key).toString();
                section.caliber = w.value(QStringLiteral("caliber")).text();
                EXPECT_EQ(section.matches(s), section.matches(w));
                // Equal answers are not enough, as two refusals would be equal too.
                EXPECT_TRUE(section.matches(s));
                // Search text is filled for the live rows alone; the first read must leave it
                // empty.
                if (rows == &liveRows)
                    EXPECT_EQ(row->searchText.toStdString(), models::listSearchText(*kind, w).toStdString());
                else
                    EXPECT_TRUE(row->searchText.isEmpty());
            }
            for (size_t i = 0; i < expected.size(); ++i)
                EXPECT_EQ(described(*(*rows)[i]).toStdString(), described(*expected[i]).toStdString());
            const ui::ListTabs tabs = ui::listTabs(*kind, refsTo(*rows));
            const ui::ListTabs wholeTabs = ui::listTabs(*kind, refsTo(expected));
            EXPECT_EQ(tabs.labels, wholeTabs.labels);
            EXPECT_EQ(tabs.rows, wholeTabs.rows);
            EXPECT_EQ(ui::storageLocations(refsTo(*rows)), ui::storageLocations(refsTo(expected)));
            // Of the four rows, " Safe A " and "safe a" count as one location, and the two rows
            // without a location add none.
            EXPECT_EQ(ui::storageLocations(refsTo(*rows)).size(), 1);
        }
    }
}

// After a write the live rows show the change, and the rows no write touched are the very rows
// of the delivery before (they were not read again); a change of a list value made without a new
// update time is seen as well.
TEST_F(ListRowsTest, aDeliveryAfterAWriteShowsWhatChangedAndKeepsTheRest)
{
    const models::TableItemKind& kind = models::firearmKind();
    const data::SyncRepository repo = kind.repo(fixture.db);
    QStringList ids;
    for (int i = 0; i < 5; ++i)
        ids << await(repo.save(Record{{"make", QStringLiteral("Make %1").arg(i)}, {"model", "M"},
                                      {"firearmType", "Any other weapon (AOW)"}}));
    // Opened once and kept for the whole series: rows can be the same objects as before only
    // within one watch.
    auto live = models::watchListRows(fixture.db, kind);
    waitUntil(*live, [](const models::ListRows& rows) { return rows.size() == 5; });

    // The cases run in order and build on one another: five rows, then four after the archiving,
    // then three after the deletion. Moving a case changes what the later ones expect.
    const struct {
        const char* name;
        std::function<void()> write;
        // Tells whether a delivery shows the write yet. The test waits for it to hold, then checks
        // the rows of that delivery.
        std::function<bool(const models::ListRows&)> shows;
        // Ids of the rows that must be new objects afterwards; the remaining rows must keep their
        // addresses. It is empty where a row just leaves.
        QStringList readAgain;
    } cases[] = {
        {"a value outside the list's own (notes) is found by the search",
         [&] { await(repo.save(Record{{"id", ids[0]}, {"notes", "Inherited from grandfather"}})); },
         [&](const models::ListRows& rows) {
             const auto row = rowOf(rows, ids[0]);
             return row && row->searchText.contains("grandfather");
         },
         {ids[0]}},
        {"a new title takes its place in the order", [&] { await(repo.save(Record{{"id", ids[1]}, {"make", "Zastava"}})); },
         [&](const models::ListRows& rows) {
             // Looks at the place as well as the title: "Zastava M" sorts behind the rows that
             // start with "Make", so it must be last.
             const auto row = rowOf(rows, ids[1]);
             return row && row->title == QStringLiteral("Zastava M") && rows.back()->id == ids[1];
         },
         {ids[1]}},
        {"an archived item leaves", [&] { await(repo.save(Record{{"id", ids[2]}, {"archived", true}})); },
         [&](const models::ListRows& rows) { return rows.size() == 4 && !rowOf(rows, ids[2]); }, {}},
        {"a deleted item leaves", [&] { await(repo.softDelete(ids[3])); },
         [&](const models::ListRows& rows) { return rows.size() == 3 && !rowOf(rows, ids[3]); }, {}},
        {"a type fixed without a new update time",
         [&] {
             // Goes around the repository with plain SQL, so no update time changes. markUpdated
             // tells the watchers of the table about it. The statement touches the whole table, so
             // the three rows still shown must be made again.
             runOn(fixture.db, [](data::Connection& connection) {
                 connection.exec(QStringLiteral("UPDATE firearms SET firearm_type = 'Other'"));
                 connection.markUpdated(QStringLiteral("firearms"));
             });
         },
         [&](const models::ListRows& rows) {
             const auto row = rowOf(rows, ids[4]);
             return row && row->record.value(QStringLiteral("firearmType")) == data::Value(QStringLiteral("Other")) &&
                    row->searchText.contains("other");
         },
         {ids[0], ids[1], ids[4]}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Addresses of the rows on show before the write, by id. They are compared, not followed.
        QMap<QString, const models::ListRow*> shown;
        for (const models::ListRowPtr& row : *live->value())
            shown.insert(row->id, row.get());
        // The rows shown stay alive, so a row made again cannot reuse the address of one shown.
        const models::ListRows held = *live->value();
        c.write();
        const models::ListRows after = waitUntil(*live, c.shows);
        // Covers the rows still present; that a row has left was already settled by the wait
        // condition.
        for (const models::ListRowPtr& row : after) {
            if (c.readAgain.contains(row->id))
                EXPECT_NE(row.get(), shown.value(row->id)) << row->id.toStdString();
            else
                EXPECT_EQ(row.get(), shown.value(row->id)) << row->id.toStdString();
        }
    }
}

} // namespace
