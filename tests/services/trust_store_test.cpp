/*
 * Checks the trusts that items can be registered to: how they are stored, named, found, deleted
 * and restored, and how items refer to them by id. The database tests write through the store or
 * an item kind's repository, await each write, and then read back through the store. The last test
 * needs no database, since its functions work on a single record and a map of names.
 */
#include "app/services/trust_store.h"

#include "app/models/item_kind.h"
#include "support/collection_fixture.h"
#include "support/record_edits.h"

#include <gtest/gtest.h>

using data::Record;
using data::RecordList;
using services::TrustStore;

namespace {

// The test framework makes a new object for each test, so no trust or item carries over from one
// to the next.
class TrustStoreTest : public ::testing::Test {
protected:
    QString addTrust(const QString& name) { return await(store.save(Record{{"name", name}})); }
    // The record is taken by value because make and model are filled in on the copy, replacing any
    // the caller gave.
    QString addItem(const models::TableItemKind& kind, Record record)
    {
        record.set("make", "Make");
        record.set("model", "Model");
        return await(kind.repo(fixture.db).save(record));
    }

    // Must stay declared before the store, which is built from its database and has to be
    // destroyed first.
    CollectionFixture fixture;
    TrustStore store{fixture.db};
};

} // namespace

TEST_F(TrustStoreTest, trusts_areInNaturalOrderIgnoringCaseAndBlankNamesAreUnnamed)
{
    addTrust("Trust 10");
    addTrust("trust 2");
    const QString blank = addTrust("   ");
    addTrust("Alpha");

    const RecordList trusts = await(store.getAll());
    // The blank name sorts first and is stored as typed; only names() replaces it with a title.
    // "trust 2" precedes "Trust 10" because 2 is less than 10 and case is ignored.
    EXPECT_EQ(valuesOf(trusts, QStringLiteral("name")), (QStringList{"   ", "Alpha", "trust 2", "Trust 10"}));
    EXPECT_EQ(await(store.names()).value(blank), QStringLiteral("Unnamed trust"));
    EXPECT_EQ(services::trustTitle(Record{{"name", "  Family Trust "}}), QStringLiteral("Family Trust"));

    auto live = store.watchAll();
    // Waits for a list with all four trusts before comparing the order.
    EXPECT_EQ(valuesOf(waitUntil(*live, [](const RecordList& list) { return list.size() == 4; }), QStringLiteral("name")),
              (QStringList{"   ", "Alpha", "trust 2", "Trust 10"}));
}

TEST_F(TrustStoreTest, findOrCreate_findsIgnoringCaseAndSpacesOrCreatesTrimmed)
{
    const QString family = addTrust("Family Trust");
    EXPECT_EQ(await(store.findOrCreate("  family TRUST ")), family);
    // Still one trust, so the call above found the existing one and added nothing.
    EXPECT_EQ(await(store.getAll()).size(), 1u);

    const QString created = await(store.findOrCreate("  New Trust  "));
    EXPECT_NE(created, family);
    EXPECT_EQ(await(store.names()).value(created), QStringLiteral("New Trust"));
    // Titles are trimmed for display, so the raw record is read to show that the name was stored
    // trimmed.
    const std::optional<Record> stored = await(store.repo().getOne(created));
    EXPECT_EQ(stored->value("name"), data::Value("New Trust"));
}

TEST_F(TrustStoreTest, deleteAndRestore_hideAndBringBackTheTrustUnchanged)
{
    const QString id = await(store.save(Record{{"name", "Family"}, {"trustees", "Ann\nBob"}}));
    await(store.remove(id));
    EXPECT_TRUE(await(store.getAll()).empty());
    EXPECT_FALSE(await(store.names()).contains(id));

    await(store.restore(id));
    const RecordList trusts = await(store.getAll());
    ASSERT_EQ(trusts.size(), 1u);
    EXPECT_EQ(trusts[0].value("trustees"), data::Value("Ann\nBob"));
}

TEST_F(TrustStoreTest, itemCount_countsLiveAndArchivedTrustItemsOnly)
{
    // Of the five items below two count, the live firearm and the archived suppressor. The others
    // fall out for being registered to a corporation despite the trust's id, for naming another
    // trust, and for being deleted.
    const QString id = addTrust("Family");
    addItem(models::firearmKind(), Record{{"registeredTo", "Trust"}, {"trustId", id}});
    addItem(models::suppressorKind(), Record{{"registeredTo", "Trust"}, {"trustId", id}, {"archived", true}});
    addItem(models::firearmKind(), Record{{"registeredTo", "Corporation"}, {"trustId", id}});
    addItem(models::firearmKind(), Record{{"registeredTo", "Trust"}, {"trustId", "other"}});
    const QString deleted = addItem(models::firearmKind(), Record{{"registeredTo", "Trust"}, {"trustId", id}});
    await(models::firearmKind().repo(fixture.db).softDelete(deleted));

    EXPECT_EQ(await(store.itemCount(id)), 2);
}

TEST(TrustFunctionsTest, trusteesKindsAndTrustNames)
{
    // One trustee a line, each trimmed, with blank lines dropped.
    EXPECT_EQ(services::trusteesOf(Record{{"trustees", "  Ann  \n\n Bob\t\n   \n"}}), (QStringList{"Ann", "Bob"}));
    EXPECT_TRUE(services::trusteesOf(Record{{"trustees", data::Value()}}).isEmpty());

    QStringList kinds;
    for (const models::TableItemKind* kind : services::trustKinds())
        kinds.append(kind->id());
    EXPECT_EQ(kinds, (QStringList{"firearm", "suppressor"}));

    const QMap<QString, QString> names{{"t1", "Family"}};
    // A trust id left on an individual's item must not bring in a trust name; the record comes
    // back unchanged.
    const Record individual{{"registeredTo", "Individual"}, {"trustId", "t1"}};
    EXPECT_EQ(services::withTrustName(individual, names), individual);
    EXPECT_FALSE(services::withTrustName(individual, names).contains("trustName"));
    EXPECT_EQ(services::withTrustName(Record{{"registeredTo", "Trust"}, {"trustId", "t1"}}, names).value("trustName"),
              data::Value("Family"));
    // An id missing from the map reads back as a null value, not as the title for unnamed trusts.
    EXPECT_EQ(services::withTrustName(Record{{"registeredTo", "Trust"}, {"trustId", "gone"}}, names).value("trustName"),
              data::Value());
}
