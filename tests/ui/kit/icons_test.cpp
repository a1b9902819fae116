#include "app/ui/kit/icons.h"

#include <QIcon>
#include <QImage>
#include <QPixmap>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace {

// The box of the pixels an icon inks, in device pixels.
QRect inkedBox(const QImage& image)
{
    QRect box;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (qAlpha(image.pixel(x, y)) > 0)
                box |= QRect(x, y, 1, 1);
        }
    }
    return box;
}

TEST(IconsTest, aGlyphIsDrawnInItsColourInTheMiddleOfItsSquareAtEverySizeAndRatio)
{
    struct Case {
        ui::Icon icon;
        int size;
        qreal ratio;
    };
    const Case cases[] = {
        {ui::Icon::add, 16, 1.0},   {ui::Icon::add, 24, 2.0},   {ui::Icon::close, 24, 1.0},
        {ui::Icon::close, 48, 2.0}, {ui::Icon::info, 28, 1.0},  {ui::Icon::info, 20, 2.0},
        {ui::Icon::lock, 48, 1.0},  {ui::Icon::lock, 96, 2.0},
    };
    const QColor colour(0x12, 0x34, 0x56);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "icon " << int(c.icon) << ", " << c.size << " px at " << c.ratio);
        const QPixmap pixmap = ui::iconPixmap(c.icon, c.size, colour, c.ratio);
        EXPECT_EQ(pixmap.deviceIndependentSize().toSize(), QSize(c.size, c.size));
        const QImage image = pixmap.toImage();
        ASSERT_EQ(image.size(), QSize(c.size, c.size) * c.ratio);

        const QRect box = inkedBox(image);
        ASSERT_FALSE(box.isEmpty()) << "nothing drawn";
        EXPECT_GT(box.width(), image.width() / 3);
        EXPECT_LT(box.width(), image.width());
        // The glyphs sit in the middle of their design square, give or take a sixteenth of it.
        const QPointF offCentre = QRectF(box).center() - QRectF(image.rect()).center();
        const qreal slack = std::max(1.0, c.size / 16.0) * c.ratio;
        EXPECT_LE(std::abs(offCentre.x()), slack);
        EXPECT_LE(std::abs(offCentre.y()), slack);

        const QColor middle = image.pixelColor(box.center());
        if (middle.alpha() == 255) {
            EXPECT_EQ(middle.rgb(), colour.rgb());
        }
    }
}

// A form makes an icon for every suggestion and date field, most of them never shown or shown at
// one size: making one draws nothing, and each size is drawn when it is first asked for, in the
// icon's colour, and then taken from the cache rather than drawn again.
TEST(IconsTest, anIconIsDrawnOnlyAtTheSizeItIsShownAtAndOnlyOnce)
{
    const QColor colour(0x21, 0x43, 0x65);
    const QIcon icon = ui::makeIcon(ui::Icon::calendar, colour);
    EXPECT_TRUE(icon.availableSizes().isEmpty()) << "drawn before it was shown";

    for (const qreal ratio : {1.0, 2.0}) {
        SCOPED_TRACE(testing::Message() << "ratio " << ratio);
        const QPixmap shown = icon.pixmap(QSize(24, 24), ratio);
        EXPECT_EQ(shown.deviceIndependentSize().toSize(), QSize(24, 24));
        EXPECT_EQ(shown.toImage().size(), QSize(24, 24) * ratio);
        EXPECT_FALSE(inkedBox(shown.toImage()).isEmpty()) << "nothing drawn";
    }
    const QPixmap shown = icon.pixmap(QSize(24, 24));
    EXPECT_EQ(shown.toImage(), ui::iconPixmap(ui::Icon::calendar, 24, colour).toImage());
    EXPECT_EQ(icon.pixmap(QSize(24, 24)).cacheKey(), shown.cacheKey()) << "drawn again";
    EXPECT_EQ(ui::iconPixmap(ui::Icon::calendar, 20, colour).cacheKey(),
              ui::iconPixmap(ui::Icon::calendar, 20, colour).cacheKey());
    EXPECT_NE(ui::iconPixmap(ui::Icon::calendar, 20, colour).cacheKey(),
              ui::iconPixmap(ui::Icon::calendar, 20, QColor(Qt::red)).cacheKey());

    // A disabled button greys its icon as the style does for one made of plain pixmaps.
    const QImage disabled = icon.pixmap(QSize(24, 24), 1.0, QIcon::Disabled).toImage();
    EXPECT_EQ(disabled.size(), QSize(24, 24));
    EXPECT_NE(disabled, icon.pixmap(QSize(24, 24), 1.0).toImage());
}

} // namespace
