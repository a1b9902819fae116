#include "app/util/lenient_int.h"

#include <QRegularExpression>

#include <algorithm>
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

// Plain digits, short enough to fit a qint64: the common case, read without the pattern.
bool isShortDigitRun(QStringView text)
{
    return !text.isEmpty() && text.size() <= 18
        && std::all_of(text.begin(), text.end(), [](QChar c) { return c >= u'0' && c <= u'9'; });
}

} // namespace

std::optional<qint64> parseLenientInt(QStringView text)
{
    const QStringView trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return std::nullopt;
    if (isShortDigitRun(trimmed))
        return digitsValue(trimmed);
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

bool isPlainNumber(QStringView text)
{
    return plainNumberPattern().match(text).hasMatch();
}
