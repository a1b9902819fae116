#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

namespace reports::estate {

// A stored picture made ready for a page of the estate report: the bytes to draw, or the
// sentence saying why it cannot be drawn.
struct PreparedPicture {
    std::optional<QByteArray> bytes;
    QString message;
};

inline const QString kPictureEmptyMessage = QStringLiteral("The picture could not be read. It is not in the packet.");
inline const QString kPictureUnreadableMessage =
    QStringLiteral("The picture could not be read. The stored file is in the packet.");

// At least 3 bytes starting FF D8.
bool isJpeg(const QByteArray& bytes);
// At least 9 bytes starting 89 "PNG".
bool isPng(const QByteArray& bytes);

// An upright JPEG and any PNG unchanged; any other picture turned upright by its EXIF orientation
// and encoded as JPEG at quality 85; a sentence for bytes that are empty or no picture. Decoding
// keeps the image reader's allocation limit.
PreparedPicture preparePicture(const QByteArray& bytes);

} // namespace reports::estate
