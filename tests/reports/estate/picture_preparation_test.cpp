/*
 * Feeds small encoded pictures to preparePicture and checks which come back byte for byte, which
 * are re-encoded, and which are refused with a message. The pictures are made in the test, and the
 * turned ones get their EXIF orientation spliced into an ordinary JPEG.
 */
#include "app/reports/estate/picture_preparation.h"

#include "support/picture_bytes.h"

#include <QImage>

#include <gtest/gtest.h>

using namespace reports::estate;
using namespace picture_bytes;

namespace {

QByteArray jpegWithOrientation(int orientation)
{
    // The EXIF data goes in as an APP1 segment (0xE1) between the head and the rest, so the pixel
    // data is the same for each orientation.
    const JpegParts parts = splitJpeg(encoded(twoColourImage(QSize(40, 20)), "jpeg", 95));
    return parts.head + segment(0xE1, exifPayload(orientation)) + parts.rest;
}

} // namespace

TEST(PreparePicture, passesUprightJpegsAndPngsAndTurnsTheOthersUpright)
{
    const QByteArray upright = jpegWithOrientation(1);
    const QByteArray plain = encoded(twoColourImage(QSize(40, 20)), "jpeg", 95);
    const QByteArray png = encoded(twoColourImage(QSize(40, 20)), "png");
    const QByteArray bmp = encoded(twoColourImage(QSize(40, 20)), "bmp");
    struct Case {
        const char* name;
        QByteArray bytes;
        bool unchanged;
        QSize size;
        QString message;
    };
    // Orientation 6 asks for a quarter turn, so 40 x 20 must come back as 20 x 40.
    const Case cases[] = {
        {"upright JPEG", upright, true, QSize(40, 20), {}},
        {"JPEG without orientation", plain, true, QSize(40, 20), {}},
        {"JPEG turned a quarter", jpegWithOrientation(6), false, QSize(20, 40), {}},
        {"PNG", png, true, QSize(40, 20), {}},
        {"other format re-encoded", bmp, false, QSize(40, 20), {}},
        {"empty", QByteArray(), false, QSize(), kPictureEmptyMessage},
        {"no picture", "not a picture at all", false, QSize(), kPictureUnreadableMessage},
        {"PNG header only", QByteArray("\x89PNG\r\n\x1a\n\0\0", 10), false, QSize(), kPictureUnreadableMessage},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const PreparedPicture prepared = preparePicture(c.bytes);
        EXPECT_EQ(prepared.message, c.message);
        // Bytes and message exclude each other: a refused picture has a message and no bytes.
        if (!c.message.isEmpty()) {
            EXPECT_FALSE(prepared.bytes);
            continue;
        }
        ASSERT_TRUE(prepared.bytes);
        EXPECT_EQ(*prepared.bytes == c.bytes, c.unchanged);
        if (!c.unchanged) {
            EXPECT_TRUE(isJpeg(*prepared.bytes));
        }
        EXPECT_EQ(QImage::fromData(*prepared.bytes).size(), c.size);
    }
    // The quarter turn puts the left (red) half on top.
    const QImage turned = QImage::fromData(*preparePicture(jpegWithOrientation(6)).bytes);
    // The turned picture is 40 high, so its halves meet near y = 20. Both samples lie 15 pixels
    // from there, clear of JPEG blur at the edge.
    EXPECT_GT(turned.pixelColor(10, 5).red(), 150);
    EXPECT_GT(turned.pixelColor(10, 35).blue(), 150);
}
