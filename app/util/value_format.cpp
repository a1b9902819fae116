#include "app/util/value_format.h"

#include "app/util/clock.h"

#include <QRegularExpression>

#include <array>

namespace {

// The three formatters of shown values, fixed to en_US: the date as "MMM d, y", whole numbers
// grouped in threes with commas, and money as "$", the grouped dollars, a point and two decimals.

constexpr std::array<const char*, 12> monthAbbreviations{
    "Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

// The size of a number without its sign; exact for the smallest qint64 as well.
quint64 magnitude(qint64 number)
{
    return number < 0 ? quint64(0) - quint64(number) : quint64(number);
}

QString groupedDigits(quint64 number)
{
    const QString digits = QString::number(number);
    const qsizetype lead = digits.size() % 3 == 0 ? 3 : digits.size() % 3;
    QString grouped = digits.left(lead);
    for (qsizetype i = lead; i < digits.size(); i += 3) {
        grouped += u',';
        grouped += digits.mid(i, 3);
    }
    return grouped;
}

QString date(const QDate& day)
{
    if (!day.isValid())
        return {};
    return QString::fromLatin1(monthAbbreviations[std::size_t(day.month() - 1)]) + u' '
        + QString::number(day.day()) + QStringLiteral(", ") + QString::number(day.year());
}

QString integer(qint64 number)
{
    const QString digits = groupedDigits(magnitude(number));
    return number < 0 ? u'-' + digits : digits;
}

QString money(qint64 cents)
{
    const quint64 amount = magnitude(cents);
    const quint64 fraction = amount % 100;
    QString text = u'$' + groupedDigits(amount / 100) + u'.' + QString::number(fraction).rightJustified(2, u'0');
    return cents < 0 ? u'-' + text : text;
}

} // namespace

QString formatDate(const QDateTime& when)
{
    return date(when.toLocalTime().date());
}

QString formatInt(qint64 number)
{
    return integer(number);
}

QString formatCount(qint64 count, const QString& one, const QString& many)
{
    return formatInt(count) + u' ' + (count == 1 ? one : many);
}

QString formatMoneyCents(qint64 cents)
{
    return money(cents);
}

QString capitalized(const QString& text)
{
    if (text.isEmpty())
        return text;
    // A character outside the basic plane is two code units; upper-case it whole.
    const qsizetype first = text.size() > 1 && text[0].isHighSurrogate() && text[1].isLowSurrogate() ? 2 : 1;
    return text.left(first).toUpper() + text.mid(first);
}

bool matchesWords(const QString& text, const QString& query)
{
    const QStringList words = searchWords(query);
    return words.isEmpty() || containsWords(text.toLower(), words);
}

QStringList searchWords(const QString& query)
{
    static const QRegularExpression whiteSpace(QStringLiteral("\\s+"),
                                               QRegularExpression::UseUnicodePropertiesOption);
    return query.trimmed().toLower().split(whiteSpace, Qt::SkipEmptyParts);
}

bool containsWords(const QString& lowerCaseText, const QStringList& words)
{
    for (const QString& word : words) {
        if (!lowerCaseText.contains(word))
            return false;
    }
    return true;
}

QString fileDateStamp(const QDateTime& when)
{
    return when.date().toString(QStringLiteral("yyyy-MM-dd"));
}

QString fileDateStamp()
{
    return fileDateStamp(systemClock()());
}
