/*
 * Checks the home screen's tile layout as plain values, without a database. Stored text is decoded
 * into sections; placement gives them cells in a grid four columns wide, where a tile takes half a
 * row or all of it; and editing operations return layouts whose rows are numbered without gaps.
 * Results are mostly compared as strings of ids and cells, so list order and position both count.
 * Further tests cover titles, prefilled values and record matching.
 */
#include "app/models/home_layout.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <climits>

using models::HomeLayout;
using models::HomeSection;

namespace {

// A firearm tile with an id, a width and optionally a stored cell.
HomeSection tile(const char* id, int width, std::optional<int> row = std::nullopt, std::optional<int> col = std::nullopt)
{
    HomeSection section;
    section.id = QString::fromLatin1(id);
    section.kindId = QStringLiteral("firearm");
    section.width = width;
    section.row = row;
    section.col = col;
    return section;
}

HomeSection ofKind(const char* kindId)
{
    HomeSection section;
    section.id = QString::fromLatin1(kindId);
    section.kindId = QString::fromLatin1(kindId);
    return section;
}

// "id@row,col" per section in list order, separated by blanks.
QString cells(const HomeLayout& layout)
{
    QStringList parts;
    // A missing row or column prints as -1, so a tile without a cell cannot pass for one at 0,0.
    for (const HomeSection& section : layout.sections)
        parts.append(section.id + u'@' + QString::number(section.row.value_or(-1)) + u',' +
                     QString::number(section.col.value_or(-1)));
    return parts.join(u' ');
}

// Runs placement alone, without normalizing: tiles stay in input order, and a tile stored in row
// 9999 still prints that row.
QString placed(const std::vector<HomeSection>& sections)
{
    QStringList parts;
    for (const models::PlacedTile& t : models::placeTiles(sections))
        parts.append(t.section.id + u'@' + QString::number(t.row) + u',' + QString::number(t.col));
    return parts.join(u' ');
}

// Two half tiles a|b in row 0, a full tile c in row 1, two half tiles d|e in row 2.
HomeLayout grid()
{
    return HomeLayout{{tile("a", 2, 0, 0), tile("b", 2, 0, 2), tile("c", 4, 1, 0), tile("d", 2, 2, 0), tile("e", 2, 2, 2)}};
}

} // namespace

TEST(HomeLayoutTest, decode_fallsBackToTheStandardLayoutOnlyForNoTextOrAWrongShape)
{
    const QString standard = HomeLayout::standard().encode();
    // An empty list is a valid layout without tiles, so it must not turn into the standard one. A
    // bare array is accepted like an object with a sections key.
    struct Case {
        std::optional<QString> text;
        bool isStandard;
        size_t sections;
    } cases[] = {
        {std::nullopt, true, 5},
        {QStringLiteral("   "), true, 5},
        {QStringLiteral("{not json"), true, 5},
        {QStringLiteral("42"), true, 5},
        {QStringLiteral("{\"version\":2}"), true, 5},
        {QStringLiteral("{\"sections\":{}}"), true, 5},
        {QStringLiteral("[]"), false, 0},
        {QStringLiteral("{\"sections\":[]}"), false, 0},
        {QStringLiteral("[{\"kind\":\"bow\"}]"), false, 1},
    };
    for (const Case& c : cases) {
        const HomeLayout layout = HomeLayout::decode(c.text);
        EXPECT_EQ(layout.encode() == standard, c.isStandard) << c.text.value_or("(none)").toStdString();
        EXPECT_EQ(layout.sections.size(), c.sections) << c.text.value_or("(none)").toStdString();
    }
}

TEST(HomeLayoutTest, decode_dropsInvalidEntriesAndMakesIdsUnique)
{
    // Three of the eight entries go: the kind optic is not accepted, the entry with id x has no
    // kind, and 7 is not an object. A missing or empty id is filled from the kind, and repeated
    // ids get -2 and -3 in list order.
    const HomeLayout layout = HomeLayout::decode(QStringLiteral(
        "[{\"kind\":\"optic\"},{\"id\":\"x\"},7,{\"kind\":\"ammo\"},{\"id\":\"t\",\"kind\":\"bow\"},"
        "{\"id\":\"t\",\"kind\":\"firearm\"},{\"id\":\"t\",\"kind\":\"suppressor\"},{\"id\":\"\",\"kind\":\"accessory\"}]"));
    QStringList ids;
    for (const HomeSection& section : layout.sections)
        ids.append(section.id + u':' + section.kindId);
    EXPECT_EQ(ids, (QStringList{"ammo:ammo", "t:bow", "t-2:firearm", "t-3:suppressor", "accessory:accessory"}));
}

TEST(HomeLayoutTest, fromJson_readsWidthCellsAndImageStrictly)
{
    // A bad width, row or image does not cost the entry. The width 3, the string "2" and a missing
    // width all become 4, and rows -1 and 1.5 count as absent. An image must be a plain file name:
    // a leading dot or blank, two dots in a row, a backslash or a colon drops it. Four backslashes
    // in the source are two in the JSON and one in the name.
    struct Case {
        const char* json;
        int width;
        std::optional<int> row;
        std::optional<QString> image;
    } cases[] = {
        {"{\"kind\":\"bow\",\"width\":2,\"row\":3,\"col\":2}", 2, 3, std::nullopt},
        {"{\"kind\":\"bow\",\"width\":3}", 4, std::nullopt, std::nullopt},
        {"{\"kind\":\"bow\",\"width\":\"2\"}", 4, std::nullopt, std::nullopt},
        {"{\"kind\":\"bow\"}", 4, std::nullopt, std::nullopt},
        {"{\"kind\":\"bow\",\"row\":-1}", 4, std::nullopt, std::nullopt},
        {"{\"kind\":\"bow\",\"row\":1.5}", 4, std::nullopt, std::nullopt},
        {"{\"kind\":\"bow\",\"image\":\"tile-1.jpg\"}", 4, std::nullopt, QStringLiteral("tile-1.jpg")},
        {"{\"kind\":\"bow\",\"image\":\"\"}", 4, std::nullopt, std::nullopt},
        {"{\"kind\":\"bow\",\"image\":\".hidden.jpg\"}", 4, std::nullopt, std::nullopt},
        {"{\"kind\":\"bow\",\"image\":\"../x.jpg\"}", 4, std::nullopt, std::nullopt},
        {"{\"kind\":\"bow\",\"image\":\"a\\\\b.jpg\"}", 4, std::nullopt, std::nullopt},
        {"{\"kind\":\"bow\",\"image\":\"a..b.jpg\"}", 4, std::nullopt, std::nullopt},
        {"{\"kind\":\"bow\",\"image\":\"C:tile.jpg\"}", 4, std::nullopt, std::nullopt},
        {"{\"kind\":\"bow\",\"image\":\" tile.jpg\"}", 4, std::nullopt, std::nullopt},
    };
    for (const Case& c : cases) {
        const std::optional<HomeSection> section = HomeSection::fromJson(nlohmann::ordered_json::parse(c.json));
        ASSERT_TRUE(section) << c.json;
        EXPECT_EQ(section->width, c.width) << c.json;
        EXPECT_EQ(section->row, c.row) << c.json;
        EXPECT_EQ(section->image, c.image) << c.json;
    }
}

TEST(HomeLayoutTest, encode_keepsKeyOrderAndLeavesOutBlankTexts)
{
    HomeSection section = tile("s1", 2, 1, 2);
    section.kindId = QStringLiteral("ammo");
    // Only blank texts are left out; the blanks around 9mm are stored as they are, and title and
    // prefill trim them later.
    section.caliber = QStringLiteral(" 9mm ");
    section.label = QStringLiteral("   ");
    section.type = QStringLiteral("");
    section.image = QStringLiteral("tile-a.png");
    EXPECT_EQ(HomeLayout{{section}}.encode(),
              QStringLiteral("{\"version\":2,\"sections\":[{\"id\":\"s1\",\"kind\":\"ammo\",\"caliber\":\" 9mm \","
                             "\"width\":2,\"row\":1,\"col\":2,\"image\":\"tile-a.png\"}]}"));
    EXPECT_EQ(HomeLayout::decode(HomeLayout{{section}}.encode()).encode(), HomeLayout{{section}}.encode());
}

TEST(HomeLayoutTest, placeTiles_tableOfCases)
{
    // Valid stored cells are claimed first, in list order; the other tiles then flow into free
    // places. A full tile must start at column 0, a half tile at 0 or 2, and a cell needs both row
    // and col. The flow only moves forward: with a at 0,2, the full tile b goes to row 1 and the
    // half tile c to row 2, although 0,0 is still free.
    struct Case {
        const char* name;
        std::vector<HomeSection> sections;
        const char* expected;
    } cases[] = {
        {"standard", HomeLayout::standard().sections,
         "firearm@0,0 suppressor@1,0 bow@2,0 ammo@3,0 accessory@4,0"},
        {"halves flow side by side", {tile("a", 2), tile("b", 2), tile("c", 2)}, "a@0,0 b@0,2 c@1,0"},
        {"two at one cell: the first keeps it", {tile("a", 2, 0, 0), tile("b", 2, 0, 0)}, "a@0,0 b@0,2"},
        {"full tile at column 2 flows", {tile("a", 4, 3, 2)}, "a@0,0"},
        {"half tile at column 1 flows", {tile("a", 2, 3, 1)}, "a@0,0"},
        {"flow never goes back", {tile("a", 2, 0, 2), tile("b", 4), tile("c", 2)}, "a@0,2 b@1,0 c@2,0"},
        {"explicit cells first", {tile("a", 4), tile("b", 4, 0, 0)}, "a@1,0 b@0,0"},
        {"a half tile after a full one", {tile("a", 4), tile("b", 2), tile("c", 4)}, "a@0,0 b@1,0 c@2,0"},
        {"only one of row and col", {tile("a", 2, 2, std::nullopt), tile("b", 2)}, "a@0,0 b@0,2"},
        {"the last usable row keeps its cell", {tile("a", 4, data::kHomeGridRowLimit, 0)}, "a@9999,0"},
        {"rows beyond the grid flow",
         {tile("a", 2, INT_MAX, 0), tile("b", 2, data::kHomeGridRowLimit + 1, 2), tile("c", 4, 1, 0)},
         "a@0,0 b@0,2 c@1,0"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(placed(c.sections), QString::fromLatin1(c.expected)) << c.name;
}

TEST(HomeLayoutTest, normalizedAndRowCount_renumberRowsWithoutGaps)
{
    const HomeLayout layout{{tile("b", 4, 7, 0), tile("a", 4, 0, 0)}};
    // The count is the highest row plus one, so the empty rows 1 to 6 are included: 7 + 1 = 8.
    EXPECT_EQ(layout.rowCount(), 8);
    // Normalizing sorts the list by cell before renumbering: a in row 0 comes ahead of b, whose
    // row 7 becomes 1.
    EXPECT_EQ(cells(layout.normalized()), QStringLiteral("a@0,0 b@1,0"));
    EXPECT_EQ(layout.normalized().rowCount(), 2);
    EXPECT_EQ(HomeLayout{}.rowCount(), 0);
}

TEST(HomeLayoutTest, storedRowsBeyondTheGrid_countAsNoCellAndNeverOverflow)
{
    // The first row is the largest 32-bit int, so adding one for a row count would overflow. Both
    // tiles flow instead: a fills row 0 and b starts row 1 at column 0, losing its stored column 2
    // too.
    const HomeLayout layout = HomeLayout::decode(QStringLiteral(
        R"({"sections":[{"id":"a","kind":"firearm","width":4,"row":2147483647,"col":0},)"
        R"({"id":"b","kind":"bow","width":2,"row":2147483646,"col":2}]})"));
    ASSERT_EQ(layout.sections.size(), 2u);
    EXPECT_EQ(layout.rowCount(), 2);
    EXPECT_EQ(cells(layout.normalized()), QStringLiteral("a@0,0 b@1,0"));
}

TEST(HomeLayoutTest, moveTile_tableOfCases)
{
    // The widths at the target decide. Two halves trade cells: a goes to 2,2 and e to 0,0. A half
    // dropped on the full tile c takes row 1, c moves to row 2, and d, left alone, ends in row 3.
    // A full tile trades whole rows. Column 3 counts as the right half, so b at 0,3 has not moved.
    // A row past the end means a new last row, and the row that c leaves closes up.
    struct Case {
        const char* name;
        const char* id;
        int row;
        int col;
        const char* expected;
    } cases[] = {
        {"to the free half of its own row", "a", 3, 2, nullptr},
        {"half onto a half of another row swaps", "a", 2, 2, "e@0,0 b@0,2 c@1,0 d@2,0 a@2,2"},
        {"half onto a full tile pushes it down", "e", 1, 0, "a@0,0 b@0,2 e@1,0 c@2,0 d@3,0"},
        {"full onto a row of two halves swaps the rows", "c", 0, 0, "c@0,0 a@1,0 b@1,2 d@2,0 e@2,2"},
        {"same cell", "b", 0, 3, "a@0,0 b@0,2 c@1,0 d@2,0 e@2,2"},
        {"unknown id", "zz", 0, 0, "a@0,0 b@0,2 c@1,0 d@2,0 e@2,2"},
        {"negative row is row 0", "d", -5, 0, "d@0,0 b@0,2 c@1,0 a@2,0 e@2,2"},
        {"below the last row", "c", 9, 0, "a@0,0 b@0,2 d@1,0 e@1,2 c@2,0"},
        {"the largest row is below the last row", "c", INT_MAX, 0, "a@0,0 b@0,2 d@1,0 e@1,2 c@2,0"},
    };
    for (const Case& c : cases) {
        HomeLayout start = grid();
        if (c.expected == nullptr) {
            // a half tile alone in its row moves to the other half, nothing else changes
            start = HomeLayout{{tile("a", 2, 0, 0), tile("c", 4, 1, 0)}};
            EXPECT_EQ(cells(start.moveTile(QStringLiteral("a"), 0, 2)), QStringLiteral("a@0,2 c@1,0")) << c.name;
            continue;
        }
        EXPECT_EQ(cells(start.moveTile(QString::fromLatin1(c.id), c.row, c.col)), QString::fromLatin1(c.expected))
            << c.name;
    }
}

TEST(HomeLayoutTest, stepTile_tableOfCases)
{
    // A step goes to the neighbouring half in reading order. From 0,2, b goes to 1,0 and pushes
    // the full tile c down; from 2,0, d goes back to 1,2 and also pushes c down, while e keeps its
    // right half. Full tiles trade rows. A lone half at 1,2 in the last row steps to a new row
    // below, and once its old row closes it stands at 1,0. Only the sign of the direction counts.
    const HomeLayout start = grid();
    struct Case {
        const char* name;
        HomeLayout layout;
        const char* id;
        int direction;
        const char* expected; // nullptr: no step
    } cases[] = {
        {"first tile back", start, "a", -1, nullptr},
        {"left half forward", start, "a", 1, "b@0,0 a@0,2 c@1,0 d@2,0 e@2,2"},
        {"right half forward", start, "b", 1, "a@0,0 b@1,0 c@2,0 d@3,0 e@3,2"},
        {"left half back", start, "d", -1, "a@0,0 b@0,2 d@1,2 c@2,0 e@3,2"},
        {"full tile back", start, "c", -1, "c@0,0 a@1,0 b@1,2 d@2,0 e@2,2"},
        {"full tile in the last row forward", HomeLayout{{tile("a", 4, 0, 0), tile("b", 4, 1, 0)}}, "b", 1, nullptr},
        {"lone right half of the last row forward", HomeLayout{{tile("a", 4, 0, 0), tile("b", 2, 1, 2)}}, "b", 1,
         "a@0,0 b@1,0"},
        {"unknown id", start, "zz", 1, nullptr},
        {"a larger step forward is one step", start, "c", INT_MAX, "a@0,0 b@0,2 d@1,0 e@1,2 c@2,0"},
        {"a larger step back is one step", start, "c", INT_MIN, "c@0,0 a@1,0 b@1,2 d@2,0 e@2,2"},
    };
    for (const Case& c : cases) {
        const std::optional<HomeLayout> stepped = c.layout.stepTile(QString::fromLatin1(c.id), c.direction);
        if (!c.expected) {
            EXPECT_FALSE(stepped.has_value()) << c.name;
            continue;
        }
        ASSERT_TRUE(stepped.has_value()) << c.name;
        EXPECT_EQ(cells(*stepped), QString::fromLatin1(c.expected)) << c.name;
    }
}

TEST(HomeLayoutTest, resizeTile_tableOfCases)
{
    // A widened tile takes its whole row from column 0, even from the right half: b moves to 0,0
    // and a follows at 1,0. Narrowing pulls nothing up, so d stays in row 2 and 1,2 is left free.
    struct Case {
        const char* name;
        const char* id;
        int width;
        const char* expected;
    } cases[] = {
        {"left half to full pushes its neighbour to the next row", "a", 4, "a@0,0 b@1,0 c@2,0 d@3,0 e@3,2"},
        {"right half to full", "b", 4, "b@0,0 a@1,0 c@2,0 d@3,0 e@3,2"},
        {"full to half leaves the right half empty", "c", 2, "a@0,0 b@0,2 c@1,0 d@2,0 e@2,2"},
        {"same width", "a", 2, "a@0,0 b@0,2 c@1,0 d@2,0 e@2,2"},
        {"unknown id", "zz", 4, "a@0,0 b@0,2 c@1,0 d@2,0 e@2,2"},
    };
    for (const Case& c : cases) {
        const HomeLayout resized = grid().resizeTile(QString::fromLatin1(c.id), c.width);
        EXPECT_EQ(cells(resized), QString::fromLatin1(c.expected)) << c.name;
    }
    // The cell of c is 1,0 before and after, so the strings above cannot show that the width
    // changed; c is the third section in list order.
    EXPECT_EQ(grid().resizeTile(QStringLiteral("c"), 2).sections[2].width, 2);
}

TEST(HomeLayoutTest, addTile_tableOfCases)
{
    // A new tile goes after the last one. It shares that tile's row only if both are halves and
    // the last one stands at column 0; the free left half beside a at 0,2 is not filled, so n
    // starts row 1.
    struct Case {
        const char* name;
        HomeLayout layout;
        HomeSection added;
        const char* expected;
    } cases[] = {
        {"empty layout", HomeLayout{}, tile("n", 2), "n@0,0"},
        {"beside a last half tile at column 0", HomeLayout{{tile("a", 4, 0, 0), tile("b", 2, 1, 0)}}, tile("n", 2),
         "a@0,0 b@1,0 n@1,2"},
        {"after a half tile at column 2", HomeLayout{{tile("a", 2, 0, 2)}}, tile("n", 2), "a@0,2 n@1,0"},
        {"after a full tile", HomeLayout{{tile("a", 4, 0, 0)}}, tile("n", 2), "a@0,0 n@1,0"},
        {"a full tile after a half", HomeLayout{{tile("a", 2, 0, 0)}}, tile("n", 4), "a@0,0 n@1,0"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(cells(c.layout.addTile(c.added)), QString::fromLatin1(c.expected)) << c.name;
}

TEST(HomeLayoutTest, newId_takesTheSmallestFreeNumber)
{
    // The standard id firearm carries no number, so 1 is still free. In the second layout 1 and 3
    // are taken, and the gap at 2 is used before 4.
    EXPECT_EQ(HomeLayout::standard().newId(), QStringLiteral("firearm-1"));
    EXPECT_EQ((HomeLayout{{tile("firearm-1", 2), tile("firearm-3", 2)}}).newId(), QStringLiteral("firearm-2"));
}

TEST(HomeLayoutTest, title_tableOfCases)
{
    // A label that is not blank wins and is trimmed. Otherwise the caliber, if any, comes before
    // the plural of the type, or of the kind when no type is set. A type on a suppressor is
    // ignored, since that kind has no type field.
    struct Case {
        const char* kind;
        std::optional<QString> type;
        std::optional<QString> caliber;
        std::optional<QString> label;
        const char* expected;
    } cases[] = {
        {"bow", QStringLiteral("Other"), std::nullopt, std::nullopt, "Other archery"},
        {"firearm", QStringLiteral(" Pistol "), QStringLiteral(" 9mm "), std::nullopt, "9mm Pistols"},
        {"firearm", QStringLiteral("AR-Style"), std::nullopt, std::nullopt, "AR-Style"},
        {"ammo", std::nullopt, QStringLiteral(".223 Rem"), std::nullopt, ".223 Rem Ammunition"},
        {"suppressor", QStringLiteral("Pistol"), std::nullopt, std::nullopt, "Suppressors"},
        {"accessory", QStringLiteral("Case / Safe"), std::nullopt, std::nullopt, "Cases / Safes"},
        {"firearm", QStringLiteral("Rifle"), std::nullopt, QStringLiteral("  Deer rifles "), "Deer rifles"},
        {"firearm", std::nullopt, std::nullopt, QStringLiteral("   "), "Firearms"},
    };
    for (const Case& c : cases) {
        HomeSection section = ofKind(c.kind);
        section.type = c.type;
        section.caliber = c.caliber;
        section.label = c.label;
        EXPECT_EQ(section.title(), QString::fromLatin1(c.expected)) << c.expected;
    }
}

TEST(HomeLayoutTest, prefillAndMatches_useTheTypeFieldAndCalibreIgnoringCase)
{
    HomeSection pistols = ofKind("firearm");
    pistols.type = QStringLiteral(" pistol ");
    pistols.caliber = QStringLiteral(" 9mm ");
    // Prefill trims both values and gives pistol the menu's spelling Pistol, while Flintlock below
    // passes through as written.
    EXPECT_EQ(pistols.prefill(), (data::Record{{"firearmType", "Pistol"}, {"caliber", "9mm"}}));
    EXPECT_TRUE(pistols.matches(data::Record{{"firearmType", "  PISTOL "}, {"caliber", "9MM"}}));
    EXPECT_FALSE(pistols.matches(data::Record{{"firearmType", "Rifle"}, {"caliber", "9mm"}}));
    EXPECT_FALSE(pistols.matches(data::Record{{"firearmType", "Pistol"}}));

    HomeSection custom = ofKind("firearm");
    custom.type = QStringLiteral("Flintlock");
    EXPECT_EQ(custom.prefill(), (data::Record{{"firearmType", "Flintlock"}}));

    HomeSection cans = ofKind("suppressor");
    cans.type = QStringLiteral("Pistol");
    EXPECT_TRUE(cans.matches(data::Record{{"make", "X"}})) << "a type on a kind without a type field is ignored";
    EXPECT_TRUE(cans.prefill().isEmpty());
}

TEST(HomeLayoutTest, typeFieldOfAndTypePlural)
{
    EXPECT_EQ(models::typeFieldOf(models::firearmKind())->key, QStringLiteral("firearmType"));
    EXPECT_EQ(models::typeFieldOf(models::bowKind())->key, QStringLiteral("bowType"));
    EXPECT_EQ(models::typeFieldOf(models::accessoryKind())->key, QStringLiteral("category"));
    EXPECT_EQ(models::typeFieldOf(models::suppressorKind()), nullptr);
    EXPECT_EQ(models::typeFieldOf(models::ammoKind()), nullptr);
    EXPECT_EQ(models::typePlural(models::firearmKind(), QStringLiteral("Short-barreled rifle (SBR)")), QStringLiteral("SBRs"));
    // The plural is looked up by the exact text: Pistol gives Pistols in the title test, but the
    // lower-case form comes back unchanged.
    EXPECT_EQ(models::typePlural(models::firearmKind(), QStringLiteral("pistol")), QStringLiteral("pistol"));
}

TEST(HomeLayoutTest, copyWith_setsAndClearsThroughCallbacksAndKeepsTheCell)
{
    HomeSection section = tile("t", 2, 3, 2);
    section.label = QStringLiteral("Old");
    // A callback that returns no value clears its field, as happens to the label Old. The cell is
    // not among the values given, so the copy keeps row 3 and column 2.
    const HomeSection copy = section.copyWith({.kindId = QStringLiteral("bow"),
                                               .width = 4,
                                               .type = [] { return std::optional<QString>(QStringLiteral("Recurve")); },
                                               .caliber = {},
                                               .label = [] { return std::optional<QString>(); },
                                               .image = {}});
    EXPECT_EQ(copy.kindId, QStringLiteral("bow"));
    EXPECT_EQ(copy.width, 4);
    EXPECT_EQ(copy.type, QStringLiteral("Recurve"));
    EXPECT_EQ(copy.label, std::nullopt);
    EXPECT_EQ(copy.id, QStringLiteral("t"));
    EXPECT_EQ(copy.row, 3);
    EXPECT_EQ(copy.col, 2);
}
