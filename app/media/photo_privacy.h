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
namespace media {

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
// dot, in any case. A JPEG or PNG whose segments or chunks run past the end of the bytes, and a
// picture whose header declares more pixels than a camera makes, is refused before any decoding.
// Throws PhotoPrivacyException. Runs on the caller's thread.
CleanedPhoto cleanPhotoBytes(const QByteArray& bytes, const QString& extension);

// The cleaned picture made at most maxWidth pixels wide: decoded at that width, never whole, and
// written anew from a fresh image in its own format (a JPEG at the quality given); a picture no
// wider is kept byte for byte. Throws when it cannot be decoded. Runs on the caller's thread.
CleanedPhoto narrowedPhoto(CleanedPhoto photo, int maxWidth, int jpegQuality);

// The EXIF orientation (1 to 8) of a JPEG: the first APP1 block that carries one; none otherwise.
std::optional<int> jpegExifOrientation(const QByteArray& bytes);
// The JPEG up to its first end of image (the pictures phones append after it carry their own
// camera details) without its APP1 (EXIF, XMP), APP13 (Photoshop, IPTC) and comment segments,
// wherever they stand; every other segment and the scan data byte for byte. None when the bytes
// are no JPEG, a segment runs past their end, or they end before a start of scan or end of image.
std::optional<QByteArray> stripJpegMetadata(const QByteArray& bytes);
// Walking the JPEG's segments up to its end of image finds an APP1 segment.
bool jpegHasMarker(const QByteArray& bytes);
// The PNG up to "IEND" without its "eXIf", "tEXt", "zTXt", "iTXt" and "tIME" chunks; none when
// the bytes are no well-formed PNG up to "IEND".
std::optional<QByteArray> stripPngMetadata(const QByteArray& bytes);

} // namespace media
