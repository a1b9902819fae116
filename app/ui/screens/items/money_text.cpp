/*
 * Converts between typed amounts and whole cents using integer arithmetic alone. What amountText
 * writes, centsFromText reads back to the same number, except for the smallest qint64, whose
 * magnitude is over the reader's limit.
 */
#include "app/ui/screens/items/money_text.h"

#include <limits>

namespace ui {

std::optional<qint64> centsFromText(const QString& text)
{
    QString plain = text.trimmed();
    plain.remove(u',');
    plain.remove(u'$');
    bool negative = false;
    if (plain.startsWith(u'-') || plain.startsWith(u'+')) {
        negative = plain.startsWith(u'-');
        plain.remove(0, 1);
    }
    const qsizetype point = plain.indexOf(u'.');
    const QString whole = point < 0 ? plain : plain.left(point);
    const QString fraction = point < 0 ? QString() : plain.mid(point + 1);
    if (whole.isEmpty() && fraction.isEmpty())
        return std::nullopt;
    // Also turns away a second point, which would sit in the fraction.
    for (const QString& part : {whole, fraction}) {
        for (QChar c : part) {
            if (c < u'0' || c > u'9')
                return std::nullopt;
        }
    }
    constexpr qint64 limit = std::numeric_limits<qint64>::max();
    qint64 cents = 0;
    // Two fraction digits are always appended, so "12.5" becomes "1250" and "7" becomes "700".
    const QString centDigits = (whole + fraction.left(2).leftJustified(2, u'0'));
    for (QChar c : centDigits) {
        const int digit = c.digitValue();
        // Checked before multiplying, as signed overflow is undefined.
        if (cents > (limit - digit) / 10)
            return std::nullopt;
        cents = cents * 10 + digit;
    }
    // The third digit alone settles the rounding: 1.0049 stays at 100 cents.
    if (fraction.size() > 2 && fraction.at(2) >= u'5') {
        if (cents == limit)
            return std::nullopt;
        ++cents;
    }
    return negative ? -cents : cents;
}

QString amountText(qint64 cents)
{
    const bool negative = cents < 0;
    // The magnitude as unsigned, so the smallest whole number has one too.
    const quint64 magnitude = negative ? quint64(0) - quint64(cents) : quint64(cents);
    return QStringLiteral("%1%2.%3")
        .arg(negative ? QStringLiteral("-") : QString())
        .arg(magnitude / 100)
        .arg(magnitude % 100, 2, 10, QLatin1Char('0'));
}

} // namespace ui
