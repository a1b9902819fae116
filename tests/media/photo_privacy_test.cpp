/*
 * Feeds hand-built picture bytes to the photo cleaning code and checks what comes back. A whole
 * JPEG or PNG that needs no turning is expected to lose its metadata with the other bytes
 * unchanged; a turned JPEG and other formats are decoded and written anew; what cannot be handled
 * is refused with an exception that carries a sentence. Most inputs are a picture encoded by Qt
 * with segments or chunks spliced in, so the expected output is often that same picture without
 * them. Most tests are tables whose rows carry a name, which is printed when a row fails.
 */
#include "app/media/photo_privacy.h"

#include "support/picture_bytes.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QImage>
#include <QImageReader>

using namespace picture_bytes;
using media::cleanPhotoBytes;
using media::CleanedPhoto;
using media::jpegExifOrientation;
using media::jpegHasMarker;
using media::PhotoPrivacyException;
using media::stripJpegMetadata;
using media::stripPngMetadata;

namespace {

// Called afresh for inputs and for expected results, so the tests rely on Qt giving the same bytes
// for the same image and quality.
QByteArray plainJpeg()
{
    return encoded(twoColourImage(), "jpeg", 95);
}

// A Qt JPEG with the given segments spliced in after its JFIF header.
QByteArray jpegWith(const QByteArray& segments)
{
    const JpegParts parts = splitJpeg(plainJpeg());
    return parts.head + segments + parts.rest;
}

// Gives a null image when the bytes cannot be decoded; callers notice it by the size or by
// isNull().
QImage decode(const QByteArray& bytes)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    // Shows the pixels as they are stored. With the transform on, a picture that still had its
    // orientation tag would look upright here and hide the mistake.
    reader.setAutoTransform(false);
    return reader.read();
}

// The sentence of the refusal, or the empty text when the bytes were accepted.
QString refusalOf(const QByteArray& bytes, const QString& extension)
{
    // Turning the exception into a text lets accepted and refused pictures share one table. Other
    // exception types pass through and fail the test.
    try {
        cleanPhotoBytes(bytes, extension);
    } catch (const PhotoPrivacyException& refusal) {
        return refusal.sentence();
    }
    return {};
}

} // namespace

TEST(PhotoPrivacyTest, jpegWithOrientationOne_losesExifXmpPhotoshopAndCommentAndKeepsEveryOtherByte)
{
    const JpegParts parts = splitJpeg(plainJpeg());
    // The two segments that must survive, since decoders use them to read the colours. The length
    // 12 is given because the payload holds zero bytes, and a plain literal would end at the first
    // of them.
    const QByteArray icc = segment(0xE2, kIccPayload) + segment(0xEE, QByteArray("Adobe\0\x64\0\0\0\0\x01", 12));
    // Both 0xE1 segments must go although one holds EXIF and the other XMP. The kept segments
    // stand last, so the expected result is the head, these two and the rest, with no gap.
    const QByteArray input = parts.head + segment(0xE1, exifPayload(1)) + segment(0xE1, kXmpPayload)
        + segment(0xED, kPhotoshopPayload) + segment(0xFE, kCommentPayload) + icc + parts.rest;

    // Upper case and without a dot, yet the result carries the one form ".jpg".
    const CleanedPhoto cleaned = cleanPhotoBytes(input, QStringLiteral("JPG"));

    EXPECT_EQ(cleaned.extension, QStringLiteral(".jpg"));
    EXPECT_EQ(cleaned.bytes, parts.head + icc + parts.rest);
    EXPECT_FALSE(cleaned.bytes.contains("camera secret"));
}

TEST(PhotoPrivacyTest, jpegWithOrientationSix_isTurnedUprightAndWrittenWithoutApp1)
{
    // Dropping the tag alone would leave the picture on its side, so the pixels have to be turned
    // and encoded again. That is why this test looks at the decoded image and not at equal bytes.
    const QByteArray input = jpegWith(segment(0xE1, exifPayload(6)) + segment(0xFE, kCommentPayload));

    const CleanedPhoto cleaned = cleanPhotoBytes(input, QStringLiteral(".jpeg"));

    EXPECT_EQ(cleaned.extension, QStringLiteral(".jpg"));
    EXPECT_FALSE(jpegHasMarker(cleaned.bytes));
    EXPECT_FALSE(cleaned.bytes.contains("camera secret")) << "the comment is not written back";
    const QImage upright = decode(cleaned.bytes);
    ASSERT_EQ(upright.size(), QSize(8, 16)) << "16x8 turned a quarter";
    // Orientation 6 turns clockwise: the left (red) half ends on top.
    EXPECT_GT(upright.pixelColor(4, 1).red(), 150);
    // Rows 1 and 14 lie well away from the border at row 8, where JPEG blends the colours, and the
    // limit of 150 leaves room for the loss of encoding.
    EXPECT_GT(upright.pixelColor(4, 14).blue(), 150);
}

TEST(PhotoPrivacyTest, bigAndLittleEndianExif_giveTheSameOrientationAndResult)
{
    // Orientation 1 is only stripped and 6 is encoded again, so the two byte orders are compared
    // on both paths.
    for (const int orientation : {1, 3, 6, 8}) {
        const QByteArray big = jpegWith(segment(0xE1, exifPayload(orientation, true)));
        const QByteArray little = jpegWith(segment(0xE1, exifPayload(orientation, false)));
        EXPECT_EQ(jpegExifOrientation(big), orientation);
        EXPECT_EQ(jpegExifOrientation(little), orientation);
        EXPECT_EQ(cleanPhotoBytes(big, "jpg").bytes, cleanPhotoBytes(little, "jpg").bytes) << orientation;
    }
}

TEST(PhotoPrivacyTest, orientationZeroOrNine_countsAsNoneAndTheJpegIsOnlyStripped)
{
    // The values just outside the valid range of 1 to 8. The block itself is still removed, which
    // the comparison with the plain picture shows.
    for (const int orientation : {0, 9}) {
        const QByteArray input = jpegWith(segment(0xE1, exifPayload(orientation)));
        EXPECT_EQ(jpegExifOrientation(input), std::nullopt);
        EXPECT_EQ(cleanPhotoBytes(input, "jpg").bytes, plainJpeg()) << orientation;
    }
}

TEST(PhotoPrivacyTest, jpegExifOrientation_readsOnlyWellFormedBlocks)
{
    // The rows patch this block by offset: bytes 0 to 5 are the header, 6 and 7 the byte order, 8
    // and 9 the number 42, 10 to 13 the offset of the directory, 18 and 19 the type of the entry,
    // 20 to 23 its count. So left(20) + u32be(2) + mid(24) changes the count and nothing else.
    const QByteArray exif = exifPayload(6);
    // Two rows hold two 0xE1 segments. The XMP one is passed over to reach the 6 behind it; of two
    // EXIF blocks, 3 and then 6, the first one counts even though the second is just as well
    // formed.
    struct Case {
        const char* name;
        QByteArray bytes;
        std::optional<int> expected;
    } cases[] = {
        {"no jpeg", QByteArray("not a picture"), std::nullopt},
        {"no exif block", plainJpeg(), std::nullopt},
        {"exif after xmp", jpegWith(segment(0xE1, kXmpPayload) + segment(0xE1, exif)), 6},
        {"first block wins", jpegWith(segment(0xE1, exifPayload(3)) + segment(0xE1, exif)), 3},
        {"wrong header", jpegWith(segment(0xE1, QByteArray("Exif\0\1", 6) + exif.mid(6))), std::nullopt},
        {"unknown byte order", jpegWith(segment(0xE1, exif.left(6) + "XX" + exif.mid(8))), std::nullopt},
        {"not 42", jpegWith(segment(0xE1, exif.left(8) + u16be(43) + exif.mid(10))), std::nullopt},
        {"directory past the end", jpegWith(segment(0xE1, exif.left(10) + u32be(4000) + exif.mid(14))), std::nullopt},
        {"entry cut off", jpegWith(segment(0xE1, exif.left(exif.size() - 10))), std::nullopt},
        {"wrong type", jpegWith(segment(0xE1, exif.left(18) + u16be(4) + exif.mid(20))), std::nullopt},
        {"count two", jpegWith(segment(0xE1, exif.left(20) + u32be(2) + exif.mid(24))), std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(jpegExifOrientation(c.bytes), c.expected) << c.name;
}

TEST(PhotoPrivacyTest, stripJpegMetadata_givesNothingForBytesThatAreNoWholeJpeg)
{
    const QByteArray jpeg = plainJpeg();
    // The last three rows are written out by hand. A segment's length includes its own two bytes,
    // so 00 01 is too small to be one. 00 40 claims 64 bytes where only 4 are left. In the last
    // row a zero stands where the 0xFF of the next marker should be.
    struct Case {
        const char* name;
        QByteArray bytes;
    } cases[] = {
        {"empty", QByteArray()},
        {"png", encoded(twoColourImage(), "png")},
        {"segments end before the scan", jpeg.left(20)},
        {"a length below two", QByteArray("\xFF\xD8\xFF\xE0\x00\x01", 6)},
        {"a segment past the end", QByteArray("\xFF\xD8\xFF\xE0\x00\x40\x01\x02", 8)},
        {"no marker after the header", QByteArray("\xFF\xD8\x00\x00", 4)},
    };
    // This function answers with nullopt where cleanPhotoBytes throws, so its caller can still
    // choose between decoding and refusing.
    for (const Case& c : cases)
        EXPECT_EQ(stripJpegMetadata(c.bytes), std::nullopt) << c.name;
}

TEST(PhotoPrivacyTest, stripJpegMetadata_keepsRestartMarkersAndDropsFillBytesAndEverythingAfterTheImage)
{
    // Traced through: FF D8 is kept, the extra FF before D0 is fill and goes, FF D0 is kept, the
    // comment goes, FF D9 ends the picture and "trailer" is cut. D0 has no length field; reading
    // the next two bytes as a length would lose the place in the data.
    const QByteArray eoiOnly = QByteArray("\xFF\xD8\xFF\xFF\xD0", 5) + segment(0xFE, "note") + QByteArray("\xFF\xD9trailer", 9);
    EXPECT_EQ(stripJpegMetadata(eoiOnly), QByteArray("\xFF\xD8\xFF\xD0\xFF\xD9", 6));

    const QByteArray withTrailer = plainJpeg() + "after the end";
    EXPECT_EQ(stripJpegMetadata(withTrailer), plainJpeg());
}

TEST(PhotoPrivacyTest, jpegCameraDetailsOutsideTheHeader_areRemovedAndTheScanKeptByteForByte)
{
    const QByteArray jpeg = plainJpeg();
    // The next line cuts two bytes blindly, so they must be the end marker.
    ASSERT_TRUE(jpeg.endsWith("\xFF\xD9"));
    // Without the end marker, segments can be put between the scan data and the end of the
    // picture.
    const QByteArray scan = jpeg.chopped(2);
    // Readable text follows the EXIF block, so a plain search of the output can tell whether it
    // got through.
    const QByteArray gps = segment(0xE1, exifPayload(1) + "GPS 51.5N 0.12W");
    // A second JPEG with its own start marker and camera details; a cleaner that copied on past
    // the first end marker would carry them along.
    const QByteArray secondPicture = QByteArray("\xFF\xD8", 2) + gps + splitJpeg(jpeg).rest;
    struct Case {
        const char* name;
        QByteArray bytes;
    } cases[] = {
        {"a second picture after the end marker", jpeg + secondPicture},
        {"a comment after the scan data", scan + segment(0xFE, "owner: J. Doe") + "\xFF\xD9"},
        {"an EXIF block after the scan data", scan + gps + "\xFF\xD9"},
        {"fill bytes and a comment after the scan data", scan + "\xFF\xFF" + segment(0xFE, "owner: J. Doe") + "\xFF\xD9"},
    };
    for (const Case& c : cases) {
        const CleanedPhoto cleaned = cleanPhotoBytes(c.bytes, "jpg");
        // The rows differ only in what was added, so one expected result serves them all.
        EXPECT_EQ(cleaned.bytes, jpeg) << c.name;
        EXPECT_FALSE(cleaned.bytes.contains("GPS")) << c.name;
        EXPECT_FALSE(cleaned.bytes.contains("J. Doe")) << c.name;
        EXPECT_EQ(cleanPhotoBytes(cleaned.bytes, "jpg").bytes, cleaned.bytes) << c.name << ": cleaning twice";
    }
}

TEST(PhotoPrivacyTest, cleaningACleanedPicture_changesNothing)
{
    const QByteArray scan = plainJpeg().chopped(2);
    // Removing the comment puts the bytes behind it right after the scan data. There FF 00 reads
    // as a stuffed byte and FF D0 as a restart marker, so a second pass meets them in another
    // setting than the first did and must still find nothing to drop. The literal is split before
    // "ab" because a and b are hex digits and would join the escape \x04.
    struct Case {
        const char* name;
        QByteArray bytes;
    } cases[] = {
        {"a stuffed zero where a segment should start, after a comment",
         scan + segment(0xFE, "owner: J. Doe") + QByteArray("\xFF\x00\x00\x04" "ab\xFF\xD9", 8)},
        {"a restart marker after a comment", scan + segment(0xFE, "owner: J. Doe") + QByteArray("\xFF\xD0\xFF\xD9", 4)},
        {"a scan header and then an EXIF block in its data",
         QByteArray::fromBase64("/9j/2gAQSkZJRoUAAQEBAGAAYAAA/+EAIkV4/9j/4AABARIAAwAB6wABcXQuZ3VpLhBK////////////////////"
                                "/////////////////////////////////////////////wAATU0AKgAAAQEBAQAAAAAAAAECAwQFBgdpZgAATU0A"
                                "KgBIAAgAAQESAAMAAQABAAYAAAAAAAD/////////////////////////////RgAGAABJRgAA")},
    };
    for (const Case& c : cases) {
        const CleanedPhoto cleaned = cleanPhotoBytes(c.bytes, "jpg");
        EXPECT_FALSE(cleaned.bytes.contains("J. Doe")) << c.name;
        // Comparing with the optional also demands that the cleaned bytes are still a whole JPEG,
        // since nullopt would not be equal to them.
        EXPECT_EQ(stripJpegMetadata(cleaned.bytes), cleaned.bytes) << c.name;
        EXPECT_EQ(cleanPhotoBytes(cleaned.bytes, "jpg").bytes, cleaned.bytes) << c.name;
    }
}

TEST(PhotoPrivacyTest, picturesWhoseStructureRunsPastTheirEnd_areRefusedBeforeDecoding)
{
    // Written out in full, so a change of wording in the app fails here. Two later tests hold the
    // same sentence.
    const QString camera = QStringLiteral(
        "This picture still has camera details this app cannot remove. Save it as a JPEG or PNG and try again.");
    const QByteArray png = encoded(twoColourImage(), "png");
    const QByteArray iend = png.right(12);
    const QByteArray jpeg = plainJpeg();
    // chopped(12) takes off the closing IEND chunk: 4 bytes of length, 4 of type, 4 of checksum
    // and no data. The chunk put in its place claims 1 GiB with 11 bytes behind its length. In the
    // JPEG rows, 7F FF claims 32,767 bytes where "colour" gives 6, and the last row ends before
    // any length.
    struct Case {
        const char* name;
        QByteArray bytes;
    } cases[] = {
        {"a text chunk of 1.9 GB in 41 bytes",
         QByteArray::fromHex("89504e470d0a1a0a0000000d4948445200000008000000080203000000b96156187376672574455874")},
        // Every pixel is there: without the check the picture was decoded from its whole chunks.
        {"a whole picture, then a chunk past the end", png.chopped(12) + u32be(1u << 30) + "tEXtComment"},
        {"a whole picture, then a chunk cut in its header", png.chopped(12) + QByteArray("\0\0", 2)},
        {"a jpeg segment past the end", splitJpeg(jpeg).head + QByteArray("\xFF\xE2\x7F\xFF", 4) + "colour"},
        {"a jpeg cut after a marker", splitJpeg(jpeg).head + QByteArray("\xFF\xE2", 2)},
    };
    for (const Case& c : cases) {
        // Each row runs under both names, because the refusal must follow from the content
        // whatever the extension says.
        EXPECT_EQ(refusalOf(c.bytes, "png"), camera) << c.name;
        EXPECT_EQ(refusalOf(c.bytes, "jpg"), camera) << c.name;
    }
}

namespace {

// A Qt JPEG whose frame header declares the given size; its few bytes of scan stay as they are.
QByteArray jpegDeclaring(int width, int height)
{
    QByteArray bytes = plainJpeg();
    // Needs a baseline frame header, FF C0, in Qt's output. The size starts 5 bytes in, after 2 of
    // marker, 2 of length and 1 of precision, and the height comes before the width.
    const qsizetype frame = bytes.indexOf(QByteArray("\xFF\xC0", 2));
    bytes.replace(frame + 5, 4, u16be(height) + u16be(width));
    return bytes;
}

// A white PNG one pixel high.
QByteArray pngLine(int width)
{
    QImage image(width, 1, QImage::Format_RGB32);
    image.fill(Qt::white);
    return encoded(image, "png");
}

} // namespace

TEST(PhotoPrivacyTest, picturesDeclaringMorePixelsThanACameraMakes_areRefusedBeforeDecoding)
{
    const QString camera = QStringLiteral(
        "This picture still has camera details this app cannot remove. Save it as a JPEG or PNG and try again.");
    // The rows sit on both sides of two limits. By pixels, 20000 x 10001 = 200,020,000 is refused
    // and 16320 x 12240 = 199,756,800 passes. By length of a side, 32,769 is refused and 32,768
    // passes. The first row has only 16,452,324 pixels, so it is its width that rules it out.
    struct Case {
        const char* name;
        QByteArray bytes;
        bool refused;
    } cases[] = {
        // Found by the fuzz target: decoding it took seconds.
        {"a jpeg of a few hundred bytes declaring 65,287 x 252", jpegDeclaring(65287, 252), true},
        {"a jpeg declaring just over 200 million pixels", jpegDeclaring(20000, 10001), true},
        {"a jpeg declaring the largest camera sensor's picture", jpegDeclaring(16320, 12240), false},
        {"a png longer than any panorama", pngLine(32769), true},
        {"a png as long as the longest panorama", pngLine(32768), false},
    };
    for (const Case& c : cases) {
        // Empty bytes are refused with the same sentence, so a failed encoding would let a row
        // that expects a refusal pass for the wrong reason.
        ASSERT_FALSE(c.bytes.isEmpty()) << c.name;
        EXPECT_EQ(refusalOf(c.bytes, "jpg"), c.refused ? camera : QString()) << c.name;
    }
}

TEST(PhotoPrivacyTest, pngWithTextAndExifChunks_losesExactlyThoseChunks)
{
    const QImage image = twoColourImage(QSize(6, 4), true);
    // Describes how the colours are shown and nothing about who took the picture, so it must stay.
    const QByteArray kept = chunk("gAMA", u32be(45455));
    // The kept chunk stands between removed ones, so cutting out one range would not do. mid(6)
    // takes off the "Exif" header with its two zeros, which a JPEG segment has and a PNG chunk
    // does not.
    const QByteArray input = pngWith(image, chunk("tEXt", QByteArray("Comment\0camera secret", 21)) + kept
                                                + chunk("tIME", QByteArray::fromHex("07e8030509070a"))
                                                + chunk("eXIf", exifPayload(6).mid(6))
                                                + chunk("zTXt", QByteArray("Author\0\0x", 9))
                                                + chunk("iTXt", QByteArray("XML\0\0\0\0\0secret", 14)));

    const CleanedPhoto cleaned = cleanPhotoBytes(input, QStringLiteral("PNG"));

    EXPECT_EQ(cleaned.extension, QStringLiteral(".png"));
    EXPECT_EQ(cleaned.bytes, pngWith(image, kept));
    // Bytes behind IEND go as well and leave no trace in the result.
    EXPECT_EQ(cleanPhotoBytes(input + "after the end", "png").bytes, cleaned.bytes);
}

TEST(PhotoPrivacyTest, stripPngMetadata_givesNothingForBytesThatAreNoWholePng)
{
    const QByteArray png = encoded(twoColourImage(), "png");
    // A signature of 8 bytes and the smallest chunk of 12 make 20, so 19 bytes cannot be a PNG.
    // The last row overwrites the first chunk's length, bytes 8 to 11, with 1 GiB.
    struct Case {
        const char* name;
        QByteArray bytes;
    } cases[] = {
        {"too short", png.left(19)},
        {"wrong signature", QByteArray("\x89PNX") + png.mid(4)},
        {"cut before IEND", png.left(png.size() - 12)},
        {"chunk longer than the data", png.left(8) + u32be(1u << 30) + png.mid(12)},
    };
    for (const Case& c : cases)
        EXPECT_EQ(stripPngMetadata(c.bytes), std::nullopt) << c.name;
}

TEST(PhotoPrivacyTest, pngCutBeforeIend_isWrittenAnewWithoutItsText)
{
    // Transparency picks the format: JPEG cannot hold it, so only the picture with alpha stays a
    // PNG, while the opaque one becomes a JPEG despite its name.
    struct Case {
        bool alpha;
        const char* extension;
    } cases[] = {{true, ".png"}, {false, ".jpg"}};
    for (const Case& c : cases) {
        const QImage image = twoColourImage(QSize(6, 4), c.alpha);
        const QByteArray whole = pngWith(image, chunk("tEXt", QByteArray("Comment\0camera secret", 21)));
        // The cut falls between two chunks. No chunk runs past the end, so the picture is not
        // refused but decoded and encoded again, though stripping alone would give nothing for it.
        const QByteArray cut = whole.left(whole.size() - 12);

        const CleanedPhoto cleaned = cleanPhotoBytes(cut, "png");

        EXPECT_EQ(cleaned.extension, QString::fromLatin1(c.extension));
        EXPECT_FALSE(cleaned.bytes.contains("camera secret")) << "Qt writes QImage::text() back; the copy must be fresh";
        EXPECT_FALSE(cleaned.bytes.contains("tEXt"));
        EXPECT_EQ(decode(cleaned.bytes).size(), QSize(6, 4));
    }
}

TEST(PhotoPrivacyTest, otherFormats_areDecodedAndStoredAsJpegUnlessNamedPngWithTransparency)
{
    const QImage transparent = twoColourImage(QSize(6, 4), true);
    // Both conditions are needed for PNG. The transparent WebP becomes a JPEG under its own name
    // and a PNG when named so, and the opaque BMP becomes a JPEG even when named PNG.
    struct Case {
        const char* name;
        QByteArray bytes;
        const char* extension;
        const char* stored;
    } cases[] = {
        {"webp with transparency", encoded(transparent, "webp"), ".webp", ".jpg"},
        {"tiff", encoded(twoColourImage(), "tiff"), "TIF", ".jpg"},
        {"bmp", encoded(twoColourImage(), "bmp"), ".bmp", ".jpg"},
        {"webp named png", encoded(transparent, "webp"), ".png", ".png"},
        {"opaque bmp named png", encoded(twoColourImage(), "bmp"), ".png", ".jpg"},
    };
    for (const Case& c : cases) {
        ASSERT_FALSE(c.bytes.isEmpty()) << c.name << ": the image plug-in is missing";
        const CleanedPhoto cleaned = cleanPhotoBytes(c.bytes, QString::fromLatin1(c.extension));
        EXPECT_EQ(cleaned.extension, QString::fromLatin1(c.stored)) << c.name;
        EXPECT_FALSE(decode(cleaned.bytes).isNull()) << c.name;
        if (cleaned.extension == QLatin1String(".jpg")) {
            EXPECT_FALSE(jpegHasMarker(cleaned.bytes)) << c.name;
        }
    }
}

TEST(PhotoPrivacyTest, refusals_carryTheirSentences)
{
    const QString pdf = QStringLiteral("A PDF is not a photo. Attach it as a PDF file.");
    const QString camera = QStringLiteral(
        "This picture still has camera details this app cannot remove. Save it as a JPEG or PNG and try again.");
    // Either sign of a PDF is enough: a good JPEG is refused for its name, and PDF content is
    // refused under a JPEG name. The HEIC row is a header alone, whose first field gives its
    // length as 0x18 = 24 bytes; its literal is split because the f of "ftyp" is a hex digit.
    struct Case {
        const char* name;
        QByteArray bytes;
        const char* extension;
        QString sentence;
    } cases[] = {
        {"named pdf", plainJpeg(), "PDF", pdf},
        {"pdf content", QByteArray("%PDF-1.7 ..."), ".jpg", pdf},
        {"empty", QByteArray(), ".jpg", camera},
        {"undecodable", QByteArray("just some text, not a picture"), ".jpg", camera},
        {"heic the codec cannot read", QByteArray("\0\0\0\x18" "ftypheic\0\0\0\0mif1heic", 24), ".HEIC", camera},
    };
    for (const Case& c : cases)
        EXPECT_EQ(refusalOf(c.bytes, QString::fromLatin1(c.extension)), c.sentence) << c.name;
}
