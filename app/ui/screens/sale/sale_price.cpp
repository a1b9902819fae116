/*
 * Turns typed price text into whole cents with integer arithmetic only. saleCents strips the
 * decoration, takes off one leading sign, splits at the first point and feeds the digits into an
 * overflow-checked total; isBadPrice asks the same parser, so both agree on what counts as a
 * price.
 */
#include "app/ui/screens/sale/sale_price.h"

namespace ui {

std::optional<qint64> saleCents(const QString& text)
{
    QString plain;
    for (const QChar c : text) {
        if (c != u'$' && c != u',' && !c.isSpace())
            plain += c;
    }
    if (plain.isEmpty())
        return std::nullopt;
    bool negative = false;
    if (plain.front() == u'-' || plain.front() == u'+') {
        negative = plain.front() == u'-';
        plain.remove(0, 1);
    }
    const qsizetype point = plain.indexOf(u'.');
    const QString whole = point < 0 ? plain : plain.left(point);
    const QString fraction = point < 0 ? QString() : plain.mid(point + 1);
    // An empty part passes, so "5." and ".5" are accepted; a second point lands in the fraction
    // and is refused here.
    const auto allDigits = [](const QString& part) {
        return std::all_of(part.begin(), part.end(), [](QChar c) { return c >= u'0' && c <= u'9'; });
    };
    if (whole.isEmpty() && fraction.isEmpty())
        return std::nullopt;
    if (!allDigits(whole) || !allDigits(fraction))
        return std::nullopt;
    qint64 cents = 0;
    const auto push = [&cents](int digit) {
        return !__builtin_mul_overflow(cents, qint64(10), &cents) && !__builtin_add_overflow(cents, qint64(digit), &cents);
    };
    for (const QChar c : whole) {
        if (!push(c.digitValue()))
            return std::nullopt;
    }
    // Two digits are pushed whatever was typed, a missing one as 0: "12.5" goes 12, 125, 1250.
    for (int i = 0; i < 2; ++i) {
        if (!push(i < fraction.size() ? fraction.at(i).digitValue() : 0))
            return std::nullopt;
    }
    // The rest of the fraction is at least half a cent exactly when its first digit is 5 or more.
    if (fraction.size() > 2 && fraction.at(2).digitValue() >= 5 && __builtin_add_overflow(cents, qint64(1), &cents))
        return std::nullopt;
    // The sign is applied after rounding, so "-1.005" becomes 101 first and then -101.
    return negative ? -cents : cents;
}

bool isBadPrice(const QString& text)
{
    return !text.trimmed().isEmpty() && !saleCents(text);
}

} // namespace ui
