#include "app/ui/screens/home/home_grid.h"

#include "app/models/home_layout_store.h"
#include "ui/screens/home/home_fixture.h"

#include <QLabel>

namespace {

using models::HomeSection;
using models::PlacedTile;
using ui::HomeGrid;

TEST(HomeGridGeometryTest, rowsFollowTheTextScaleWithinTheirBounds)
{
    const std::pair<double, int> cases[] = {{1.0, 96}, {0.5, 96}, {1.5, 144}, {2.0, 192}, {3.0, 200}, {0.0, 96}};
    for (const auto& [scale, height] : cases)
        EXPECT_EQ(HomeGrid::rowHeightFor(scale), height) << scale;
}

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

class HomeGridTest : public HomeFixture {
protected:
    HomeGrid* grid() const { return find<HomeGrid>(QStringLiteral("home-grid")); }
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
    await(models::saveHomeLayout(*state.db(), layout));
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

} // namespace
