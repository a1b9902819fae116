/*
 * Checks whether a serial number is already on another record that is not deleted, with letter
 * case and differences in spacing left out of account. The first two tests work on values in
 * memory: a hand-made list of rows, the list of kinds that carry serials, and the key by which two
 * serials are compared. The last two save records through each kind's repository and put the same
 * question to the database, awaiting each write so that the records are stored before the search
 * starts. The final one also limits how long the asking thread may be held up.
 */
#include "app/services/serial_repeats.h"

#include "support/collection_fixture.h"
#include "support/many_records.h"
#include "support/ui_gap_watch.h"

#include <gtest/gtest.h>

using services::SerialRow;

TEST(SerialRepeatsTest, serialAlreadyListed_tableOfCases)
{
    // Each row holds the deleted mark, the record's id and its serial. The row without a serial is
    // there so that a missing serial in the table below has something it must not match.
    const std::vector<SerialRow> rows{
        {false, QStringLiteral("a"), QStringLiteral("AB 123")},
        {true, QStringLiteral("b"), QStringLiteral("ZZ9")},
        {false, QStringLiteral("c"), QStringLiteral("  x\t 7  ")},
        {false, QStringLiteral("d"), std::nullopt},
    };
    // The row whose id equals own is passed over, so a record never counts as a repeat of itself.
    // With own empty no row is passed over.
    struct Case {
        const char* name;
        std::optional<QString> serial;
        std::optional<QString> own;
        bool expected;
    } cases[] = {
        {"other case", QStringLiteral("ab 123"), std::nullopt, true},
        {"spaces around and inside", QStringLiteral("  AB    123 "), std::nullopt, true},
        {"tab and runs", QStringLiteral("X 7"), std::nullopt, true},
        {"on a deleted record only", QStringLiteral("zz9"), std::nullopt, false},
        {"on the record being edited only", QStringLiteral("AB 123"), QStringLiteral("a"), false},
        {"blank", QStringLiteral("   "), std::nullopt, false},
        {"none", std::nullopt, std::nullopt, false},
        {"different", QStringLiteral("AB1234"), std::nullopt, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(services::serialAlreadyListed(c.serial, rows, c.own), c.expected) << c.name;
}

TEST(SerialRepeatsTest, serialKindsAndMatchKey)
{
    QStringList kinds;
    for (const models::TableItemKind* kind : services::serialKinds())
        kinds.append(kind->id());
    // The lists are compared in order, so a change in the order of the kinds fails here too.
    EXPECT_EQ(kinds, (QStringList{"firearm", "suppressor", "bow", "accessory"}));
    // The ends are trimmed, the blank, line break and blank in the middle become one space, and
    // the letters are lowered.
    EXPECT_EQ(services::serialMatchKey(QStringLiteral(" A \n B ")), QStringLiteral("a b"));
}

// The check the item form runs on each save, over the stored records of every serial kind.
TEST(SerialRepeatsTest, serialListed_readsTheStoredSerialsOfEveryKind)
{
    CollectionFixture fixture;
    // Waits for the write and returns the stored record's id, which the deletion and the edited
    // record's case below need.
    const auto save = [&](const models::TableItemKind& kind, const data::Record& record) {
        return await(kind.repo(fixture.db).save(record));
    };
    const QString firearm = save(models::firearmKind(), {{"make", "Colt"}, {"model", "1911"}, {"serialNumber", "AB 123"}});
    const QString gone = save(models::suppressorKind(), {{"make", "SilencerCo"}, {"model", "Omega"}, {"serialNumber", "ZZ9"}});
    await(models::suppressorKind().repo(fixture.db).softDelete(gone));
    save(models::bowKind(), {{"make", "Hoyt"}, {"model", "RX-7"}, {"serialNumber", "  x\t 7  "}});
    // Archiving does not free a serial as deletion does: "s-1" must still find this one.
    save(models::accessoryKind(), {{"name", "Scope"}, {"serialNumber", "S-1"}, {"archived", true}});
    save(models::accessoryKind(), {{"name", "Sling"}});
    struct Case {
        const char* name;
        std::optional<QString> serial;
        std::optional<QString> own;
        bool expected;
    } cases[] = {
        {"a firearm's, in other case", QStringLiteral("ab 123"), std::nullopt, true},
        {"a bow's, spaced otherwise", QStringLiteral("X 7"), std::nullopt, true},
        {"an archived accessory's", QStringLiteral("s-1"), std::nullopt, true},
        {"a deleted suppressor's only", QStringLiteral("ZZ9"), std::nullopt, false},
        {"the edited record's own", QStringLiteral("AB 123"), firearm, false},
        {"blank", QStringLiteral("  "), std::nullopt, false},
        {"none", std::nullopt, std::nullopt, false},
        {"on no record", QStringLiteral("Q-42"), std::nullopt, false},
    };
    for (const Case& c : cases) {
        // A missing serial goes in as a null string, and must be answered like a blank one.
        EXPECT_EQ(await(services::serialListed(fixture.database, c.serial.value_or(QString()), c.own)), c.expected)
            << c.name;
    }
}

// The serials of a large collection are matched off the thread that asks: the item form's save
// among 30,000 firearms leaves the window free while they are read and compared. Each serial is
// long and spaced many times over, so that bringing them to their match keys would hold the window
// for well over the limit if it were done there.
TEST(SerialRepeatsTest, serialListed_overThousandsLeavesTheCallingThreadFree)
{
    CollectionFixture fixture;
    const int count = inputSizedForThisBuild(30000);
    const QString spacedTail = QStringLiteral("  -\t").repeated(40);
    saveMany(fixture.db, models::firearmKind(), count, [&](int i) {
        return data::Record{{"make", "Glock"}, {"model", "19"}, {"serialNumber", QStringLiteral("  Bx %1").arg(i) + spacedTail}};
    });
    // The key of spacedTail: each tab and the two spaces after it shrink to one space, and the
    // last tab is trimmed away, so 160 characters become 80.
    const QString tailKey = QStringLiteral(" -").repeated(40);
    // Made after the records are saved, so that the bulk writing is not measured, only the two
    // searches.
    const UiGapWatch gaps;
    EXPECT_TRUE(await(services::serialListed(fixture.database, QStringLiteral("bx 7") + tailKey, std::nullopt)));
    // Every stored serial has a number after "Bx", so nothing matches and no early hit can shorten
    // the search.
    EXPECT_FALSE(await(services::serialListed(fixture.database, QStringLiteral("bx x") + tailKey, std::nullopt)));
    EXPECT_LT(gaps.longestOwnMs(), 50);
}
