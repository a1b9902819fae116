/*
 * Runs convertArcheryToBows on a throwaway database and checks the moved rows, their attachments
 * and mounts, and the saved home layout. A test seeds rows through the fixture's SQL helpers,
 * calls convert(), then reads the tables back as joined text. The helpers share one open database
 * and wait for their work to finish, so the steps happen in the order written. Seed values are
 * pasted into the SQL, so a single quote inside one would end its literal.
 */
#include "app/data/app_database.h"
#include "app/data/archery_conversion.h"
#include "app/data/transaction.h"
#include "support/test_app_database.h"

#include <gtest/gtest.h>

using namespace data;

// Compares lists of texts (or single texts) as lines, so a failure shows them readably.
#define EXPECT_LINES(actual, expected)                                                                      \
    EXPECT_EQ(QStringList(actual).join(u'\n').toStdString(), QStringList(expected).join(u'\n').toStdString())

namespace {

// A new file of the current schema, on which the conversion runs as a restore or an import runs it.
struct ArcheryConversion : ::testing::Test {
    // The file must be declared before db: db is opened from it, and reverse destruction order
    // then destroys db first.
    TestAppDatabase file;
    std::unique_ptr<AppDatabase> db = file.open();

    // Each $T becomes the same quoted timestamp. replace() edits in place, so it needs a copy of
    // the captured string, which is constant inside the lambda.
    void exec(const QString& sql)
    {
        await(db->run([sql](Connection& c) {
            c.exec(QString(sql).replace(QStringLiteral("$T"), QStringLiteral("'2024-01-02T03:04:05.000Z'")));
        }));
    }
    void convert()
    {
        await(db->run([](Connection& c) { inTransaction(c, [&] { convertArcheryToBows(c); }); }));
    }
    // Gives one string per row with the columns joined by a bar, for example d|1 for id d and
    // deleted 1. SQL NULL reads as the word NULL, which keeps it apart from empty text.
    QStringList rows(const QString& sql)
    {
        return await(db->run([sql](Connection& c) {
            Statement s = c.prepare(sql);
            QStringList result;
            while (s.step()) {
                QStringList values;
                for (int i = 0; i < s.columnCount(); ++i)
                    values.append(s.isNull(i) ? QStringLiteral("NULL") : s.text(i));
                result.append(values.join(u'|'));
            }
            return result;
        }));
    }
    // The extra texts are pasted straight after the last fixed entry, so each must start with its
    // own comma and both must list equally many entries. A null type is stored as SQL NULL.
    void firearm(const char* id, const char* type, const char* extraColumns = "", const char* extraValues = "")
    {
        exec(QStringLiteral("INSERT INTO firearms (id, created_at, updated_at, firearm_type%3) VALUES ('%1', $T, $T, %2%4)")
                 .arg(QString::fromLatin1(id),
                      type ? u'\'' + QString::fromUtf8(type) + u'\'' : QStringLiteral("NULL"),
                      QString::fromLatin1(extraColumns), QString::fromLatin1(extraValues)));
    }
    // The table name selects the columns to fill; names not listed take the used_on and rounds
    // form. The row starts out pointing at a firearm, so a test can see item_type change.
    void attach(const char* table, const char* id, const char* owner)
    {
        const QString t = QString::fromLatin1(table);
        QString sql;
        if (t == u"photos" || t == u"documents")
            sql = QStringLiteral("INSERT INTO %1 (id, created_at, updated_at, item_type, item_id, file_name) VALUES ('%2', $T, $T, 'firearm', '%3', 'f.jpg')");
        else if (t == u"cleaning_logs")
            sql = QStringLiteral("INSERT INTO %1 (id, created_at, updated_at, item_type, item_id, cleaned_at) VALUES ('%2', $T, $T, 'firearm', '%3', $T)");
        else
            sql = QStringLiteral("INSERT INTO %1 (id, created_at, updated_at, item_type, item_id, used_on, rounds) VALUES ('%2', $T, $T, 'firearm', '%3', $T, 5)");
        exec(sql.arg(t, QString::fromLatin1(id), QString::fromLatin1(owner)));
    }
    void mount(const char* accessoryId, const char* firearmId)
    {
        exec(QStringLiteral("INSERT INTO accessories (id, created_at, updated_at, linked_item_type, linked_item_id) "
                            "VALUES ('%1', $T, $T, 'firearm', '%2')")
                 .arg(QString::fromLatin1(accessoryId), QString::fromLatin1(firearmId)));
    }
    QStringList mounts() { return rows("SELECT id, linked_item_type, linked_item_id FROM accessories ORDER BY id"); }
    // The 2020 stamp differs from $T, so a conversion that touched updated_at would show.
    void layout(const char* json)
    {
        exec(QStringLiteral("INSERT INTO app_settings (key, value, updated_at) VALUES ('home_layout', '%1', '2020-01-01T00:00:00.000Z')")
                 .arg(QString::fromUtf8(json)));
    }
    QString storedLayout() { return rows(QStringLiteral("SELECT value FROM app_settings WHERE key = 'home_layout'")).value(0); }
};

TEST_F(ArcheryConversion, crossbowFirearm_becomesABowWithEveryAttachment)
{
    // The padded upper-case type must still match and comes out as the bow type Crossbow. Notes
    // stays NULL because these columns have a place of their own in bows.
    firearm("x", " CROSSBOW ", ", make, heir_name, market_value_cents, police_department",
            ", 'Ravin', 'Sam', 150000, 'County'");
    for (const char* table : {"photos", "documents", "cleaning_logs", "round_logs"})
        attach(table, table, "x");
    mount("sight", "x");
    convert();
    EXPECT_LINES(rows("SELECT id, make, bow_type, heir_name, market_value_cents, police_department, notes FROM bows"),
              QStringList({"x|Ravin|Crossbow|Sam|150000|County|NULL"}));
    for (const char* table : {"photos", "documents", "cleaning_logs", "round_logs"})
        EXPECT_LINES(rows(QStringLiteral("SELECT item_type, item_id FROM %1").arg(QString::fromLatin1(table))),
                  QStringList({"bow|x"}))
            << table;
    EXPECT_LINES(mounts(), QStringList({"sight|bow|x"}));
    EXPECT_LINES(rows("SELECT COUNT(*) FROM firearms"), QStringList({"0"}));
}

TEST_F(ArcheryConversion, notes_keepTheFirearmOnlyFacts)
{
    // The caliber holds only blanks and adds no line, while the cleaning stamp is cut to its date,
    // 2024-05-06, below the existing notes.
    firearm("a", "Archery", ", notes, caliber, last_cleaned_date", ", 'Hunting bow', '  ', '2024-05-06T12:00:00.000 +02:00'");
    firearm("b", "archery (bow / crossbow)");
    // The note lines come in the conversion's own order, not that of the columns here, and the
    // padded T-1 is trimmed. A type naming both bow and crossbow settles neither, so bow_type
    // stays NULL.
    firearm("c", "Bow/Crossbow", ", tax_stamp_number, form4473_ref, cleaning_interval_days", ", ' T-1 ', 'F-9', 30");
    convert();
    EXPECT_LINES(rows("SELECT id, bow_type, notes FROM bows ORDER BY id"),
              QStringList({"a|NULL|Hunting bow\nLast cleaned: 2024-05-06", "b|NULL|NULL",
                           "c|NULL|Tax stamp #: T-1\nClean every (days): 30\nForm 4473 reference: F-9"}));
}

TEST_F(ArcheryConversion, typesThatAreNotExactlyArchery_stay)
{
    // The type must match as a whole: this one contains the word bow yet stays, whereas bows on
    // its own is converted.
    firearm("keep-1", "Bow hunter rifle");
    firearm("keep-2", nullptr);
    firearm("keep-3", "Rifle");
    firearm("go", "bows");
    mount("scope", "keep-3");
    convert();
    EXPECT_LINES(rows("SELECT id FROM firearms ORDER BY id"), QStringList({"keep-1", "keep-2", "keep-3"}));
    EXPECT_LINES(mounts(), QStringList({"scope|firearm|keep-3"}));
    EXPECT_LINES(rows("SELECT id FROM bows"), QStringList({"go"}));
}

TEST_F(ArcheryConversion, deletedArcheryFirearm_becomesADeletedBow)
{
    firearm("d", "Crossbow", ", deleted", ", 1");
    convert();
    EXPECT_LINES(rows("SELECT id, deleted FROM bows"), QStringList({"d|1"}));
}

TEST_F(ArcheryConversion, firearmWhoseIdABowHas_movesUnderAFreshIdWithItsAttachments)
{
    // This bow already holds the id the firearm below uses. Its photo has the same item_id too, so
    // item_type alone tells which photos have to move with the firearm.
    exec("INSERT INTO bows (id, created_at, updated_at, make) VALUES ('same', $T, $T, 'Mathews')");
    exec("INSERT INTO photos (id, created_at, updated_at, item_type, item_id, file_name) VALUES ('bow-photo', $T, $T, 'bow', 'same', 'b.jpg')");
    firearm("same", "Crossbow", ", make", ", 'Excalibur'");
    attach("photos", "fa-photo", "same");
    attach("round_logs", "fa-log", "same");
    mount("quiver", "same");
    convert();
    // Sorting by make puts the converted Excalibur at index 0. Its new id can't be known
    // beforehand, so it is read from the row, and the size check guards the indexing.
    const QStringList bows = rows("SELECT id, make FROM bows ORDER BY make");
    ASSERT_EQ(bows.size(), 2);
    const QString freshId = bows[0].section(u'|', 0, 0);
    EXPECT_EQ(bows[0].section(u'|', 1), QStringLiteral("Excalibur"));
    EXPECT_NE(freshId, QStringLiteral("same"));
    EXPECT_EQ(bows[1], QStringLiteral("same|Mathews"));
    EXPECT_LINES(rows("SELECT id, item_type, item_id FROM photos ORDER BY id"),
              QStringList({"bow-photo|bow|same", "fa-photo|bow|" + freshId}));
    EXPECT_LINES(rows("SELECT item_type, item_id FROM round_logs"), QStringList({"bow|" + freshId}));
    EXPECT_LINES(mounts(), QStringList({"quiver|bow|" + freshId}));
    EXPECT_LINES(rows("SELECT COUNT(*) FROM firearms"), QStringList({"0"}));
}

TEST_F(ArcheryConversion, archeryTile_becomesABowTileAndNoSecondIsAdded)
{
    layout(R"({"version":2,"sections":[{"id":"a","kind":"firearm","type":" Archery ","caliber":"x","width":2},{"id":"b","kind":"firearm","type":"Rifle"}],"z":true})");
    // Converting a firearm can append a bow tile, but the rewritten tile already counts as one, so
    // the list keeps two entries.
    firearm("x", "Archery");
    convert();
    EXPECT_LINES(storedLayout(), QStringLiteral(R"({"version":2,"sections":[{"id":"a","kind":"bow","width":2},{"id":"b","kind":"firearm","type":"Rifle"}],"z":true})"));
    EXPECT_LINES(rows("SELECT updated_at FROM app_settings"), QStringList({"2020-01-01T00:00:00.000Z"}));
}

TEST_F(ArcheryConversion, conversionWithoutBowTile_appendsOneBelowTheLastRow)
{
    struct Case {
        const char* stored;
        const char* expected;
    };
    // The new tile goes one row below the highest usable row: rows 0, 2 and 1 give 3, whatever the
    // tile order. Rows such as -3 or 10000 are ignored, and the result stops at 9999 even when
    // that row is taken. With no usable row the tile gets neither row nor col. Taken ids are
    // skipped by counting up, so bow and bow-2 lead to bow-3.
    const Case cases[] = {
        {R"([{"id":"f","kind":"firearm","row":0},{"id":"s","kind":"suppressor","row":2},{"id":"a","kind":"ammo","row":1}])",
         R"([{"id":"f","kind":"firearm","row":0},{"id":"s","kind":"suppressor","row":2},{"id":"a","kind":"ammo","row":1},{"id":"bow","kind":"bow","width":4,"row":3,"col":0}])"},
        // Rows beyond the grid are no usable cell: the new row follows the last usable one.
        {R"([{"id":"f","kind":"firearm","row":9223372036854775807},{"id":"s","kind":"suppressor","row":18446744073709551615},{"id":"a","kind":"ammo","row":4}])",
         R"([{"id":"f","kind":"firearm","row":9223372036854775807},{"id":"s","kind":"suppressor","row":18446744073709551615},{"id":"a","kind":"ammo","row":4},{"id":"bow","kind":"bow","width":4,"row":5,"col":0}])"},
        {R"([{"id":"f","kind":"firearm","row":-3},{"id":"a","kind":"ammo","row":9999}])",
         R"([{"id":"f","kind":"firearm","row":-3},{"id":"a","kind":"ammo","row":9999},{"id":"bow","kind":"bow","width":4,"row":9999,"col":0}])"},
        {R"([{"id":"f","kind":"firearm","row":10000}])",
         R"([{"id":"f","kind":"firearm","row":10000},{"id":"bow","kind":"bow","width":4}])"},
        {R"([{"id":"bow","kind":"firearm"},{"id":"bow-2","kind":"ammo"},"note"])",
         R"([{"id":"bow","kind":"firearm"},{"id":"bow-2","kind":"ammo"},"note",{"id":"bow-3","kind":"bow","width":4}])"},
    };
    for (const Case& c : cases) {
        // The cases reuse the layout key and the id x. A bow left from the previous pass would
        // still hold x and push the next one onto a fresh id.
        exec("DELETE FROM app_settings");
        exec("DELETE FROM bows");
        layout(c.stored);
        firearm("x", "Crossbow");
        convert();
        EXPECT_LINES(storedLayout(), QString::fromUtf8(c.expected));
    }
}

TEST_F(ArcheryConversion, withoutArcheryFirearmsOrTiles_nothingIsWritten)
{
    // The uneven spaces would be lost if the JSON were parsed and written again, so comparing the
    // raw text proves that it was not rewritten.
    layout(R"([ {"id":"f", "kind":"firearm", "type":"Rifle"} ])");
    exec("INSERT INTO bows (id, created_at, updated_at) VALUES ('b', $T, $T)");
    firearm("r", "Rifle");
    convert();
    EXPECT_LINES(storedLayout(), QStringLiteral(R"([ {"id":"f", "kind":"firearm", "type":"Rifle"} ])"));
    EXPECT_LINES(rows("SELECT id FROM firearms"), QStringList({"r"}));
}

TEST_F(ArcheryConversion, archeryTileWithoutConversion_isStillRewritten)
{
    // No firearm is converted here, so rewriting a tile must not depend on one.
    layout(R"([{"id":"f","kind":"firearm","type":"crossbow"}])");
    exec("INSERT INTO bows (id, created_at, updated_at) VALUES ('b', $T, $T)");
    convert();
    EXPECT_LINES(storedLayout(), QStringLiteral(R"([{"id":"f","kind":"bow"}])"));
}

TEST_F(ArcheryConversion, layoutThatIsNotJsonOrNotAList_isLeftAlone)
{
    // These are broken JSON, an object whose sections is not a list, a bare number, and blanks.
    // The converted firearm would call for a bow tile, yet the text must stay exactly as stored.
    for (const char* stored : {"{not json", R"({"sections":{"a":1}})", "42", "   "}) {
        exec("DELETE FROM app_settings");
        layout(stored);
        firearm("x", "Crossbow");
        convert();
        EXPECT_LINES(storedLayout(), QString::fromUtf8(stored));
        exec("DELETE FROM bows");
    }
}

} // namespace
