#pragma once

#include "app/util/user_error.h"

#include <QByteArray>
#include <QString>

#include <optional>
#include <stdexcept>

// Pictures are stored without the camera details a phone or camera writes into them (position,
// device, time, maker notes, text tags). JPEG and PNG files are cleaned by dropping their
// metadata blocks and keeping every other byte; anything else, and a JPEG that must be turned
// upright, is decoded and written anew from a fresh image.
namespace services {

// What may be stored: the bytes and the extension to store them under (".jpg" or ".png").
struct CleanedPhoto {
    QByteArray bytes;
    QString extension;
};

// A picture that cannot be stored, with the sentence shown to the user.
class PhotoPrivacyException : public UserError {
public:
    using UserError::UserError;
};

inline const QString kPdfIsNotAPhotoSentence = QStringLiteral("A PDF is not a photo. Attach it as a PDF file.");
inline const QString kCameraDetailsSentence = QStringLiteral(
    "This picture still has camera details this app cannot remove. Save it as a JPEG or PNG and try again.");

// The picture's bytes made safe to store. The extension is the picked file's, with or without its
// dot, in any case. Throws PhotoPrivacyException. Runs on the caller's thread.
CleanedPhoto cleanPhotoBytes(const QByteArray& bytes, const QString& extension);

// The EXIF orientation (1 to 8) of a JPEG: the first APP1 block that carries one; none otherwise.
std::optional<int> jpegExifOrientation(const QByteArray& bytes);
// The JPEG without its APP1 (EXIF, XMP), APP13 (Photoshop, IPTC) and comment segments; none when
// the bytes are no JPEG or their segments end before a start of scan or end of image.
std::optional<QByteArray> stripJpegMetadata(const QByteArray& bytes);
// Walking the JPEG's segments finds an APP1 segment.
bool jpegHasMarker(const QByteArray& bytes);
// The PNG without its "eXIf", "tEXt", "zTXt" and "iTXt" chunks; none when the bytes are no
// well-formed PNG up to "IEND".
std::optional<QByteArray> stripPngMetadata(const QByteArray& bytes);

} // namespace services
