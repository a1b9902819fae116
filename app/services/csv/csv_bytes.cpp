/*
 * Decodes a whole file at once, as UTF-8 if that succeeds and otherwise byte by byte as
 * Windows-1252, so that every input gives a text.
 */
#include "app/services/csv/csv_bytes.h"

#include <QStringDecoder>

namespace services::csv {

namespace {

// Windows-1252 at 0x80-0x9F; the five unassigned bytes keep their Latin-1 meaning.
constexpr char16_t kWindows1252High[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

QString fromWindows1252(const QByteArray& bytes)
{
    // Each byte gives exactly one character, so the loop fills the whole uninitialised text.
    QString text(bytes.size(), Qt::Uninitialized);
    QChar* out = text.data();
    for (const char byte : bytes) {
        // A char may be signed; without the cast, 0x93 could be negative and miss the range test.
        // As it is, it picks entry 0x13.
        const auto b = static_cast<unsigned char>(byte);
        *out++ = (b >= 0x80 && b <= 0x9F) ? QChar(kWindows1252High[b - 0x80]) : QChar(b);
    }
    return text;
}

} // namespace

QString decodeCsvBytes(const QByteArray& bytes)
{
    // Stateless makes a sequence cut off at the end count as an error, instead of being held back
    // for a next call.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8.decode(bytes);
    if (utf8.hasError())
        return fromWindows1252(bytes);
    if (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);
    return text;
}

} // namespace services::csv
