/*
 * Makes names and paths for the packet's entries out of free text, and checks finished paths.
 * Names are reduced to a small set of ASCII characters, and a file's name is put together from its
 * index, a short hash of its id and its cleaned name.
 */
#include "app/reports/estate/packet_names.h"

#include "app/security/crypto_error.h"

#include <QRegularExpression>

#include <openssl/evp.h>

namespace reports::estate {

// Keeps only the part after the last slash of either kind, then cleans it: "a\b: c..pdf" becomes
// "b- c.pdf". What is left empty, or as a lone dot or dash, becomes "file"; the result has at most
// 60 characters.
QString safeFileStem(const QString& text)
{
    static const QRegularExpression controls(QStringLiteral("[\\x{0000}-\\x{001F}]"));
    static const QRegularExpression unsafe(QStringLiteral("[^A-Za-z0-9._ \\-]+"));
    static const QRegularExpression dots(QStringLiteral("\\.{2,}"));
    QString stem = text;
    stem.replace(u'\\', u'/');
    stem = stem.mid(stem.lastIndexOf(u'/') + 1);
    stem.remove(controls);
    stem.replace(unsafe, QStringLiteral("-"));
    stem.replace(dots, QStringLiteral("."));
    while (stem.startsWith(u' '))
        stem.remove(0, 1);
    while (stem.endsWith(u' '))
        stem.chop(1);
    if (stem.isEmpty() || stem == QLatin1String(".") || stem == QLatin1String("-"))
        return QStringLiteral("file");
    return stem.left(60);
}

// Slashes become dashes first, because safeFileStem would drop all before the last one: "A/B 2"
// gives "A-B-2", not "B-2".
QString estateFolderName(const QString& text)
{
    QString name = text;
    name.replace(u'/', u'-').replace(u'\\', u'-');
    return safeFileStem(name).replace(u' ', u'-');
}

QString twoDigits(int number)
{
    return QStringLiteral("%1").arg(number, 2, 10, QLatin1Char('0'));
}

QString estateZipName(const QString& extension, const QString& id, int index, const QString& name)
{
    QString stem = safeFileStem(name);
    const QString e = extension.startsWith(u'.') ? extension.toLower() : u'.' + extension;
    // An ending already there is not repeated, whatever its case: "scan.PDF" with ".pdf" stays as
    // it is. The length limits count the dot.
    if (!stem.toLower().endsWith(e) && e.size() >= 2 && e.size() <= 8)
        stem += e;
    return twoDigits(index) + u'-' + hash8(id) + u'-' + stem;
}

// The first 4 bytes of the SHA-256 of the UTF-8 text, as 8 hex digits. Equal texts give equal
// results, but so short a hash does not rule out a clash.
QString hash8(const QString& text)
{
    const QByteArray bytes = text.toUtf8();
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    if (EVP_Digest(bytes.constData(), std::size_t(bytes.size()), digest, &length, EVP_sha256(), nullptr) != 1)
        throw security::CryptoError("SHA-256 is not available");
    return QString::fromLatin1(QByteArray(reinterpret_cast<const char*>(digest), int(length)).toHex().left(8));
}

// The original name's ending comes first: "photo.JPEG" gives ".jpeg". One that is a bare dot or
// longer than 8 characters falls back to the stored extension.
QString extensionOf(const models::EstateSourceFile& source)
{
    const qsizetype dot = source.originalName.lastIndexOf(u'.');
    if (dot >= 0) {
        const QString extension = source.originalName.mid(dot).toLower();
        if (extension.size() >= 2 && extension.size() <= 8)
            return extension;
    }
    const QString extension = source.extension.toLower();
    if (extension.isEmpty() || extension.startsWith(u'.'))
        return extension;
    return u'.' + extension;
}

// Two dots in a row are refused anywhere, even inside a name such as "a..b".
bool estateZipPathIsSafe(const QString& path)
{
    if (path.isEmpty() || path.startsWith(u'/') || path.startsWith(u'\\') || path.contains(u'\\')
        || path.contains(QChar(0)) || path.contains(QLatin1String("..")))
        return false;
    // A doubled or trailing slash leaves an empty segment, so "a//b" and "a/" are refused.
    for (const QString& segment : path.split(u'/')) {
        if (segment.isEmpty() || segment == QLatin1String(".") || segment == QLatin1String(".."))
            return false;
    }
    return true;
}

} // namespace reports::estate
