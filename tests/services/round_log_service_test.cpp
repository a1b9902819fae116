/*
 * Runs the round log service against a fixture database and checks the three records it has to
 * keep in step: the log entry, the round count on the item and the quantity of the ammo lot with
 * its change history. Small helpers save items and lots, call the service and block on the result
 * with await, so a test reads as a row of plain steps. Setup writes go through repositories with a
 * clock set before the test day, while the service reads the fixture's adjustable clock. Each call
 * to service() builds a new object, so state passes between steps through the database and that
 * clock alone.
 */
#include "app/services/round_log_service.h"

#include "app/data/ammo_history.h"
#include "app/models/item_kind.h"
#include "app/services/round_log_helpers.h"
#include "app/util/errors.h"
#include "support/collection_fixture.h"
#include "support/wait_for.h"

#include <gtest/gtest.h>

using data::Record;
using data::RoundLog;
using data::Value;
using services::RoundLogException;
using services::RoundLogService;
using services::RoundLogStock;

namespace {

// A fixed day from which entry dates are counted, so offsets such as addDays(-3) give the same
// result whenever the tests run.
const QDate kDay(2024, 5, 10);

// Noon leaves room on both sides: on(kDay, 9) and on(kDay, 18) differ in time but share a date,
// which is what the merge tests need. No time zone is given, so the value is in local time.
QDateTime on(QDate day, int hour = 12)
{
    return QDateTime(day, QTime(hour, 0));
}

class RoundLogServiceTest : public ::testing::Test {
protected:
    // The lambda captures the fixture and reads now at the moment the service asks for the time,
    // so a test can move the clock between two calls by assigning to now.
    RoundLogService service()
    {
        return RoundLogService(fixture.db, [this] { return now; });
    }
    // Records set up before the service's day.
    data::SyncRepository repo(const models::TableItemKind& kind)
    {
        // Thirty days before kDay is 10 April 2024. Soft deletes made through this helper run on
        // that clock too.
        return kind.repo(fixture.db, [] { return on(kDay.addDays(-30)); });
    }

    // Returns the id of the saved item. The make and model are fixed because the stock history is
    // compared with texts built from them, such as "Used: Acme One". An empty lastUsed leaves the
    // item without a last used date.
    QString firearm(Value roundCount = 100, Value lastUsed = {})
    {
        return await(repo(models::firearmKind())
                         .save(Record{{"make", "Acme"}, {"model", "One"}, {"roundCount", roundCount}, {"lastUsedDate", lastUsed}}));
    }
    // The default caliber and brand give the label "9mm – Federal" that the expected messages and
    // source labels contain, so changing them breaks those comparisons.
    QString lot(qint64 quantity, const char* caliber = "9mm", const char* brand = "Federal", Value lotType = {})
    {
        return await(repo(models::ammoKind())
                         .save(Record{{"caliber", caliber}, {"brand", brand}, {"quantity", quantity}, {"lotType", lotType}}));
    }
    // Dereferences the result without a check, so the id must belong to a row that still exists in
    // the table.
    Record item(const QString& id) { return *await(repo(models::firearmKind()).getOne(id)); }
    // The fallback of -1 is a value no test expects, so a missing or non-integer count fails a
    // comparison instead of passing for zero.
    qint64 roundCount(const QString& id) { return item(id).value("roundCount").integer().value_or(-1); }
    // Also reads a soft-deleted lot, which the test of a deleted lot relies on to see that its
    // stock no longer moves.
    qint64 quantity(const QString& id) { return (*await(repo(models::ammoKind()).getOne(id))).value("quantity").integer().value_or(-1); }
    std::vector<data::AmmoChange> history(const QString& lotId) { return await(data::ammoHistory(fixture.database, lotId)); }
    // Deleted entries are left out of this list, while entry(id) still finds them. Tests use the
    // pair to tell a deleted entry from one that was never stored.
    std::vector<RoundLog> entries(const QString& itemId)
    {
        return await(service().listFor(QStringLiteral("firearm"), itemId));
    }
    // Needs an id that was once stored, since the optional is dereferenced unchecked. It reads the
    // current state each time, so call it again after a change.
    RoundLog entry(const QString& id) { return *await(service().getOne(id)); }

    // Notes come last here although the service takes them before the rounds, which keeps calls
    // without notes short. The returned id may belong to an older entry, because the service
    // merges matching adds.
    QString add(const QString& itemId, const QString& lotId, qint64 rounds, QDateTime date = on(kDay),
                const QString& notes = {})
    {
        return await(service().add(itemId, models::firearmKind(), lotId, notes, rounds, date));
    }
    // Logs rounds under a free-text label with no lot, so no stock is drawn.
    QString addLabelled(const QString& itemId, const QString& label, qint64 rounds, QDateTime date = on(kDay))
    {
        // Wrapping the label makes the optional engaged even for an empty string, so the service
        // receives a blank label and not an absent one.
        const std::optional<QString> source = label;
        return await(service().addEntry(itemId, models::firearmKind(), QString(), rounds, date, std::nullopt, source)).id;
    }
    // The stock choice says what happens to rounds taken off an entry: back to the lot or
    // expended. It can stay empty when the count rises or stays the same. The entry is loaded
    // afresh, so successive edits build on each other.
    void edit(const QString& entryId, qint64 rounds, std::optional<RoundLogStock> stock,
              std::optional<QDateTime> date = std::nullopt, const QString& notes = {})
    {
        await(service().edit(entry(entryId), models::firearmKind(), notes, rounds, stock, date));
    }
    // An entry without a lot can be removed with an empty stock choice; one drawn from an existing
    // lot needs a choice. Loading by id also works for an entry that is already deleted, so a test
    // can delete twice.
    void remove(const QString& entryId, std::optional<RoundLogStock> stock)
    {
        await(service().remove(entry(entryId), models::firearmKind(), stock));
    }

    CollectionFixture fixture;
    // Later in the day than the default entry time of noon, so the time an entry is made and the
    // time it is dated can be told apart.
    QDateTime now = on(kDay, 15);
};

// The sentence of the RoundLogException that f raises.
template <class F>
QString sentenceOf(F f)
{
    // Other exception types are not caught and reach the test framework as failures. The text
    // after the block shows up in the comparison when f throws nothing.
    try {
        f();
    } catch (const RoundLogException& error) {
        return error.sentence();
    }
    return QStringLiteral("(no failure)");
}

} // namespace

// Asking for 5 of 3 rounds has to fail without a trace: no entry, 3 still in the lot, 100 on the
// gun. Asking for exactly 3 is allowed and empties the lot, so 3 - 3 = 0 and 100 + 3 = 103.
TEST_F(RoundLogServiceTest, addFromLot_drawsStockAndCountsRounds)
{
    const QString gun = firearm(100);
    const QString box = lot(3);
    EXPECT_EQ(sentenceOf([&] { add(gun, box, 5); }), QStringLiteral("Only 3 rounds are left in 9mm \u2013 Federal."));
    EXPECT_TRUE(entries(gun).empty());
    EXPECT_EQ(quantity(box), 3);
    EXPECT_EQ(roundCount(gun), 100);

    const QString id = add(gun, box, 3);
    EXPECT_EQ(quantity(box), 0);
    EXPECT_EQ(roundCount(gun), 103);
    // The date comes from the entry, noon, and not from the service's clock, which stands at
    // 15:00.
    EXPECT_EQ(item(gun).value("lastUsedDate"), Value(on(kDay).toMSecsSinceEpoch()));
    const RoundLog stored = entry(id);
    EXPECT_EQ(stored.rounds(), 3);
    EXPECT_EQ(stored.lotId(), box);
    EXPECT_TRUE(stored.fromStock());
    EXPECT_EQ(stored.sourceLabel(), QStringLiteral("9mm \u2013 Federal"));
    // Empty notes are stored as no value, not as an empty string.
    EXPECT_EQ(stored.notes(), std::nullopt);
    EXPECT_TRUE(stored.createdAt().isUtc());
    const std::vector<data::AmmoChange> changes = history(box);
    // One row comes from saving the lot with its 3 rounds and one from the use. A third would mean
    // that the refused attempt had left a row behind.
    ASSERT_EQ(changes.size(), 2u);
    EXPECT_EQ(changes.back().delta(), -3);
    EXPECT_EQ(changes.back().reason(), QStringLiteral("Used: Acme One"));
}

// Adds that share item, lot and day go into the first entry whatever their hour: 10 + 5 + 5 = 20
// rounds, with 100 - 20 = 80 left. Notes are trimmed, a note already present is not repeated, and
// a new one is joined with "; ".
TEST_F(RoundLogServiceTest, addsOfOneDayFromOneLot_mergeWithJoinedNotes)
{
    const QString gun = firearm(0);
    const QString box = lot(100);
    const QString first = add(gun, box, 10, on(kDay, 9), QStringLiteral(" Range day "));
    EXPECT_EQ(add(gun, box, 5, on(kDay, 18), QStringLiteral("Range day")), first);
    EXPECT_EQ(add(gun, box, 5, on(kDay, 19), QStringLiteral("Zeroed")), first);
    const RoundLog merged = entry(first);
    EXPECT_EQ(merged.rounds(), 20);
    EXPECT_EQ(merged.notes(), QStringLiteral("Range day; Zeroed"));
    EXPECT_EQ(entries(gun).size(), 1u);
    EXPECT_EQ(quantity(box), 80);
    EXPECT_EQ(roundCount(gun), 20);

    // A different day or a different lot is enough on its own to start a new entry.
    EXPECT_NE(add(gun, box, 1, on(kDay.addDays(1))), first);
    EXPECT_NE(add(gun, lot(10), 1, on(kDay)), first);
}

// Labels are compared without regard to case, outer spaces or doubled inner spaces, so "Range
// Ammo " and "range ammo" meet in one entry of 10 + 5 = 15 rounds. The stored label keeps the
// first spelling, with its inner double space, and loses just the outer ones.
TEST_F(RoundLogServiceTest, addsWithoutLot_mergeByNormalisedLabel)
{
    const QString gun = firearm(0);
    const QString first = addLabelled(gun, QStringLiteral("Range  Ammo "), 10);
    EXPECT_EQ(addLabelled(gun, QStringLiteral("range ammo"), 5), first);
    EXPECT_EQ(entry(first).sourceLabel(), QStringLiteral("Range  Ammo"));
    EXPECT_EQ(entry(first).rounds(), 15);
    // Another label, or the same label a day earlier, stays separate.
    EXPECT_NE(addLabelled(gun, QStringLiteral("Reloads"), 5), first);
    EXPECT_NE(addLabelled(gun, QStringLiteral("range ammo"), 5, on(kDay.addDays(-1))), first);

    // A blank label falls back to "Other", and the entry carries no lot and no stock mark.
    const QString other = addLabelled(gun, QString(), 5);
    EXPECT_EQ(entry(other).sourceLabel(), QStringLiteral("Other"));
    EXPECT_FALSE(entry(other).lotId().has_value());
    EXPECT_FALSE(entry(other).fromStock());
}

// Both entries show the same text on the same day, yet one drew from a lot and the other did not.
// Merged, they would leave no way to tell how many rounds a later edit or delete may return to
// stock.
TEST_F(RoundLogServiceTest, lotEntryAndLabelEntry_neverMerge)
{
    const QString gun = firearm(0);
    const QString box = lot(100);
    const QString fromLot = add(gun, box, 10);
    const QString label = entry(fromLot).sourceLabel();
    EXPECT_NE(addLabelled(gun, label, 5), fromLot);
    EXPECT_EQ(entries(gun).size(), 2u);
}

// From 10 to 6 rounds, 4 go back: 90 + 4 = 94. From 6 to 2, the 4 are expended and the lot stays
// at 94. The gun's count follows the entry in both cases, to 6 and then to 2.
TEST_F(RoundLogServiceTest, editToFewerRounds_returnsOrExpendsTheDifference)
{
    const QString gun = firearm(0);
    const QString box = lot(100);
    const QString id = add(gun, box, 10);
    edit(id, 6, RoundLogStock::returnToStock);
    EXPECT_EQ(quantity(box), 94);
    EXPECT_EQ(history(box).back().reason(), QStringLiteral("Returned: Acme One"));
    EXPECT_EQ(roundCount(gun), 6);

    edit(id, 2, RoundLogStock::expended);
    EXPECT_EQ(quantity(box), 94);
    EXPECT_EQ(roundCount(gun), 2);
    EXPECT_EQ(entry(id).rounds(), 2);
}

// Going from 6 to 10 draws the 4 rounds the lot still has. No stock choice is passed, since
// nothing is given back.
TEST_F(RoundLogServiceTest, editToMoreRounds_drawsTheDifference)
{
    const QString gun = firearm(0);
    const QString box = lot(10);
    const QString id = add(gun, box, 6);
    edit(id, 10, std::nullopt, std::nullopt, QStringLiteral("  new note "));
    EXPECT_EQ(quantity(box), 0);
    EXPECT_EQ(roundCount(gun), 10);
    EXPECT_EQ(entry(id).notes(), QStringLiteral("new note"));
    // Going from 10 to 12 needs 2 more while the lot is empty. The 0 in the sentence is what the
    // lot holds, and the entry keeps its 10 rounds.
    EXPECT_EQ(sentenceOf([&] { edit(id, 12, std::nullopt); }), QStringLiteral("Only 0 rounds are left in 9mm \u2013 Federal."));
    EXPECT_EQ(entry(id).rounds(), 10);
}

TEST_F(RoundLogServiceTest, editToAnotherDay_keepsTheEntrySeparate)
{
    const QString gun = firearm(0);
    const QString a = addLabelled(gun, QStringLiteral("Range"), 5, on(kDay));
    const QString b = addLabelled(gun, QStringLiteral("Range"), 5, on(kDay.addDays(1)));
    // Afterwards both entries hold the label "Range" on kDay, a pair that two adds would have
    // merged. An edit leaves them as two, so the ids stay valid.
    edit(b, 5, std::nullopt, on(kDay));
    EXPECT_EQ(entries(gun).size(), 2u);
    EXPECT_EQ(entry(b).usedOn().toQDateTime().date(), kDay);
    EXPECT_NE(a, b);
}

// The lot was drawn down to 90 before its deletion and stays there, even though both calls ask for
// a return to stock. The gun's count still follows the entry: 10, then 4, then 0.
TEST_F(RoundLogServiceTest, entriesOfADeletedLot_changeOnlyEntryAndItem)
{
    const QString gun = firearm(0);
    const QString box = lot(100);
    const QString id = add(gun, box, 10);
    await(repo(models::ammoKind()).softDelete(box));
    EXPECT_FALSE(await(service().lotExists(entry(id))));
    edit(id, 4, RoundLogStock::returnToStock);
    EXPECT_EQ(quantity(box), 90);
    EXPECT_EQ(roundCount(gun), 4);
    remove(id, RoundLogStock::returnToStock);
    EXPECT_EQ(quantity(box), 90);
    EXPECT_EQ(roundCount(gun), 0);
    EXPECT_TRUE(entries(gun).empty());
    // Deletion marks the entry: it leaves the item's list but can still be read by id.
    EXPECT_TRUE(entry(id).deleted());
}

TEST_F(RoundLogServiceTest, delete_returnsStockAndNeverGoesBelowZero)
{
    const QString gun = firearm(0);
    const QString box = lot(100);
    const QString id = add(gun, box, 30);
    // Sets the count below the 30 rounds logged, as a manual correction could. Taking 30 from 10
    // would give -20, so the removal has to stop at 0.
    await(repo(models::firearmKind()).save(Record{{"id", gun}, {"roundCount", 10}}));
    EXPECT_TRUE(await(service().lotExists(entry(id))));
    remove(id, RoundLogStock::returnToStock);
    EXPECT_EQ(quantity(box), 100);
    EXPECT_EQ(roundCount(gun), 0);
    // Deleting again does nothing.
    remove(id, RoundLogStock::returnToStock);
    // Returning the 30 rounds a second time would show as 130.
    EXPECT_EQ(quantity(box), 100);
}

// Both cases start with 100 - 30 = 70 in the lot. Expended rounds leave that figure and the
// history alone; returned ones bring it back to 100 and add one row of +30.
TEST_F(RoundLogServiceTest, deleteOfAnEntryFromStock_returnsOrExpendsItsRoundsAsChosen)
{
    struct Case {
        RoundLogStock stock;
        qint64 quantityAfter;
        size_t historyRowsAdded;
    } cases[] = {
        {RoundLogStock::expended, 70, 0},
        {RoundLogStock::returnToStock, 100, 1},
    };
    // A new gun and lot per case keep the counts of one from reaching the next.
    for (const Case& c : cases) {
        const QString gun = firearm(0);
        const QString box = lot(100);
        const QString id = add(gun, box, 30);
        ASSERT_EQ(quantity(box), 70);
        const size_t rowsBefore = history(box).size();

        remove(id, c.stock);

        const std::vector<data::AmmoChange> changes = history(box);
        EXPECT_EQ(quantity(box), c.quantityAfter) << int(c.stock);
        ASSERT_EQ(changes.size(), rowsBefore + c.historyRowsAdded) << int(c.stock);
        // Without an added row the last change is still the -30 of the use, so the delta is
        // checked just for the return.
        if (c.historyRowsAdded == 1) {
            EXPECT_EQ(changes.back().delta(), 30);
        }
        EXPECT_EQ(roundCount(gun), 0) << int(c.stock);
        EXPECT_TRUE(entry(id).deleted()) << int(c.stock);
    }
}

// The stored date is noon on kDay. An entry three days earlier leaves it alone, and so does one at
// 20:00 on the same day, because days are compared and not times.
TEST_F(RoundLogServiceTest, lastUsedDate_onlyMovesToALaterDay)
{
    const qint64 stored = on(kDay).toMSecsSinceEpoch();
    const QString gun = firearm(0, stored);
    addLabelled(gun, QStringLiteral("Range"), 5, on(kDay.addDays(-3)));
    EXPECT_EQ(item(gun).value("lastUsedDate"), Value(stored));
    addLabelled(gun, QStringLiteral("Range"), 5, on(kDay, 20));
    EXPECT_EQ(item(gun).value("lastUsedDate"), Value(stored));
    // A later day replaces the date with the entry's own time, here 08:00 two days on.
    const QString later = addLabelled(gun, QStringLiteral("Range"), 5, on(kDay.addDays(2), 8));
    EXPECT_EQ(item(gun).value("lastUsedDate"), Value(on(kDay.addDays(2), 8).toMSecsSinceEpoch()));
    // Removing that entry does not bring the former date back.
    remove(later, std::nullopt);
    EXPECT_EQ(item(gun).value("lastUsedDate"), Value(on(kDay.addDays(2), 8).toMSecsSinceEpoch()));
}

TEST_F(RoundLogServiceTest, deleteForAnItemThatIsGone_returnsToDeletedItem)
{
    const QString gun = firearm(0);
    const QString box = lot(100);
    const QString id = add(gun, box, 10);
    // A soft delete would keep the row, and with it the make and model. Deleting the row itself
    // leaves no name to read, which is the case where the history text falls back to "deleted
    // item".
    runOn(fixture.db, [gun](data::Connection& connection) {
        data::Statement statement = connection.prepare(QStringLiteral("DELETE FROM \"firearms\" WHERE \"id\" = ?"));
        statement.bind(1, gun);
        statement.run();
    });
    // The stock still comes back, 90 + 10 = 100, although there is no item left whose count could
    // be lowered.
    remove(id, RoundLogStock::returnToStock);
    EXPECT_EQ(quantity(box), 100);
    EXPECT_EQ(history(box).back().reason(), QStringLiteral("Returned: deleted item"));
}

// Sets up one obstacle per case, runs all the cases against the same data and checks at the end
// that none of them changed it.
TEST_F(RoundLogServiceTest, failures_carryTheirSentencesAndWriteNothing)
{
    const QString gun = firearm(0);
    const QString deletedGun = firearm(0);
    await(repo(models::firearmKind()).softDelete(deletedGun));
    const QString bow = await(repo(models::bowKind()).save(Record{{"make", "Hoyt"}, {"model", "X"}}));
    const QString goneLot = lot(10);
    await(repo(models::ammoKind()).softDelete(goneLot));
    // Four digits show whether a count is written with a thousands separator.
    const QString thousands = lot(1234);
    const QString deletedEntry = addLabelled(gun, QStringLiteral("Range"), 5);
    // This copy is taken before the removal, so the edits below arrive with an entry that storage
    // already holds as deleted.
    const RoundLog stale = entry(deletedEntry);
    remove(deletedEntry, std::nullopt);
    // Complete enough to get past the caliber and brand checks, so the cases that use it fail for
    // the reason they name.
    const Record typed{{"caliber", " 9mm "}, {"brand", "Federal"}};

    // The order of checks shows in "edit to no rounds": its entry is already deleted, yet the
    // sentence about the rounds is expected, so the count is checked first.
    const struct {
        const char* name;
        // Held as a callable so that the call happens inside sentenceOf. Run while the table is
        // built, the exception would end the test.
        std::function<void()> run;
        QString sentence;
    } cases[] = {
        {"no round count", [&] { await(service().add(bow, models::bowKind(), QString(), QString(), 5, on(kDay))); },
         "This item has no round count."},
        {"no rounds", [&] { add(gun, QString(), 0); }, "Enter how many rounds (1 or more)."},
        {"deleted item", [&] { add(deletedGun, QString(), 5); }, "This item no longer exists."},
        {"missing item", [&] { add(QStringLiteral("nowhere"), QString(), 5); }, "This item no longer exists."},
        {"deleted lot", [&] { add(gun, goneLot, 5); }, "That ammo lot no longer exists."},
        {"missing lot", [&] { add(gun, QStringLiteral("nowhere"), 5); }, "That ammo lot no longer exists."},
        // The counts in these two sentences are in plain digits.
        {"more than a lot of thousands holds", [&] { add(gun, thousands, 1235); },
         "Only 1234 rounds are left in 9mm \u2013 Federal."},
        {"edit to no rounds", [&] { await(service().edit(stale, models::firearmKind(), QString(), 0, std::nullopt, std::nullopt)); },
         "Enter how many rounds (1 or more)."},
        {"edit of a deleted entry",
         [&] { await(service().edit(stale, models::firearmKind(), QString(), 9, std::nullopt, std::nullopt)); },
         "This entry no longer exists."},
        {"typed without calibre",
         [&] { await(service().addNewAmmo(false, Record{{"brand", "Federal"}}, gun, models::firearmKind(), QString(), 5, on(kDay))); },
         "Enter the caliber of the ammo."},
        {"stocked without brand",
         [&] { await(service().addNewAmmo(true, Record{{"caliber", "9mm"}}, gun, models::firearmKind(), QString(), 5, on(kDay), 50)); },
         "Enter the brand to add this ammo to stock."},
        {"stocked without count on hand",
         [&] { await(service().addNewAmmo(true, typed, gun, models::firearmKind(), QString(), 20, on(kDay))); },
         "Rounds on hand must be at least the rounds fired (20)."},
        {"stocked with too few on hand",
         [&] { await(service().addNewAmmo(true, typed, gun, models::firearmKind(), QString(), 20, on(kDay), 19)); },
         "Rounds on hand must be at least the rounds fired (20)."},
        {"stocked with too few on hand, by thousands",
         [&] { await(service().addNewAmmo(true, typed, gun, models::firearmKind(), QString(), 1234, on(kDay), 1233)); },
         "Rounds on hand must be at least the rounds fired (1234)."},
        {"stocked for a deleted item",
         [&] { await(service().addNewAmmo(true, typed, deletedGun, models::firearmKind(), QString(), 20, on(kDay), 50)); },
         "This item no longer exists."},
    };
    for (const auto& c : cases)
        EXPECT_EQ(sentenceOf(c.run), c.sentence) << c.name;
    EXPECT_TRUE(entries(gun).empty());
    // The 5 rounds logged during setup were taken off again with their entry, so the count is back
    // at 0.
    EXPECT_EQ(roundCount(gun), 0);
    EXPECT_EQ(quantity(thousands), 1234);
    // The lot deleted in setup is not active. A second active lot would mean that stocking for the
    // deleted item had saved its lot before failing.
    EXPECT_EQ(await(repo(models::ammoKind()).getActive()).size(), 1u) << "no lot but the one of thousands";
}

// Taking rounds off an entry without saying where they go is a mistake of the calling code, so it
// raises ArgumentError instead of a RoundLogException with a sentence. The entry keeps its 10
// rounds.
TEST_F(RoundLogServiceTest, missingStockChoice_isAnArgumentError)
{
    const QString gun = firearm(0);
    const QString id = add(gun, lot(100), 10);
    EXPECT_THROW(edit(id, 5, std::nullopt), ArgumentError);
    EXPECT_THROW(remove(id, std::nullopt), ArgumentError);
    EXPECT_EQ(entry(id).rounds(), 10);
    EXPECT_FALSE(entry(id).deleted());
}

// The item's "9mm Luger" counts as the same caliber as "9mm" and "9x19". The .45 lot is saved
// first and still comes last, so caliber decides the place. Arrows, broadheads and the archived
// lot are left out.
TEST_F(RoundLogServiceTest, pickableLots_putTheItemsCalibreFirst)
{
    lot(10, ".45 ACP", "CCI");
    lot(10, "9mm", "Wolf");
    lot(10, "9x19", "Aguila");
    lot(10, "9mm", "Easton", "Arrows");
    lot(10, "9mm", "Muzzy", "Broadheads");
    const QString archived = lot(10, "9mm", "Blazer");
    await(repo(models::ammoKind()).save(Record{{"id", archived}, {"archived", true}}));
    QStringList titles;
    for (const Record& found : await(service().pickableLots(QStringLiteral("9mm Luger"))))
        titles.append(models::ammoKind().titleOf(found));
    EXPECT_EQ(titles, (QStringList{"9mm \u2013 Wolf", "9x19 \u2013 Aguila", ".45 ACP \u2013 CCI"}));
}

// The two spellings share neither caliber nor brand text: "9x19" has to match "9mm Luger", and
// "S&B" has to match "Sellier & Bellot". The second search keeps the caliber and changes the
// brand, which must find nothing.
TEST_F(RoundLogServiceTest, findExistingLot_matchesTypedAmmunition)
{
    const QString box = lot(10, "9mm Luger", "Sellier & Bellot");
    const Record typed{{"caliber", "9x19"}, {"brand", "S&B"}};
    const std::optional<Record> found = await(service().findExistingLot(typed));
    ASSERT_TRUE(found);
    EXPECT_EQ(found->value("id"), Value(box));
    EXPECT_FALSE(await(service().findExistingLot(Record{{"caliber", "9x19"}, {"brand", "CCI"}})).has_value());
}

TEST_F(RoundLogServiceTest, typedAmmunition_isLoggedWithOrWithoutStock)
{
    const QString gun = firearm(0);
    // The grain is text, as typed, and the caliber has outer spaces.
    const Record typed{{"caliber", " 9mm "}, {"brand", "Federal"}, {"grain", "124"}, {"load", "JHP"}};
    const QString plain =
        await(service().addNewAmmo(false, typed, gun, models::firearmKind(), QString(), 20, on(kDay))).id;
    // The label is built from the typed fields, with the caliber trimmed. No lot is made for it.
    EXPECT_EQ(entry(plain).sourceLabel(), QStringLiteral("9mm \u2013 Federal \u2022 124 gr JHP"));
    EXPECT_FALSE(entry(plain).fromStock());
    EXPECT_TRUE(await(repo(models::ammoKind()).getActive()).empty());

    const QString stocked =
        await(service().addNewAmmo(true, typed, gun, models::firearmKind(), QString(), 20, on(kDay), 50)).id;
    const data::RecordList lots = await(repo(models::ammoKind()).getActive());
    ASSERT_EQ(lots.size(), 1u);
    const QString box = lots.front().value("id").toString();
    // The typed "124" is stored as a number.
    EXPECT_EQ(lots.front().value("grain"), Value(124));
    // 50 on hand less 20 fired. The history has one row for the opening stock and one for the use.
    EXPECT_EQ(quantity(box), 30);
    EXPECT_EQ(history(box).size(), 2u);
    EXPECT_EQ(entry(stocked).lotId(), box);
    // Both ways of logging count on the gun: 20 + 20.
    EXPECT_EQ(roundCount(gun), 40);
}

// The lower limit for rounds on hand: 20 for 20 fired is accepted, while 19 is refused in the
// table of failures. The lot stays active with 0 rounds, and its history shows +20 and then -20,
// so the purchase is on record.
TEST_F(RoundLogServiceTest, typedAmmunitionWithExactlyTheRoundsFired_makesAnEmptyLot)
{
    const QString gun = firearm(0);
    const Record typed{{"caliber", "9mm"}, {"brand", "Federal"}};
    const QString id =
        await(service().addNewAmmo(true, typed, gun, models::firearmKind(), QString(), 20, on(kDay), 20)).id;
    const data::RecordList lots = await(repo(models::ammoKind()).getActive());
    ASSERT_EQ(lots.size(), 1u);
    const QString box = lots.front().value("id").toString();
    EXPECT_EQ(quantity(box), 0);
    const std::vector<data::AmmoChange> changes = history(box);
    ASSERT_EQ(changes.size(), 2u);
    EXPECT_EQ(changes.front().delta(), 20);
    EXPECT_EQ(changes.back().delta(), -20);
    EXPECT_EQ(entry(id).lotId(), box);
    EXPECT_EQ(roundCount(gun), 20);
}

TEST_F(RoundLogServiceTest, listFor_givesNewestDayFirst)
{
    const QString gun = firearm(0);
    const QString older = addLabelled(gun, QStringLiteral("A"), 1, on(kDay.addDays(-2)));
    const QString newer = addLabelled(gun, QStringLiteral("A"), 1, on(kDay));
    // Both entries on kDay are dated noon. Moving the clock by a second gives the last one a later
    // creation time, which is what puts it first.
    now = now.addSecs(1);
    const QString sameDayLater = addLabelled(gun, QStringLiteral("B"), 1, on(kDay));
    QStringList ids;
    for (const RoundLog& found : entries(gun))
        ids.append(found.id());
    EXPECT_EQ(ids, (QStringList{sameDayLater, newer, older}));
    EXPECT_EQ(services::roundLogTotal(entries(gun)), 3);
}
