/*
 * Decides whether a stored picture can be placed in the report as it is, must be turned upright
 * and encoded again, or is replaced by a sentence. A JPEG that needs no turning takes a short way
 * without decoding; the rest are decoded first. An exception on the way is recorded and gives the
 * same sentence as an unreadable picture.
 */
#include "app/reports/estate/picture_preparation.h"

#include "app/diagnostics.h"
#include "app/media/photo_privacy.h"

#include <QBuffer>
#include <QImage>
#include <QImageReader>
#include <QImageWriter>

namespace reports::estate {

bool isJpeg(const QByteArray& bytes)
{
    // The casts matter where char is signed: 0xFF would then read as -1 and never match.
    return bytes.size() >= 3 && quint8(bytes[0]) == 0xFF && quint8(bytes[1]) == 0xD8;
}

bool isPng(const QByteArray& bytes)
{
    return bytes.size() >= 9 && bytes.startsWith("\x89PNG");
}

PreparedPicture preparePicture(const QByteArray& bytes)
{
    if (bytes.isEmpty())
        return {std::nullopt, kPictureEmptyMessage};
    try {
        if (isJpeg(bytes)) {
            const std::optional<int> orientation = media::jpegExifOrientation(bytes);
            // These bytes have not been decoded, so a damaged JPEG can pass here; PicturePageBody
            // catches that when it paints the page.
            if (!orientation || *orientation == 1)
                return {bytes, {}};
        }
        QBuffer input;
        input.setData(bytes);
        input.open(QIODevice::ReadOnly);
        QImageReader reader(&input);
        reader.setAutoTransform(true); // turns and mirrors the pixels by the EXIF orientation
        const QImage upright = reader.read();
        if (upright.isNull())
            return {std::nullopt, kPictureUnreadableMessage};
        // The PNG was decoded only to prove that it is readable; its original bytes go on, which
        // spares it the loss of a JPEG encoding.
        if (isPng(bytes))
            return {bytes, {}};
        QByteArray encoded;
        QBuffer output(&encoded);
        output.open(QIODevice::WriteOnly);
        QImageWriter writer(&output, "jpeg");
        writer.setQuality(85);
        if (!writer.write(upright))
            return {std::nullopt, kPictureUnreadableMessage};
        return {encoded, {}};
    } catch (const std::exception&) {
        recordSwallowedFailure(QStringLiteral("preparing a picture for the estate packet"));
        return {std::nullopt, kPictureUnreadableMessage};
    }
}

} // namespace reports::estate
