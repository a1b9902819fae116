#include "app/util/lenient_int.h"

#include <QRegularExpression>

#include <limits>

namespace {

// The whole part of a number, captured: digits grouped in threes by commas, or digits without commas.
QString wholePart()
{
    return QStringLiteral("([0-9]{1,3}(?:,[0-9]{3})+|[0-9]+)");
}

const QRegularExpression& lenientIntPattern()
{
    // Approximation mark, number, optional fraction (captured), optional unit words.
    static const QRegularExpression pattern(
        QStringLiteral("^[~\u2248+]?\\s*") + wholePart()
            + QStringLiteral("(?:\\.([0-9]+))?\\s*(?:[A-Za-z.%#\"'+]+(?:\\s+[A-Za-z.%#\"'+]+)*)?\\s*$"),
        QRegularExpression::UseUnicodePropertiesOption);
    return pattern;
}

const QRegularExpression& plainNumberPattern()
{
    static const QRegularExpression pattern(
        QStringLiteral("^\\s*\\$?\\s*-?") + wholePart() + QStringLiteral("(?:\\.[0-9]+)?\\s*$"),
        QRegularExpression::UseUnicodePropertiesOption);
    return pattern;
}

// The decimal digits as a number; none when it does not fit a qint64.
std::optional<qint64> digitsValue(QStringView digits)
{
    constexpr qint64 max = std::numeric_limits<qint64>::max();
    qint64 value = 0;
    for (const QChar c : digits) {
        const int digit = c.unicode() - u'0';
        if (value > (max - digit) / 10)
            return std::nullopt;
        value = value * 10 + digit;
    }
    return value;
}

} // namespace

std::optional<qint64> parseLenientInt(const QString& text)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return std::nullopt;
    const QRegularExpressionMatch match = lenientIntPattern().match(trimmed);
    if (!match.hasMatch())
        return std::nullopt;
    QString whole = match.captured(1);
    whole.remove(u',');
    std::optional<qint64> value = digitsValue(whole);
    if (!value)
        return std::nullopt;
    // Rounding to the nearest whole number with halves up depends on the first fraction digit only.
    const QString fraction = match.captured(2);
    if (!fraction.isEmpty() && fraction[0] >= u'5') {
        if (*value == std::numeric_limits<qint64>::max())
            return std::nullopt;
        ++*value;
    }
    return value;
}

bool isPlainNumber(const QString& text)
{
    return plainNumberPattern().match(text).hasMatch();
}
