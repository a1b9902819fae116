/*
 * Sorts a stored file into no PDF, encrypted PDF or readable PDF by searching its first and last
 * bytes for two markers, without parsing it. The file and whole-bytes variants only cut out those
 * two parts and pass them to the variant that decides. So readable means that neither test
 * objected, not that the document will load.
 */
#include "app/reports/estate/pdf_check.h"

#include <QFile>

namespace reports::estate {

namespace {

constexpr qint64 headLength = 1024;
constexpr qint64 tailLength = 16384;

bool isWordCharacter(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

// The name must end after the key: "/Encrypt 12 0 R" counts, while "/EncryptMetadata" is passed
// over because an "M" follows. A key that ends exactly at the end of the tail counts too.
bool hasEncryptKey(const QByteArray& tail)
{
    static const QByteArray key = QByteArrayLiteral("/Encrypt");
    for (qsizetype at = tail.indexOf(key); at >= 0; at = tail.indexOf(key, at + 1)) {
        const qsizetype next = at + key.size();
        if (next >= tail.size() || !isWordCharacter(tail.at(next)))
            return true;
    }
    return false;
}

} // namespace

QString toString(PdfFileKind kind)
{
    switch (kind) {
    case PdfFileKind::notPdf:
        return QStringLiteral("PdfFileKind.notPdf");
    case PdfFileKind::encrypted:
        return QStringLiteral("PdfFileKind.encrypted");
    case PdfFileKind::readable:
        return QStringLiteral("PdfFileKind.readable");
    }
    return {};
}

PdfFileKind inspectPdf(qint64 size, const QByteArray& head, const QByteArray& tail)
{
    // The header may stand anywhere in the first 1024 bytes, so leading bytes before it are
    // accepted. Five is the length of "%PDF-".
    if (size < 5 || !head.left(headLength).contains("%PDF-"))
        return PdfFileKind::notPdf;
    return hasEncryptKey(tail.right(tailLength)) ? PdfFileKind::encrypted : PdfFileKind::readable;
}

PdfFileKind inspectPdf(const QByteArray& bytes)
{
    return inspectPdf(bytes.size(), bytes.left(headLength), bytes.right(tailLength));
}

PdfFileKind inspectPdfFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return PdfFileKind::notPdf;
    const qint64 size = file.size();
    const QByteArray head = file.read(headLength);
    // A file of 20000 bytes is read again from 3616; one shorter than the tail is read from 0, so
    // head and tail overlap.
    if (!file.seek(std::max<qint64>(0, size - tailLength)))
        return PdfFileKind::notPdf;
    return inspectPdf(size, head, file.read(tailLength));
}

} // namespace reports::estate
