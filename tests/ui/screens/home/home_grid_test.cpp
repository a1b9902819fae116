/*
 * Checks the home screen's tile grid at two levels. The geometry tests pass numbers, placed tiles
 * or rows of records straight to the functions that size, place and describe tiles, and need no
 * database. The HomeGridTest cases run a live home screen: they save records or a layout, then
 * poll the labels until the numbers have travelled from the database to the tiles. Labels and
 * cells are found by object names made from a section's id, such as home-count-bow-1, so the ids
 * here and the grid's naming have to agree.
 */
#include "app/ui/screens/home/home_grid.h"

#include "app/models/home_layout_store.h"
#include "app/ui/kit/kind_icon.h"
#include "app/ui/screens/home/section_tile.h"
#include "support/many_firearms.h"
#include "support/on_screen.h"
#include "ui/screens/home/home_fixture.h"

#include <QLabel>

#include <limits>

namespace {

using models::HomeSection;
using models::PlacedTile;
using ui::HomeGrid;

// The height is 96 times the text scale, held between 96 and 200: 1.5 gives 144, 0.5 would give 48
// and is raised to 96, and 3.0 would give 288 and is cut to 200. Even a scale of zero keeps a full
// row.
TEST(HomeGridGeometryTest, rowsFollowTheTextScaleWithinTheirBounds)
{
    const std::pair<double, int> cases[] = {{1.0, 96}, {0.5, 96}, {1.5, 144}, {2.0, 192}, {3.0, 200}, {0.0, 96}};
    for (const auto& [scale, height] : cases)
        EXPECT_EQ(HomeGrid::rowHeightFor(scale), height) << scale;
}

// Width and col count columns, so a half tile has width 2. In a grid 824 wide it spans 2 × 200 + 8
// = 408, and the right half starts at 2 × 208 = 416; row 3 starts at 3 × 104 = 312. In a grid 20
// wide the columns stop at zero instead of going negative, which leaves 3 × 8 = 24.
TEST(HomeGridGeometryTest, tilesStandOnFourColumnsWithGapsOfEight)
{
    auto tile = [](int width, int row, int col) {
        HomeSection section;
        section.id = QStringLiteral("t");
        section.kindId = QStringLiteral("firearm");
        section.width = width;
        return PlacedTile{section, row, col};
    };
    struct Case {
        PlacedTile tile;
        int gridWidth;
        QRect rect;
    };
    // 824 wide: columns of 200 and three gaps of 8.
    const Case cases[] = {
        {tile(4, 0, 0), 824, QRect(0, 0, 824, 96)},
        {tile(2, 0, 0), 824, QRect(0, 0, 408, 96)},
        {tile(2, 0, 2), 824, QRect(416, 0, 408, 96)},
        {tile(2, 3, 2), 824, QRect(416, 312, 408, 96)},
        {tile(4, 1, 0), 20, QRect(0, 104, 24, 96)}, // no room for columns: the gaps alone
    };
    for (const Case& c : cases)
        EXPECT_EQ(HomeGrid::cellRect(c.tile, c.gridWidth, 96), c.rect) << c.tile.section.width << c.tile.row << c.tile.col;
}

// Has a suite name apart from the geometry tests, because GoogleTest fails when TEST and TEST_F
// share one.
class HomeGridTest : public HomeFixture {
protected:
    HomeGrid* grid() const { return find<HomeGrid>(QStringLiteral("home-grid")); }
    // Reads the text the tile holds, not the grid's data, and works on a hidden label too. A
    // missing label gives "(none)", which equals no number, so a poll goes on while tiles are
    // being built.
    QString shownCount(const QString& id) const
    {
        auto* label = find<QLabel>(QStringLiteral("home-count-") + id);
        return label ? label->text() : QStringLiteral("(none)");
    }
};

TEST_F(HomeGridTest, tilesCountTheirItemsLive)
{
    models::HomeLayout layout;
    HomeSection all;
    all.id = QStringLiteral("firearm-1");
    all.kindId = QStringLiteral("firearm");
    all.width = 2;
    HomeSection nines = all;
    nines.id = QStringLiteral("firearm-2");
    nines.caliber = QStringLiteral("9mm");
    HomeSection bows = all;
    bows.id = QStringLiteral("bow-1");
    bows.kindId = QStringLiteral("bow");
    layout.sections = {all, nines, bows};
    await(models::saveHomeLayout(state.db(), layout));
    // The saved layout reaches the grid later than the save returns. Waiting for three sections
    // and the bow's "0" makes sure the new tiles are up and counted before the first record goes
    // in.
    ASSERT_TRUE(QTest::qWaitFor([&] { return grid()->layout().sections.size() == 3 && shownCount("bow-1") == "0"; }, 5000));

    struct Step {
        const models::ItemKind& kind;
        data::Record record;
        const char* all;
        const char* nines;
        const char* bows;
    };
    auto firearm = [](const char* caliber) {
        return data::Record{{QStringLiteral("make"), QStringLiteral("Glock")}, {QStringLiteral("model"), QStringLiteral("19")},
                            {QStringLiteral("caliber"), QString::fromUtf8(caliber)}};
    };
    // The steps build on one another, as earlier records stay saved. The .45 ACP firearm takes the
    // unfiltered tile from 1 to 2 and leaves the 9mm tile at 1; the bow moves only its own tile.
    const Step steps[] = {
        {models::firearmKind(), firearm("9mm"), "1", "1", "0"},
        {models::firearmKind(), firearm(".45 ACP"), "2", "1", "0"},
        {models::bowKind(), data::Record{{QStringLiteral("make"), QStringLiteral("Hoyt")}, {QStringLiteral("model"), QStringLiteral("RX")}}, "2", "1", "1"},
    };
    for (const Step& s : steps) {
        save(s.kind, s.record);
        EXPECT_TRUE(QTest::qWaitFor([&] {
            return shownCount("firearm-1") == s.all && shownCount("firearm-2") == s.nines && shownCount("bow-1") == s.bows;
        }, 5000)) << shownCount("firearm-1").toStdString() << shownCount("firearm-2").toStdString() << shownCount("bow-1").toStdString();
    }
    // Two tiles side by side on the first row, the bow's below.
    EXPECT_EQ(find<QWidget>("home-cell-firearm-1")->y(), find<QWidget>("home-cell-firearm-2")->y());
    EXPECT_GT(find<QWidget>("home-cell-bow-1")->y(), find<QWidget>("home-cell-firearm-1")->y());
}

// A tile shows a count of thousands in plain digits, and it is read back as a number.
TEST_F(HomeGridTest, aTilesCountOfThousandsIsReadBack)
{
    saveManyFirearms(state.db(), 1234);
    ASSERT_TRUE(QTest::qWaitFor([&] { return shownCount(QStringLiteral("firearm")) == QStringLiteral("1234"); }, 10000))
        << shownCount(QStringLiteral("firearm")).toStdString();
    EXPECT_EQ(grid()->countOf(QStringLiteral("firearm")), 1234);
}

// Counts that arrive while the home screen is hidden (behind a page the user opened, or in edit
// mode's hidden count) show in full once it is back: the tiles are laid out for what they hold,
// not for whether the screen was in view when the numbers came.
TEST_F(HomeGridTest, countsDeliveredWhileTheHomeScreenIsHiddenShowInFullWhenItComesBack)
{
    // Looks sections and labels up afresh on each call, so it holds no pointer to a tile that was
    // replaced in between.
    const auto allShown = [this] {
        for (const HomeSection& section : grid()->layout().sections) {
            const auto* count = find<QLabel>(QStringLiteral("home-count-") + section.id);
            if (!count || !shownInFull(count))
                return false;
        }
        return shownInFull(find<QLabel>(QStringLiteral("home-ammo-line-ammo")));
    };
    ASSERT_TRUE(QTest::qWaitFor([&] { return shownCount("ammo") == "0"; }, 5000));
    ASSERT_TRUE(allShown());

    auto* page = new QWidget;
    (void)navigator->push(page);
    QApplication::processEvents();
    // Without this the test could pass with the screen in view throughout and prove nothing about
    // hidden delivery.
    ASSERT_FALSE(home->isVisible());
    save(models::firearmKind(), data::Record{{QStringLiteral("make"), QStringLiteral("Ruger")},
                                             {QStringLiteral("model"), QStringLiteral("10/22 Carbine")}});
    data::Record lot{{QStringLiteral("caliber"), QStringLiteral(".22 LR")}, {QStringLiteral("brand"), QStringLiteral("CCI")}};
    lot.set(QStringLiteral("quantity"), qint64(500));
    save(models::ammoKind(), lot);
    // Both numbers must have arrived before the page is popped, or they could be delivered to a
    // visible screen.
    ASSERT_TRUE(QTest::qWaitFor([&] { return shownCount("firearm") == "1" && shownCount("ammo") == "1"; }, 5000));
    QApplication::processEvents();
    navigator->pop();
    QApplication::processEvents();
    EXPECT_TRUE(allShown());
    EXPECT_EQ(find<QLabel>(QStringLiteral("home-ammo-line-ammo"))->text(), QStringLiteral("500 rounds"));

    // Edit mode hides the counts; leaving it brings them back in full.
    grid()->startEditing();
    QApplication::processEvents();
    EXPECT_FALSE(find<QLabel>(QStringLiteral("home-count-firearm"))->isVisible());
    grid()->finishEditing();
    QApplication::processEvents();
    EXPECT_TRUE(allShown());
}

} // namespace

namespace {

PlacedTile placed(int width, int row, int col)
{
    HomeSection section;
    section.id = QStringLiteral("t%1-%2").arg(row).arg(col);
    section.kindId = QStringLiteral("firearm");
    section.width = width;
    return PlacedTile{section, row, col};
}

// The row count includes the extra row, so an empty grid is passed as 1 and offers both halves.
// Cells are compared in order, by row and then left before right: a half at (0, 2) above a full
// row leaves (0, 0), (2, 0) and (2, 2) of three rows.
TEST(HomeGridGeometryTest, plusSlotsFillEveryFreeHalfIncludingTheExtraRow)
{
    using Cells = std::vector<HomeGrid::Cell>;
    struct Case {
        const char* name;
        std::vector<PlacedTile> tiles;
        int rows;
        Cells free;
    };
    const Case cases[] = {
        {"no sections, the extra row only", {}, 1, Cells{{0, 0}, {0, 2}}},
        {"a full row covers both halves", {placed(4, 0, 0)}, 2, Cells{{1, 0}, {1, 2}}},
        {"a half row at the left leaves the right", {placed(2, 0, 0)}, 2, Cells{{0, 2}, {1, 0}, {1, 2}}},
        {"a half row at the right leaves the left", {placed(2, 0, 2), placed(4, 1, 0)}, 3, Cells{{0, 0}, {2, 0}, {2, 2}}},
        {"two halves fill a row", {placed(2, 0, 0), placed(2, 0, 2)}, 2, Cells{{1, 0}, {1, 2}}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(HomeGrid::freeCells(c.tiles, c.rows), c.free) << c.name;
}

// The middle is 824 / 2 = 412 and belongs to the right half. The row is y divided by 104, rounded
// down, so 150 gives row 1. It is held between 0 and the extra row 3, which is where 5000, row 48
// by division, ends up. A tile of width 4 ignores x.
TEST(HomeGridGeometryTest, theDraggedTilesCentreChoosesItsCell)
{
    // Every comparison with NaN is false, so the half it gets depends on how the condition is
    // written; its case pins the right one.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        const char* name;
        QPointF centre;
        int width;
        HomeGrid::Cell cell;
    };
    // A grid 824 wide with rows of 96 and gaps of 8 (a row every 104), three rows stored.
    const Case cases[] = {
        {"left half of the first row", {100, 40}, 2, {0, 0}},
        {"exactly the middle lands right", {412, 40}, 2, {0, 2}},
        {"just left of the middle", {411.9, 40}, 2, {0, 0}},
        {"no number for x lands right", {nan, 40}, 2, {0, 2}},
        {"a full row always at column 0", {700, 150}, 4, {1, 0}},
        {"above the grid is row 0", {100, -500}, 2, {0, 0}},
        {"inside the gap below a row belongs to the next", {100, 103}, 2, {0, 0}},
        {"the next row starts at 104", {100, 104}, 2, {1, 0}},
        {"far below is the extra row", {100, 5000}, 2, {3, 0}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(HomeGrid::cellAt(c.centre, c.width, 824, 96, 3), c.cell) << c.name;
}

TEST(HomeGridGeometryTest, autoScrollRunsOnlyInTheEdgeBands)
{
    struct Case {
        double y;
        int direction;
    };
    // A list 600 high: bands below 72 and above 528.
    const Case cases[] = {{-20, -1}, {0, -1}, {71, -1}, {72, 0}, {300, 0}, {528, 0}, {528.5, 1}, {700, 1}};
    for (const Case& c : cases)
        EXPECT_EQ(HomeGrid::autoScrollDirection(c.y, 600), c.direction) << c.y;
}

TEST(HomeGridGeometryTest, ammunitionTilesTotalTheirLotsByUnit)
{
    HomeSection ammo;
    ammo.id = QStringLiteral("ammo");
    ammo.kindId = QStringLiteral("ammo");
    // An empty type leaves lotType unset, which is totalled as rounds. A missing quantity or alert
    // is left out of the record, not stored as zero.
    auto lot = [](const char* lotType, std::optional<qint64> quantity, std::optional<qint64> alert = std::nullopt) {
        data::Record record{{QStringLiteral("caliber"), QStringLiteral("9mm")}};
        if (*lotType)
            record.set(QStringLiteral("lotType"), QString::fromUtf8(lotType));
        if (quantity)
            record.set(QStringLiteral("quantity"), *quantity);
        if (alert)
            record.set(QStringLiteral("lowStockThreshold"), *alert);
        return record;
    };
    struct Case {
        const char* name;
        data::RecordList rows;
        QString line;
        int count;
    };
    // The count is of lots, with or without a quantity. A unit stays in the line once a lot of it
    // is met, even at nothing, hence "0 bolts" before "5 rounds". A lot that has just reached its
    // alert is low: 10 with an alert of 10 counts, 500 with an alert of 20 does not.
    const Case cases[] = {
        {"no lot", {}, QStringLiteral("0 rounds"), 0},
        {"two cartridge lots", {lot("", 20), lot("", 1000)}, QStringLiteral("1,020 rounds"), 2},
        {"units in the order met", {lot("", 50), lot("Arrows", 12)}, QStringLiteral("50 rounds • 12 arrows"), 2},
        {"no quantity adds nothing", {lot("Crossbow bolts", std::nullopt), lot("", 5)}, QStringLiteral("0 bolts • 5 rounds"), 2},
        {"a lot at its alert", {lot("", 10, 10), lot("", 500, 20)}, QStringLiteral("510 rounds • 1 low"), 2},
    };
    for (const Case& c : cases) {
        const ui::TileFigures figures = ui::tileFigures(ammo, c.rows);
        EXPECT_EQ(figures.ammoLine, c.line) << c.name;
        EXPECT_EQ(figures.count, c.count) << c.name;
    }
}

// A tile's count and its lots at their alert are in plain digits; the totals on hand are grouped.
TEST(HomeGridGeometryTest, aTilesCountsAreInPlainDigits)
{
    HomeSection ammo;
    ammo.id = QStringLiteral("ammo");
    ammo.kindId = QStringLiteral("ammo");
    // With 2 rounds against an alert of 5 every one of the 1234 copies is low, and the total is 2
    // × 1234 = 2,468. Both numbers pass a thousand, so the two formats show side by side. The list
    // is declared before the tile and so outlives it, as the tile is given its address.
    const data::RecordList rows(1234, data::Record{{QStringLiteral("caliber"), QStringLiteral("9mm")},
                                                   {QStringLiteral("quantity"), qint64(2)},
                                                   {QStringLiteral("lowStockThreshold"), qint64(5)}});
    ui::SectionTile tile(ammo, QString());
    tile.setRows(&rows);
    EXPECT_EQ(tile.countText(), QStringLiteral("1234"));
    EXPECT_EQ(ui::tileFigures(ammo, rows).ammoLine, QStringLiteral("2,468 rounds • 1234 low"));
}

// Case and a trailing space do not matter, as "LASER" and "Light " show, and a longer type such as
// "Short-Barreled Shotgun (SBS)" still gets the shotgun's icon. A type with no icon of its own,
// like "Pistol", and a section without a type fall back to the icon of the kind.
TEST(HomeGridGeometryTest, aSectionsTypeChoosesItsIcon)
{
    struct Case {
        const char* kind;
        std::optional<QString> type;
        ui::Icon icon;
    };
    const Case cases[] = {
        {"accessory", QStringLiteral("Light "), ui::Icon::flashlight},
        {"accessory", QStringLiteral("LASER"), ui::Icon::flare},
        {"accessory", QStringLiteral("Optic"), ui::Icon::centerFocusStrong},
        {"accessory", QStringLiteral("Magazine"), ui::Icon::viewAgenda},
        {"accessory", QStringLiteral("Holster"), ui::Icon::panTool},
        {"firearm", QStringLiteral("Shotgun"), ui::Icon::grain},
        {"firearm", QStringLiteral("Short-Barreled Shotgun (SBS)"), ui::Icon::grain},
        {"firearm", QStringLiteral("Pistol"), ui::kindIcon(QStringLiteral("firearm"))},
        {"bow", std::nullopt, ui::kindIcon(QStringLiteral("bow"))},
    };
    for (const Case& c : cases) {
        HomeSection section;
        section.id = QStringLiteral("s");
        section.kindId = QString::fromUtf8(c.kind);
        section.type = c.type;
        EXPECT_EQ(ui::sectionIcon(section), c.icon) << c.type.value_or("none").toStdString();
    }
}

} // namespace
