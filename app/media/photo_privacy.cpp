#include "app/media/photo_privacy.h"

#include <QBuffer>
#include <QImage>
#include <QImageReader>
#include <QImageWriter>
#include <QPainter>

#include <algorithm>
#include <stdexcept>
#include <vector>

namespace media {

namespace {

constexpr int kJpegQuality = 90;
// The largest pictures cameras make: about 200 million pixels (the largest phone sensors make
// 16,320 x 12,240), and even a phone's panorama stays well below 32,768 pixels on its long side.
constexpr qint64 kMostCameraPixels = 200'000'000;
constexpr int kLongestCameraSide = 32'768;
// The most a decoded picture may take: a 100-megapixel photo at four bytes a pixel fits.
constexpr int kDecodeLimitMegabytes = 512;

constexpr int kStartOfScan = 0xDA;
constexpr int kEndOfImage = 0xD9;
constexpr int kApp1 = 0xE1;
constexpr int kApp13 = 0xED;
constexpr int kComment = 0xFE;
constexpr quint16 kOrientationTag = 274;
constexpr quint16 kShortType = 3;

const QByteArray kPngSignature("\x89PNG\r\n\x1a\n", 8);
const QByteArray kExifHeader("Exif\0\0", 6);

int byteAt(const QByteArray& bytes, qsizetype index)
{
    return static_cast<unsigned char>(bytes[index]);
}

// One marker found while walking a JPEG file.
struct JpegSeg {
    int marker = 0;
    // The bytes after the two length bytes up to the end of the segment.
    QByteArray payload;
    // The length bytes and the payload; for a start of scan also the entropy-coded data after it.
    QByteArray segmentBytes;
};

bool isJpeg(const QByteArray& bytes)
{
    return bytes.size() >= 2 && byteAt(bytes, 0) == 0xFF && byteAt(bytes, 1) == 0xD8;
}

bool isPng(const QByteArray& bytes)
{
    return bytes.size() >= 8 && byteAt(bytes, 0) == 0x89 && bytes[1] == 'P' && bytes[2] == 'N' && bytes[3] == 'G';
}

bool startsWithAscii(const QByteArray& bytes, const char* prefix)
{
    return bytes.size() >= 4 && bytes.startsWith(prefix);
}

// Where the entropy-coded data of a scan that starts at position ends: at the fill bytes before
// the first marker that is neither a stuffed zero nor a restart marker, or at the end.
qsizetype scanDataEnd(const QByteArray& bytes, qsizetype position)
{
    const qsizetype size = bytes.size();
    while (position < size) {
        if (byteAt(bytes, position) != 0xFF) {
            ++position;
            continue;
        }
        qsizetype next = position + 1;
        while (next < size && byteAt(bytes, next) == 0xFF)
            ++next;
        if (next >= size)
            return size;
        const int marker = byteAt(bytes, next);
        if (marker != 0x00 && (marker < 0xD0 || marker > 0xD7))
            return position;
        position = next + 1;
    }
    return size;
}

// The segments of a JPEG up to its first end of image, each scan with its entropy-coded data.
struct JpegWalk {
    std::vector<JpegSeg> segments;
    // A segment's length reaches beyond the last byte.
    bool runsPastEnd = false;
};

JpegWalk walkJpeg(const QByteArray& bytes)
{
    JpegWalk walk;
    if (!isJpeg(bytes))
        return walk;
    const qsizetype size = bytes.size();
    qsizetype position = 2;
    while (position < size && byteAt(bytes, position) == 0xFF) {
        while (position < size && byteAt(bytes, position) == 0xFF)
            ++position; // fill bytes
        if (position >= size)
            break;
        const int marker = byteAt(bytes, position);
        const qsizetype next = position + 1;
        if (marker == 0x00)
            break; // a stuffed zero belongs in scan data; here it starts no segment
        if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7)) {
            walk.segments.push_back({marker, {}, {}});
            position = next;
            continue;
        }
        if (marker == kEndOfImage) {
            walk.segments.push_back({marker, {}, {}}); // what follows is no part of this picture
            break;
        }
        if (size - next < 2) {
            walk.runsPastEnd = true;
            break;
        }
        const qsizetype length = (byteAt(bytes, next) << 8) | byteAt(bytes, next + 1);
        if (length < 2)
            break;
        qsizetype end = next + length;
        if (end > size) {
            walk.runsPastEnd = true;
            break;
        }
        if (marker == kStartOfScan)
            end = scanDataEnd(bytes, end);
        walk.segments.push_back({marker, bytes.mid(next + 2, length - 2), bytes.mid(next, end - next)});
        position = end;
    }
    return walk;
}

std::vector<JpegSeg> jpegSegments(const QByteArray& bytes)
{
    return walkJpeg(bytes).segments;
}

// Reads of the TIFF data of an EXIF block in its byte order; none past the end.
class TiffReader {
public:
    TiffReader(QByteArray data, bool littleEndian) : data_(std::move(data)), little_(littleEndian) {}

    std::optional<quint32> u16(qint64 at) const { return read(at, 2); }
    std::optional<quint32> u32(qint64 at) const { return read(at, 4); }

private:
    std::optional<quint32> read(qint64 at, int width) const
    {
        if (at < 0 || at + width > data_.size())
            return std::nullopt;
        quint32 value = 0;
        for (int i = 0; i < width; ++i) {
            const quint32 byte = byteAt(data_, at + (little_ ? width - 1 - i : i));
            value = (value << 8) | byte;
        }
        return value;
    }

    QByteArray data_;
    bool little_;
};

std::optional<int> orientationInExif(const QByteArray& payload)
{
    if (payload.size() < 14 || !payload.startsWith(kExifHeader))
        return std::nullopt;
    const QByteArray tiff = payload.mid(6);
    bool little = false;
    if (tiff.startsWith("II"))
        little = true;
    else if (!tiff.startsWith("MM"))
        return std::nullopt;
    const TiffReader reader(tiff, little);
    if (reader.u16(2) != 42u)
        return std::nullopt;
    const std::optional<quint32> directory = reader.u32(4);
    if (!directory)
        return std::nullopt;
    const std::optional<quint32> count = reader.u16(*directory);
    if (!count)
        return std::nullopt;
    for (quint32 i = 0; i < *count; ++i) {
        const qint64 entry = qint64(*directory) + 2 + 12 * qint64(i);
        if (entry + 12 > tiff.size())
            return std::nullopt;
        if (reader.u16(entry) != kOrientationTag || reader.u16(entry + 2) != kShortType || reader.u32(entry + 4) != 1u)
            continue;
        const quint32 value = *reader.u16(entry + 8);
        if (value >= 1 && value <= 8)
            return int(value);
    }
    return std::nullopt;
}

// A new image holding only the pixels: Qt's writers put QImage::text() back into the file as
// metadata, and a decoded picture carries its text blocks there. Without transparency the
// picture is laid on white.
QImage freshImage(const QImage& decoded, bool keepAlpha)
{
    QImage fresh(decoded.size(), keepAlpha ? QImage::Format_ARGB32 : QImage::Format_RGB32);
    fresh.fill(keepAlpha ? Qt::transparent : Qt::white);
    QPainter painter(&fresh);
    if (keepAlpha)
        painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.drawImage(0, 0, decoded);
    painter.end();
    return fresh;
}

QByteArray encode(const QImage& image, const char* format, int quality = -1)
{
    QByteArray out;
    QBuffer buffer(&out);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, format);
    if (quality >= 0)
        writer.setQuality(quality);
    if (!writer.write(image))
        throw PhotoPrivacyException(kCameraDetailsSentence);
    return out;
}

QImage decode(const QByteArray& bytes)
{
    QBuffer input;
    input.setData(bytes);
    input.open(QIODevice::ReadOnly);
    QImageReader reader(&input);
    reader.setAllocationLimit(kDecodeLimitMegabytes);
    reader.setAutoTransform(true); // turns and mirrors the pixels by the EXIF orientation
    return reader.read();
}

// One chunk of a PNG file: its type and every byte of it, length and checksum included.
struct PngChunk {
    QByteArray type;
    QByteArray bytes;
};

// The chunks of a PNG up to "IEND".
struct PngWalk {
    std::vector<PngChunk> chunks;
    bool reachedEnd = false;
    // A chunk's length reaches beyond the last byte, or a chunk is cut inside its header.
    bool runsPastEnd = false;
};

PngWalk walkPng(const QByteArray& bytes)
{
    PngWalk walk;
    if (!bytes.startsWith(kPngSignature))
        return walk;
    const qint64 size = bytes.size();
    qint64 position = kPngSignature.size();
    const TiffReader bigEndian(bytes, false);
    while (position < size) {
        if (size - position < 12) {
            walk.runsPastEnd = true;
            break;
        }
        const qint64 end = position + 12 + qint64(*bigEndian.u32(position));
        if (end > size) {
            walk.runsPastEnd = true;
            break;
        }
        walk.chunks.push_back({bytes.mid(position + 4, 4), bytes.mid(position, end - position)});
        if (walk.chunks.back().type == "IEND") {
            walk.reachedEnd = true;
            break;
        }
        position = end;
    }
    return walk;
}

// The picture declares more pixels than a camera makes. Only its header is read, so that a few
// bytes declaring a vast picture are refused before a decoder spends seconds on them, and no
// such picture is stored for the thumbnails and reports to decode later.
bool beyondCameraSize(const QByteArray& bytes)
{
    QBuffer input;
    input.setData(bytes);
    input.open(QIODevice::ReadOnly);
    const QSize size = QImageReader(&input).size();
    if (!size.isValid())
        return false;
    return std::max(size.width(), size.height()) > kLongestCameraSide
           || qint64(size.width()) * size.height() > kMostCameraPixels;
}

// The picture's structure, as far as it is walked here, claims bytes beyond its end. Such a file
// is refused before any decoder sees it: decoders allocate what a damaged length declares.
bool structureRunsPastEnd(const QByteArray& bytes)
{
    return (isJpeg(bytes) && walkJpeg(bytes).runsPastEnd) || walkPng(bytes).runsPastEnd;
}

// A PNG that ends after a whole chunk but before "IEND": its chunks followed by an end chunk. Qt's
// PNG reader refuses a file without "IEND" even when every pixel is there.
QByteArray pngWithEnd(const QByteArray& bytes)
{
    static const QByteArray end("\0\0\0\0IEND\xAE\x42\x60\x82", 12);
    QByteArray out = kPngSignature;
    for (const PngChunk& chunk : walkPng(bytes).chunks)
        out += chunk.bytes;
    return out + end;
}

CleanedPhoto reencode(const QByteArray& bytes, bool keepTransparency)
{
    QImage decoded = decode(bytes);
    if (decoded.isNull() && isPng(bytes))
        decoded = decode(pngWithEnd(bytes));
    if (decoded.isNull())
        throw PhotoPrivacyException(kCameraDetailsSentence);

    if (keepTransparency && decoded.hasAlphaChannel()) {
        const QByteArray png = encode(freshImage(decoded, true), "png");
        return {stripPngMetadata(png).value_or(png), QStringLiteral(".png")};
    }

    QByteArray jpeg = encode(freshImage(decoded, false), "jpeg", kJpegQuality);
    if (jpegHasMarker(jpeg)) {
        const std::optional<QByteArray> stripped = stripJpegMetadata(jpeg);
        if (!stripped || jpegHasMarker(*stripped))
            throw PhotoPrivacyException(kCameraDetailsSentence);
        jpeg = *stripped;
    }
    return {jpeg, QStringLiteral(".jpg")};
}

} // namespace

std::optional<int> jpegExifOrientation(const QByteArray& bytes)
{
    for (const JpegSeg& segment : jpegSegments(bytes)) {
        if (segment.marker != kApp1)
            continue;
        if (const std::optional<int> orientation = orientationInExif(segment.payload))
            return orientation;
    }
    return std::nullopt;
}

std::optional<QByteArray> stripJpegMetadata(const QByteArray& bytes)
{
    const JpegWalk walk = walkJpeg(bytes);
    if (!isJpeg(bytes) || walk.runsPastEnd)
        return std::nullopt;
    QByteArray out("\xFF\xD8", 2);
    bool scanned = false;
    for (const JpegSeg& segment : walk.segments) {
        if (segment.marker == kApp1 || segment.marker == kApp13 || segment.marker == kComment)
            continue;
        out.append(char(0xFF)).append(char(segment.marker)).append(segment.segmentBytes);
        scanned = scanned || segment.marker == kStartOfScan;
        if (segment.marker == kEndOfImage)
            return out;
    }
    // A scan cut short still shows what it holds.
    return scanned ? std::optional(out) : std::nullopt;
}

bool jpegHasMarker(const QByteArray& bytes)
{
    for (const JpegSeg& segment : jpegSegments(bytes)) {
        if (segment.marker == kApp1)
            return true;
    }
    return false;
}

std::optional<QByteArray> stripPngMetadata(const QByteArray& bytes)
{
    static const QList<QByteArray> removed{"eXIf", "tEXt", "zTXt", "iTXt", "tIME"};
    if (bytes.size() < 20)
        return std::nullopt;
    const PngWalk walk = walkPng(bytes);
    if (!walk.reachedEnd)
        return std::nullopt;
    QByteArray out = kPngSignature;
    for (const PngChunk& chunk : walk.chunks) {
        if (!removed.contains(chunk.type))
            out += chunk.bytes;
    }
    return out;
}

CleanedPhoto cleanPhotoBytes(const QByteArray& bytes, const QString& extension)
{
    if (bytes.isEmpty())
        throw PhotoPrivacyException(kCameraDetailsSentence);
    const QString ext = extension.startsWith(u'.') ? extension.toLower() : u'.' + extension.toLower();
    if (ext == QLatin1String(".pdf") || startsWithAscii(bytes, "%PDF"))
        throw PhotoPrivacyException(kPdfIsNotAPhotoSentence);
    if (structureRunsPastEnd(bytes) || beyondCameraSize(bytes))
        throw PhotoPrivacyException(kCameraDetailsSentence);

    if (isJpeg(bytes)) {
        const std::optional<int> orientation = jpegExifOrientation(bytes);
        if (!orientation || *orientation == 1) {
            const std::optional<QByteArray> stripped = stripJpegMetadata(bytes);
            if (stripped && !jpegHasMarker(*stripped))
                return {*stripped, QStringLiteral(".jpg")};
        }
        return reencode(bytes, false);
    }
    if (isPng(bytes)) {
        if (const std::optional<QByteArray> stripped = stripPngMetadata(bytes))
            return {*stripped, QStringLiteral(".png")};
        return reencode(bytes, true);
    }
    return reencode(bytes, ext == QLatin1String(".png"));
}

CleanedPhoto narrowedPhoto(CleanedPhoto photo, int maxWidth, int jpegQuality)
{
    QBuffer input(&photo.bytes);
    input.open(QIODevice::ReadOnly);
    QImageReader reader(&input);
    reader.setAllocationLimit(kDecodeLimitMegabytes);
    const QSize full = reader.size();
    if (full.isValid() && full.width() <= maxWidth)
        return photo;
    if (full.isValid())
        reader.setScaledSize(QSize(maxWidth, std::max(1, qRound(double(full.height()) * maxWidth / full.width()))));
    QImage decoded = reader.read();
    if (decoded.isNull())
        throw std::runtime_error("The picture could not be decoded.");
    if (decoded.width() > maxWidth)
        decoded = decoded.scaledToWidth(maxWidth, Qt::SmoothTransformation);
    const bool png = photo.extension == QLatin1String(".png");
    return {encode(freshImage(decoded, png), png ? "png" : "jpeg", png ? -1 : jpegQuality), photo.extension};
}

} // namespace media
