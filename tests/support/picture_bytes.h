#pragma once

#include <QBuffer>
#include <QByteArray>
#include <QColor>
#include <QImage>
#include <QImageWriter>
#include <QSize>

// Picture files made in code for the tests of photo cleaning: real JPEG and PNG encodings by Qt,
// with metadata blocks spliced in byte by byte.
namespace picture_bytes {

inline QByteArray u16be(int value)
{
    QByteArray out;
    out.append(char((value >> 8) & 0xFF)).append(char(value & 0xFF));
    return out;
}

inline QByteArray u32be(quint32 value)
{
    QByteArray out;
    for (int shift = 24; shift >= 0; shift -= 8)
        out.append(char((value >> shift) & 0xFF));
    return out;
}

inline QByteArray u16le(int value)
{
    QByteArray out;
    out.append(char(value & 0xFF)).append(char((value >> 8) & 0xFF));
    return out;
}

inline QByteArray u32le(quint32 value)
{
    QByteArray out;
    for (int shift = 0; shift <= 24; shift += 8)
        out.append(char((value >> shift) & 0xFF));
    return out;
}

// A picture whose left half is red and right half blue, so a turn can be seen in the pixels.
inline QImage twoColourImage(QSize size = QSize(16, 8), bool alpha = false)
{
    QImage image(size, alpha ? QImage::Format_ARGB32 : QImage::Format_RGB32);
    for (int y = 0; y < size.height(); ++y) {
        for (int x = 0; x < size.width(); ++x) {
            const QColor colour = x < size.width() / 2 ? QColor(220, 20, 20) : QColor(20, 20, 220);
            image.setPixelColor(x, y, alpha && y == 0 ? QColor(0, 0, 0, 0) : colour);
        }
    }
    return image;
}

inline QByteArray encoded(const QImage& image, const char* format, int quality = -1)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, format);
    if (quality >= 0)
        writer.setQuality(quality);
    writer.write(image);
    return bytes;
}

// One JPEG segment: 0xFF, the marker, the length and the payload.
inline QByteArray segment(int marker, const QByteArray& payload)
{
    QByteArray out;
    out.append(char(0xFF)).append(char(marker)).append(u16be(int(payload.size()) + 2)).append(payload);
    return out;
}

// An EXIF block holding one orientation entry, big-endian ("MM") or little-endian ("II").
inline QByteArray exifPayload(int orientation, bool bigEndian = true)
{
    QByteArray tiff;
    if (bigEndian) {
        tiff.append("MM").append(u16be(42)).append(u32be(8));
        tiff.append(u16be(1));
        tiff.append(u16be(0x0112)).append(u16be(3)).append(u32be(1)).append(u16be(orientation)).append(u16be(0));
        tiff.append(u32be(0));
    } else {
        tiff.append("II").append(u16le(42)).append(u32le(8));
        tiff.append(u16le(1));
        tiff.append(u16le(0x0112)).append(u16le(3)).append(u32le(1)).append(u16le(orientation)).append(u16le(0));
        tiff.append(u32le(0));
    }
    return QByteArray("Exif\0\0", 6) + tiff;
}

inline const QByteArray kXmpPayload =
    QByteArray("http://ns.adobe.com/xap/1.0/\0", 29) + "<x:xmpmeta>GPS 47.6 -122.3 camera secret</x:xmpmeta>";
inline const QByteArray kPhotoshopPayload = QByteArray("Photoshop 3.0\0", 14) + "8BIM iptc camera secret";
inline const QByteArray kCommentPayload = "camera secret comment";
inline const QByteArray kIccPayload = QByteArray("ICC_PROFILE\0\x01\x01", 14) + "fake colour profile";

// A Qt JPEG split after its start-of-image marker and JFIF header: the head and everything after.
struct JpegParts {
    QByteArray head;
    QByteArray rest;
};

inline JpegParts splitJpeg(const QByteArray& jpeg)
{
    const int app0Length = (quint8(jpeg[4]) << 8) | quint8(jpeg[5]);
    const qsizetype cut = 4 + app0Length;
    return {jpeg.left(cut), jpeg.mid(cut)};
}

inline quint32 crc32(const QByteArray& bytes)
{
    quint32 crc = 0xFFFFFFFFu;
    for (const char c : bytes) {
        crc ^= quint8(c);
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

// One PNG chunk with its length and check value.
inline QByteArray chunk(const QByteArray& type, const QByteArray& data)
{
    return u32be(quint32(data.size())) + type + data + u32be(crc32(type + data));
}

// A PNG with the chunks inserted right after its header chunk (signature 8 bytes, IHDR 25).
inline QByteArray pngWith(const QImage& image, const QByteArray& insertedChunks)
{
    const QByteArray png = encoded(image, "png");
    return png.left(33) + insertedChunks + png.mid(33);
}

} // namespace picture_bytes
