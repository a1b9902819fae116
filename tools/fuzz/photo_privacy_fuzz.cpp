// Photo cleaning of JPEG and PNG input: any bytes are cleaned or refused with the sentence, never
// anything else; a cleaned picture has no EXIF, XMP, Photoshop or comment segment and nothing after
// its end marker (a JPEG), or no text, EXIF or time chunk and nothing after "IEND" (a PNG); and
// cleaning it again changes nothing.
#include "app/media/photo_privacy.h"
#include "fuzz_support.h"

#include <QGuiApplication>

using media::CleanedPhoto;

namespace {

void checkHasNoCameraDetails(const CleanedPhoto& cleaned)
{
    if (cleaned.extension == QLatin1String(".jpg")) {
        fuzz::check(!media::jpegHasMarker(cleaned.bytes), "a cleaned JPEG has no APP1 segment");
        fuzz::check(media::stripJpegMetadata(cleaned.bytes) == cleaned.bytes,
                    "a cleaned JPEG holds no segment or trailing byte that stripping would remove");
    } else {
        fuzz::check(cleaned.extension == QLatin1String(".png"), "a cleaned picture is a JPEG or a PNG",
                    cleaned.extension);
        fuzz::check(media::stripPngMetadata(cleaned.bytes) == cleaned.bytes,
                    "a cleaned PNG holds no chunk or trailing byte that stripping would remove");
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    // The image plug-ins and the painter of the re-encoding path want an application object.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static QGuiApplication application(*argc, *argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes = fuzz::bytesOf(data, size);
    const bool png = bytes.startsWith("\x89PNG");
    if (!png && !bytes.startsWith("\xFF\xD8"))
        return 0; // other formats only meet the decoders, which are not this program's
    CleanedPhoto cleaned;
    try {
        cleaned = media::cleanPhotoBytes(bytes, png ? QStringLiteral("png") : QStringLiteral("jpg"));
    } catch (const media::PhotoPrivacyException& refusal) {
        fuzz::check(refusal.sentence() == media::kCameraDetailsSentence || refusal.sentence() == media::kPdfIsNotAPhotoSentence,
                    "a refusal carries one of the sentences", refusal.sentence());
        return 0;
    }
    checkHasNoCameraDetails(cleaned);
    const CleanedPhoto again = media::cleanPhotoBytes(cleaned.bytes, cleaned.extension);
    fuzz::check(again.bytes == cleaned.bytes && again.extension == cleaned.extension, "cleaning twice changes nothing");
    return 0;
}
