/*
 * Splits both texts into alternating runs of digits and other characters and compares them run by
 * run, the first difference deciding. tokenize makes the runs, compareTokens orders one pair, and
 * naturalCompareIgnoringCase walks the two lists. Texts it finds equal, such as "7" and "007", go
 * on to naturalCompare's plain text comparisons, so only identical texts give 0 there.
 * sortedNatural sorts by that result.
 */
#include "app/util/natural_order.h"

#include <algorithm>
#include <vector>

namespace {

// One piece of a text: a run of non-digits, or a number made from a run of digits.
struct Token {
    bool isNumber = false;
    QString text;
    bool isWhole = false;   // the number fits a 64-bit whole number and is no fraction
    qint64 whole = 0;
    long double real = 0;   // the number's value, always set for numbers
};

bool isAsciiDigit(QChar c)
{
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

std::vector<Token> tokenize(const QString& text)
{
    std::vector<Token> tokens;
    qsizetype i = 0;
    const qsizetype n = text.size();
    while (i < n) {
        const qsizetype start = i;
        if (!isAsciiDigit(text[i])) {
            while (i < n && !isAsciiDigit(text[i]))
                ++i;
            tokens.push_back(Token{.text = text.mid(start, i - start)});
            continue;
        }
        while (i < n && isAsciiDigit(text[i]))
            ++i;
        const QString digits = text.mid(start, i - start);
        Token token{.isNumber = true, .text = digits};
        // In "1.25" the second run becomes 0.25. isWhole stays false, so compareNumbers goes by
        // real: as whole numbers, the 223 of ".223" would land after the 25 of ".25".
        if (start > 0 && text[start - 1] == QLatin1Char('.')) {
            token.real = (QStringLiteral("0.") + digits).toDouble();
        } else {
            bool ok = false;
            token.whole = digits.toLongLong(&ok);
            token.isWhole = ok;
            // A run too long for 64 bits keeps only a rounded double, so two such numbers
            // differing in their last digits may compare equal here.
            token.real = ok ? static_cast<long double>(token.whole) : static_cast<long double>(digits.toDouble());
        }
        tokens.push_back(token);
    }
    return tokens;
}

int sign(int value)
{
    return (value > 0) - (value < 0);
}

int compareNumbers(const Token& a, const Token& b)
{
    if (a.isWhole && b.isWhole)
        return (a.whole > b.whole) - (a.whole < b.whole);
    return (a.real > b.real) - (a.real < b.real);
}

int compareTokens(const Token& a, const Token& b)
{
    if (a.isNumber && b.isNumber)
        return compareNumbers(a, b);
    if (!a.isNumber && !b.isNumber)
        return sign(a.text.compare(b.text));
    // A text sorts before a number when it sorts before "0".
    const Token& text = a.isNumber ? b : a;
    // "-" lies before "0" in character order and so goes before a number; "mm" lies after it and
    // goes behind.
    const bool textFirst = text.text.compare(QStringLiteral("0")) < 0;
    const int textSide = textFirst ? -1 : 1;
    // textSide is the text's place relative to the number, so it is negated when a is the number.
    return a.isNumber ? -textSide : textSide;
}

} // namespace

int naturalCompareIgnoringCase(const QString& a, const QString& b)
{
    const std::vector<Token> left = tokenize(a.trimmed().toLower());
    const std::vector<Token> right = tokenize(b.trimmed().toLower());
    const size_t common = std::min(left.size(), right.size());
    for (size_t i = 0; i < common; ++i) {
        if (const int order = compareTokens(left[i], right[i]))
            return order;
    }
    // With all shared runs equal, the text with fewer runs goes first: "9" before "9mm".
    return (left.size() > right.size()) - (left.size() < right.size());
}

int naturalCompare(const QString& a, const QString& b)
{
    if (const int order = naturalCompareIgnoringCase(a, b))
        return order;
    if (const int order = sign(a.toLower().compare(b.toLower())))
        return order;
    return sign(a.compare(b));
}

QStringList sortedNatural(QStringList values)
{
    std::stable_sort(values.begin(), values.end(),
                     [](const QString& a, const QString& b) { return naturalCompare(a, b) < 0; });
    return values;
}
