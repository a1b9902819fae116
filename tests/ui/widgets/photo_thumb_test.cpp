/*
 * Turns sizes and screen ratios into pixel counts, and follows a thumbnail from empty tile to
 * picture or failure. The picture is drawn into a temporary directory, and the waits run the event
 * loop so that the worker's result can arrive.
 */
#include "app/ui/widgets/photo_thumb.h"

#include "support/temp_dir.h"

#include <QColor>
#include <QImage>
#include <QTest>
#include <gtest/gtest.h>

#include <limits>

namespace {

TEST(DecodeCachePixels, scalesByTheRatioAndGuardsOddRatios)
{
    struct Case {
        double size;
        double ratio;
        int pixels;
    };
    const double inf = std::numeric_limits<double>::infinity();
    // A ratio that is zero, negative, infinite or not a number counts as 1, so 132 stays 132.
    // Fractions here go up: 10.5 gives 11, and 0.2 gives 1 rather than an empty picture.
    const Case cases[] = {
        {132, 2.0, 264}, {132, 0, 132}, {132, -1, 132}, {132, inf, 132},
        {132, std::numeric_limits<double>::quiet_NaN(), 132}, {0.2, 1.0, 1}, {10.5, 1.0, 11}, {132, 1.5, 198},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ui::decodeCachePixels(c.size, c.ratio), c.pixels) << c.size << " @ " << c.ratio;
}

TEST(PhotoThumb, decodesOnAWorkerThenShowsThePictureAndAPlaceholderForAMissingFile)
{
    TempDir dir;
    const QString file = dir.path("wide.png");
    QImage picture(400, 200, QImage::Format_RGB32);
    picture.fill(Qt::red);
    ASSERT_TRUE(picture.save(file));
    ui::PhotoThumb shown(file, 132);
    // An empty tile of the thumbnail's size at once: the file is read on a worker, not here.
    EXPECT_FALSE(shown.decoded());
    EXPECT_EQ(shown.size(), QSize(132, 132));
    ASSERT_TRUE(QTest::qWaitFor([&] { return shown.decoded(); }, 5000));
    EXPECT_EQ(shown.pixmap().width(), ui::decodeCachePixels(132, shown.pixmap().devicePixelRatio()));
    EXPECT_EQ(shown.pixmap().toImage().pixelColor(66, 66), QColor(Qt::red));
    // A picture decoded once shows at once.
    ui::PhotoThumb again(file, 132);
    EXPECT_TRUE(again.decoded());

    ui::PhotoThumb missing(dir.path("gone.png"), 132);
    // decoded() is false while a read is still under way too, so only unreadable() tells that it
    // has failed.
    ASSERT_TRUE(QTest::qWaitFor([&] { return missing.unreadable(); }, 5000));
    EXPECT_FALSE(missing.decoded());
    EXPECT_EQ(missing.size(), QSize(132, 132));
}

} // namespace
