/*
 * Checks how a backup and the live tables are compared record by record to make a merge plan. Each
 * test builds both sides as in-memory tables, passes them to planBackupMerge and reads the result:
 * counts, one-sided lists, conflicts and planned writes, or the sentence of the refusal. Most
 * cases sit in tables whose first field names the case in a failure message. Shared row builders
 * keep the values in column order, so a case states just what differs from a standard record. The
 * last test covers the text form of single values, which the ordering test also uses to read keys.
 */
#include "app/services/backup/backup_merge_plan.h"

#include "app/services/backup/backup_exception.h"

#include <gtest/gtest.h>

#include <limits>

using namespace services;

namespace {

// One table of rows over the given columns.
TableRows rows(QStringList columns, std::vector<std::vector<SqlValue>> values)
{
    // Both arguments are taken by value and moved on, so passing the shared itemColumns copies it
    // and leaves it intact for the next case.
    return {std::move(columns), std::move(values)};
}

// Values are matched to these names by position: firearm() and the rows written out by hand below
// must keep this order and length.
const QStringList itemColumns{"id", "created_at", "updated_at", "deleted", "make", "serial_number"};

// The parameters run updated then created, the reverse of the columns, so that a case can change
// updated_at alone.
std::vector<SqlValue> firearm(QString id, qint64 deleted = 0, SqlValue make = QString("Acme"),
                              QString updated = "2024-01-01T00:00:00Z", QString created = "2023-01-01T00:00:00Z")
{
    return {id, created, updated, deleted, make, QString("SN1")};
}

// Turns both outcomes into text, so accepted and refused keys can share one table. Any exception
// other than BackupException escapes and fails the test.
QString refusal(const TableMap& backup, const TableMap& live)
{
    try {
        planBackupMerge(backup, live);
    } catch (const BackupException& error) {
        return error.sentence();
    }
    return "<planned>";
}

} // namespace

TEST(BackupMergePlan, refusesKeysItCannotMatch)
{
    const QString plain = "A firearms record uses a plain number as its id. Merge only accepts the app's own ids, so "
                          "nothing was changed.";
    const QString noId = "A firearms record has no stable id, so it cannot be merged.";
    const QString twice = "The backup has two firearms records with the same id, so it was not merged.";
    struct Case {
        const char* what;
        std::vector<std::vector<SqlValue>> backup;
        std::vector<std::vector<SqlValue>> live;
        QString expected;
    };
    // Blanks round a key don't count: " 42 " is refused like "42", and " a-1" repeats "a-1". The
    // last case has a fault on each side, a repeated key in the backup and a plain number in the
    // live rows; getting the plain-number sentence proves the live side is checked first.
    const Case cases[] = {
        {"42", {firearm("42")}, {}, plain},
        {"+42", {firearm("+42")}, {}, plain},
        {"blanks round 42", {firearm(" 42 ")}, {}, plain},
        {"hex", {firearm("0x1F")}, {}, plain},
        {"integer 7 on the live side", {}, {{qint64(7), QString("c"), QString("u"), qint64(0), QString("m"), QString("s")}}, plain},
        {"-42 is accepted", {firearm("-42")}, {}, "<planned>"},
        {"uuid is accepted", {firearm("5b8e2f7c-1f1a-4c1e-9d7a-3b6e0f2a9c11")}, {}, "<planned>"},
        {"white space only", {firearm(" \t ")}, {}, noId},
        {"null id", {{std::monostate{}, QString("c"), QString("u"), qint64(0), QString("m"), QString("s")}}, {}, noId},
        {"duplicate in the backup", {firearm("a-1"), firearm(" a-1")}, {}, twice},
        {"duplicate on the live side", {}, {firearm("a-1"), firearm("a-1")}, twice},
        {"live side is indexed first", {firearm("a-1"), firearm("a-1")}, {firearm("9")}, plain},
    };
    for (const Case& c : cases) {
        const TableMap backup{{"firearms", rows(itemColumns, c.backup)}};
        const TableMap live{{"firearms", rows(itemColumns, c.live)}};
        EXPECT_EQ(refusal(backup, live), c.expected) << c.what;
    }
}

TEST(BackupMergePlan, sortsEveryRecordIntoOneGroupWithItsLabel)
{
    struct Case {
        const char* what;
        std::vector<SqlValue> live;
        std::vector<SqlValue> backup;
        int same;
        // Empty means the two rows agree; the label is then not checked.
        std::optional<MergeDifference> difference;
        QString label;
    };
    // In the 0.1 case each tiny addend moves the sum up by one step of a double, so the values
    // part at the 17th significant digit and a comparison cut to 16 would call them equal. A lone
    // change of deleted gets its own kind and a longer label; with another column changed too, it
    // counts as details. Labels take the live make unless it is blank.
    const Case cases[] = {
        {"only updated_at differs", firearm("a-1"), firearm("a-1", 0, QString("Acme"), "2025-01-01"), 1, {}, ""},
        {"5 and 5.0 and \" 5 \" agree", firearm("a-1", 0, qint64(5)), firearm("a-1", 0, 5.0), 1, {}, ""},
        {"text with blanks agrees", firearm("a-1", 0, QString("5")), firearm("a-1", 0, QString(" 5 ")), 1, {}, ""},
        {"null and empty text agree", firearm("a-1", 0, std::monostate{}), firearm("a-1", 0, QString("")), 1, {}, ""},
        {"both deleted agree", firearm("a-1", 1), firearm("a-1", 1), 1, {}, ""},
        {"0.1 and 0.10000000000000002 differ", firearm("a-1", 0, 0.1), firearm("a-1", 0, 0.1 + 2e-17 + 1e-17), 0,
         MergeDifference::details, "Firearm: 0.1"},
        {"created_at differs", firearm("a-1"), firearm("a-1", 0, QString("Acme"), "u", "2020"), 0,
         MergeDifference::details, "Firearm: Acme"},
        {"deleted here only", firearm("a-1", 1), firearm("a-1", 0), 0, MergeDifference::deletedHere,
         "Firearm: Acme — deleted on this device, still in the backup"},
        {"deleted in the backup only", firearm("a-1", 0), firearm("a-1", 1), 0, MergeDifference::deletedInBackup,
         "Firearm: Acme — deleted in the backup, still on this device"},
        {"deleted and another column", firearm("a-1", 1), firearm("a-1", 0, QString("Other")), 0,
         MergeDifference::details, "Firearm: Acme"},
        {"label falls back to the backup", firearm("a-1", 0, QString(" ")), firearm("a-1", 0, QString("Zed")), 0,
         MergeDifference::details, "Firearm: Zed"},
    };
    for (const Case& c : cases) {
        // The backup is the first argument, though the case lists the live row first; swapping
        // them would turn deletedHere into deletedInBackup.
        const BackupMergePlan plan = planBackupMerge({{"firearms", rows(itemColumns, {c.backup})}},
                                                     {{"firearms", rows(itemColumns, {c.live})}});
        EXPECT_EQ(plan.sameCount, c.same) << c.what;
        EXPECT_EQ(plan.onlyHereCount + plan.onlyInBackupCount, 0) << c.what;
        // Must stop the test on a mismatch, since conflicts[0] is read next.
        ASSERT_EQ(plan.conflicts.size(), c.difference ? 1u : 0u) << c.what;
        if (c.difference) {
            EXPECT_EQ(plan.conflicts[0].difference, *c.difference) << c.what;
            EXPECT_EQ(plan.conflicts[0].label, c.label) << c.what;
            EXPECT_EQ(plan.conflicts[0].id, "a-1") << c.what;
            // Both rows are kept as given, blanks and number types included, even where the
            // comparison looks past them.
            EXPECT_EQ(plan.conflicts[0].local.values, c.live) << c.what;
            EXPECT_EQ(plan.conflicts[0].incoming.values, c.backup) << c.what;
        }
    }
}

TEST(BackupMergePlan, listsOneSidedRecordsInOrdinalOrderAndWritesTheBackupOnes)
{
    const TableMap live{{"firearms", rows(itemColumns, {firearm("a-here"), firearm("B-both")})},
                        {"trusts", rows({"id", "name", "deleted"}, {{QString("t-1"), QString("Smith trust"), qint64(0)}})},
                        {"app_settings", rows({"key", "value"}, {{QString("theme"), QString("dark")}})}};
    // Trusts exist just on the live side and photos just here, so a table missing from one side
    // has to count as empty.
    const TableMap backup{
        {"firearms", rows(itemColumns, {firearm("a"), firearm("B-both"), firearm("A1", 1), firearm("B")})},
        {"photos", rows({"id", "file_name", "deleted"}, {{QString("p-1"), QString("x.jpg"), qint64(0)}})},
        {"app_settings", rows({"key", "value"}, {{QString("theme"), QString("light")}})}};
    const BackupMergePlan plan = planBackupMerge(backup, live);

    EXPECT_EQ(plan.sameCount, 1);
    ASSERT_EQ(plan.onlyHereCount, 2);
    EXPECT_EQ(plan.onlyHere[0].label, "Firearm: Acme");
    EXPECT_EQ(plan.onlyHere[1].label, "Gun trust: Smith trust");
    ASSERT_EQ(plan.onlyInBackupCount, 4);
    QStringList written;
    for (const MergeWrite& write : plan.writes) {
        EXPECT_FALSE(write.replace);
        written.append(write.table + ":" + mergeText(write.row.value(mergeKeyColumn(write.table))));
    }
    // Ordinal order compares character codes: A is 65, B is 66 and a is 97, giving A1, B, a.
    // Ignoring case would put a first. B-both, equal on both sides, and the conflicting theme
    // setting cause no write.
    EXPECT_EQ(written, QStringList({"firearms:A1", "firearms:B", "firearms:a", "photos:p-1"}));
    EXPECT_TRUE(rowIsDeleted(plan.writes[0].row)) << "a deleted backup-only record is still added";
    EXPECT_EQ(plan.onlyInBackup[3].label, "Photo");
    ASSERT_EQ(plan.conflicts.size(), 1u);
    // Settings are matched by their key column and have no deleted column, so differing values,
    // dark and light, are a plain conflict.
    EXPECT_EQ(plan.conflicts[0].table, "app_settings");
    EXPECT_EQ(plan.conflicts[0].id, "theme");
    EXPECT_EQ(plan.conflicts[0].label, "Setting: theme");
}

TEST(BackupMergePlan, textOfValuesIsStableAcrossTypes)
{
    struct Case {
        std::optional<SqlValue> value;
        QString text;
    };
    // Null and a missing value both give empty text. A whole double loses its fraction, so 5.0
    // reads like the integer 5, and 1e21 is written out in full rather than with an exponent.
    const Case cases[] = {
        {std::nullopt, ""}, {SqlValue{}, ""}, {qint64(-12), "-12"}, {5.0, "5"}, {1e21, "1000000000000000000000"},
        {0.1, "0.1"}, {1.0 / 3, "0.3333333333333333"}, {2.5e-7, "2.5e-07"}, {QString(" a b \n"), "a b"},
        // No whole-number text: a backup holding one is still compared, and the merge refuses it.
        {std::numeric_limits<double>::infinity(), "inf"}, {-std::numeric_limits<double>::infinity(), "-inf"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(mergeText(c.value), c.text);
}
