#include "app/models/list_rows.h"

#include "app/models/home_layout.h"
#include "app/models/record_helpers.h"
#include "app/services/cleaning_status.h"
#include "app/ui/screens/item_list/item_list_rows.h"
#include "support/collection_fixture.h"
#include "support/fixed_clock.h"
#include "support/full_row.h"

#include <gtest/gtest.h>

using data::Record;
using data::RecordList;

namespace {

const QDateTime kMonday(QDate(2024, 3, 4), QTime(9, 30), Qt::UTC);

class ListRowsTest : public ::testing::Test {
protected:
    // Saves the record with the clock at that time; gives its id.
    QString save(const models::TableItemKind& kind, Record record, const QDateTime& at)
    {
        return await(kind.repo(fixture.db, fixedClock(at)).save(std::move(record)));
    }

    // Rows that take each road of the list's row texts, filters, tabs and badges, some updated at
    // the same moment, and an archived and a deleted row that neither read may give.
    void fill(const models::TableItemKind& kind)
    {
        const data::TableDeclaration& table = kind.table(fixture.db);
        Record full = fullRow(table, QStringLiteral("full")).toJson();
        full.remove(QStringLiteral("id"));
        full.set(QStringLiteral("archived"), false);
        full.set(QStringLiteral("deleted"), false);
        if (const models::FieldSpec* type = models::typeFieldOf(kind))
            full.set(type->key, type->options.first());
        if (table.columnByKey(QStringLiteral("registeredTo"))) {
            full.set(QStringLiteral("registeredTo"), QStringLiteral("Trust"));
            full.set(QStringLiteral("trustId"), QStringLiteral("t1"));
        }
        full.set(QStringLiteral("storageLocation"), QStringLiteral(" Safe A "));
        save(kind, full, kMonday);

        const Record enough{{"name", "Scope"}, {"make", "Acme"}, {"model", "One"}, {"caliber", "9mm"}};
        save(kind, enough, kMonday);
        Record used = enough;
        used.set(QStringLiteral("storageLocation"), QStringLiteral("safe a"));
        used.set(QStringLiteral("lastUsedDate"), kMonday.addDays(-2).toMSecsSinceEpoch());
        used.set(QStringLiteral("registeredTo"), QStringLiteral("Corporation"));
        save(kind, used, kMonday.addDays(-1));
        Record typed = enough;
        typed.set(QStringLiteral("make"), QStringLiteral("  "));
        if (const models::FieldSpec* type = models::typeFieldOf(kind))
            typed.set(type->key, QStringLiteral("typed in"));
        typed.set(QStringLiteral("lastCleanedDate"), kMonday.addDays(-40).toMSecsSinceEpoch());
        save(kind, typed, kMonday.addDays(1));

        Record archived = enough;
        archived.set(QStringLiteral("archived"), true);
        save(kind, archived, kMonday.addDays(2));
        const QString deleted = save(kind, enough, kMonday.addDays(3));
        await(kind.repo(fixture.db).softDelete(deleted));
    }

    RecordList wholeRows(const models::TableItemKind& kind)
    {
        auto live = kind.repo(fixture.db).watchAll();
        return waitUntil(*live, [](const RecordList&) { return true; });
    }

    CollectionFixture fixture;
};

QStringList idsOf(const RecordList& rows)
{
    QStringList ids;
    for (const Record& row : rows)
        ids << row.value(QStringLiteral("id")).toString();
    return ids;
}

QString described(const ui::ListRow& row)
{
    return QStringList{row.id, row.title, row.sortKey, row.location, row.trustOwned ? "owned" : "", row.trustId}.join('|');
}

// Everything the list draws, groups, sorts and filters from a row before its whole record is in
// comes out the same from the slim row as from the whole record.
TEST_F(ListRowsTest, slimRowsAgreeWithTheWholeRecordsForEveryKind)
{
    for (const models::TableItemKind* kind : models::allKinds()) {
        if (kind == &models::ammoKind())
            continue;
        SCOPED_TRACE(kind->id().toStdString());
        fill(*kind);
        const RecordList whole = wholeRows(*kind);
        const RecordList slim = await(models::readListRows(fixture.db, *kind));
        ASSERT_EQ(whole.size(), 4u);
        ASSERT_EQ(idsOf(slim), idsOf(whole));

        const QDateTime now = kMonday.addDays(5);
        for (size_t i = 0; i < whole.size(); ++i) {
            const Record& s = slim[i];
            const Record& w = whole[i];
            for (const QString& key : s.keys()) {
                EXPECT_TRUE(models::listRowKeys(*kind).contains(key)) << key.toStdString();
                EXPECT_EQ(s.value(key), w.value(key)) << key.toStdString();
            }
            EXPECT_EQ(kind->titleOf(s).toStdString(), kind->titleOf(w).toStdString());
            EXPECT_EQ(kind->subtitleOf(s).toStdString(), kind->subtitleOf(w).toStdString());
            EXPECT_EQ(models::isTrustOwned(s), models::isTrustOwned(w));
            if (kind->tracksCleaning()) {
                EXPECT_EQ(services::showsDirtyBadge(services::evaluateCleaning(*kind, s, 30, now)),
                          services::showsDirtyBadge(services::evaluateCleaning(*kind, w, 30, now)));
            }
            // Sections of each row's own type and calibre.
            models::HomeSection section;
            section.kindId = kind->id();
            if (const models::FieldSpec* type = models::typeFieldOf(*kind))
                section.type = w.value(type->key).toString();
            section.caliber = w.value(QStringLiteral("caliber")).text();
            EXPECT_EQ(section.matches(s), section.matches(w));
            EXPECT_TRUE(section.matches(s));
        }

        const std::vector<ui::ListRow> slimRows = ui::prepareRows(*kind, slim, {}, false);
        const std::vector<ui::ListRow> wholeRowsPrepared = ui::prepareRows(*kind, whole, {});
        for (size_t i = 0; i < whole.size(); ++i)
            EXPECT_EQ(described(slimRows[i]).toStdString(), described(wholeRowsPrepared[i]).toStdString());
        const ui::ListTabs slimTabs = ui::listTabs(*kind, slimRows);
        const ui::ListTabs wholeTabs = ui::listTabs(*kind, wholeRowsPrepared);
        EXPECT_EQ(slimTabs.labels, wholeTabs.labels);
        EXPECT_EQ(slimTabs.rows, wholeTabs.rows);
        EXPECT_EQ(ui::storageLocations(slim), ui::storageLocations(whole));
        EXPECT_EQ(ui::storageLocations(slim), QStringList{"Safe A"});
    }
}

TEST_F(ListRowsTest, ammunitionLotsHaveNoSlimRows)
{
    EXPECT_TRUE(models::listRowKeys(models::ammoKind()).isEmpty());
    EXPECT_FALSE(models::listRowKeys(models::firearmKind()).isEmpty());
}

} // namespace
