/*
 * Reads the text of one CSV cell into a value by the type of its field, with a sentence for the
 * user when the text does not fit. parseCell trims the text, settles blank cells and then hands
 * over to the reader for the type. Dates, amounts, numbers, years, yes/no cells and lot types can
 * be refused, while conditions, most choices and plain texts keep unknown wording, less the
 * formula guard.
 */
#include "app/services/csv/cell_reading.h"

#include "app/data/repository.h"
#include "app/models/record_helpers.h"
#include "app/services/csv/csv_codec.h"
#include "app/util/lenient_int.h"
#include "app/util/local_days.h"

#include <QRegularExpression>

#include <limits>

namespace services::csv {

namespace {

using models::FieldType;

QString refusal(const models::FieldSpec& field, QStringView text, const QString& ending)
{
    return field.label + QStringLiteral(": \"") + text.toString() + u'"' + ending;
}

// Appends one decimal digit; false when the number would leave qint64.
bool appendDigit(qint64& value, int digit)
{
    constexpr qint64 max = std::numeric_limits<qint64>::max();
    // Checked before multiplying, so the product cannot overflow. With a value of
    // 922337203685477580, digit 7 gives exactly the maximum and passes, while digit 8 lowers the
    // limit to 922337203685477579 and is refused.
    if (value > (max - digit) / 10)
        return false;
    value = value * 10 + digit;
    return true;
}

std::optional<data::Value> conditionGrade(QStringView text)
{
    // The cell is read without knowing whether its row is an antique, so the grades of both cases
    // are searched. A match returns the spelling of the list, not that of the cell.
    static const QStringList grades =
        models::conditionChoicesFor({}) + models::conditionChoicesFor({{QStringLiteral("antique"), true}});
    for (const QString& grade : grades) {
        if (grade.compare(text, Qt::CaseInsensitive) == 0)
            return data::Value(grade);
    }
    return std::nullopt;
}

data::Value choice(const models::FieldSpec& field, QStringView text)
{
    // The label for "none" is stored as an empty value, not as its text, and is tried before the
    // options.
    if (field.noneLabel && field.noneLabel->compare(text, Qt::CaseInsensitive) == 0)
        return {};
    for (const QString& option : field.options) {
        // Ignoring case compares code point by code point, and case folding keeps every code
        // point in its plane: texts of other lengths never match.
        if (option.size() == text.size() && option.compare(text, Qt::CaseInsensitive) == 0)
            return option;
    }
    return unguard(text);
}

// Who an NFA item is registered to: a trust, a corporation, or (empty) an individual.
data::Value registeredTo(QStringView text)
{
    // The word may stand anywhere, so "Family Trust" becomes "Trust", but a corporation must be
    // the whole text. Everything else gives an empty value and no error.
    if (text.contains(u"trust", Qt::CaseInsensitive))
        return QStringLiteral("Trust");
    if (text.compare(u"corporation", Qt::CaseInsensitive) == 0)
        return QStringLiteral("Corporation");
    return {};
}

CellResult integer(const models::FieldSpec& field, QStringView text)
{
    const std::optional<qint64> number = parseLenientInt(text);
    // A negative number gets the same sentence as text that is no number.
    if (!number || *number < 0)
        return {{}, refusal(field, text, QStringLiteral(" is not a number"))};
    if (field.max && *number > *field.max)
        return {{}, field.label + QStringLiteral(": ") + QString::number(*number) + QStringLiteral(" is more than ")
                        + QString::number(*field.max)};
    return {*number, std::nullopt};
}

} // namespace

std::optional<QDate> parseDate(QStringView text, const Clock& clock)
{
    // The two patterns cannot both match: this one needs four digits before the first separator,
    // the other allows at most two.
    static const QRegularExpression yearFirst(QStringLiteral("^([0-9]{4})[-/.]([0-9]{1,2})[-/.]([0-9]{1,2})"));
    static const QRegularExpression monthFirst(
        QStringLiteral("^([0-9]{1,2})[-/.]([0-9]{1,2})[-/.]([0-9]{2}|[0-9]{4})$"));
    int year = 0;
    int month = 0;
    int day = 0;
    if (const QRegularExpressionMatch m = yearFirst.match(text); m.hasMatch()) {
        year = m.captured(1).toInt();
        month = m.captured(2).toInt();
        day = m.captured(3).toInt();
    } else if (const QRegularExpressionMatch m = monthFirst.match(text); m.hasMatch()) {
        month = m.captured(1).toInt();
        day = m.captured(2).toInt();
        year = m.captured(3).toInt();
        if (m.capturedLength(3) == 2) {
            // If the current year is 2025, 25 becomes 2025 and 26 becomes 1926.
            const int thisYear = clock().toLocalTime().date().year() % 100;
            year += year > thisYear ? 1900 : 2000;
        }
    } else {
        return std::nullopt;
    }
    // The validity check also turns down days that the month lacks, such as 30 February, and the
    // year 0, which QDate does not have.
    if (month < 1 || month > 12 || day < 1 || day > 31 || !QDate::isValid(year, month, day))
        return std::nullopt;
    return QDate(year, month, day);
}

std::optional<qint64> parseAmountCents(const QString& text)
{
    // These characters are dropped wherever they stand, so "$ 1,299.99" reaches the number pattern
    // as "1299.99".
    static const QRegularExpression separators(QStringLiteral("[$,\\s]"));
    QString plain = text;
    plain.remove(separators);
    static const QRegularExpression decimal(
        QStringLiteral("^([+-]?)([0-9]*)(?:\\.([0-9]*))?(?:[eE]([+-]?[0-9]+))?$"));
    const QRegularExpressionMatch m = decimal.match(plain);
    // The pattern also matches an empty text and a lone point, so at least one digit before or
    // after the point is required.
    if (!m.hasMatch() || m.capturedLength(2) + m.capturedLength(3) == 0)
        return std::nullopt;

    // value = digits x 10^(exponent - fraction length); cents move the point two places.
    QString digits = m.captured(2) + m.captured(3);
    const QString exponentText = m.captured(4);
    // Six characters at most, sign included, keep the exponent within an int for toInt and for the
    // shift below.
    if (exponentText.size() > 6)
        return std::nullopt; // far beyond any amount, either way
    // "12.345" has the digits 12345 and a shift of 0 - 3 + 2 = -1; "1e3" has the digit 1 and a
    // shift of 3 + 2 = 5, which gives 100000 cents.
    int shift = exponentText.toInt() - int(m.capturedLength(3)) + 2;
    // Leading zeros go but one digit stays, so that "0.00", whose digits are 000, is recognised as
    // zero below.
    while (digits.size() > 1 && digits.front() == u'0')
        digits.remove(0, 1);
    const bool zero = digits == QStringLiteral("0");
    // "-0.00" is still zero and accepted; other negative amounts are refused.
    if (m.captured(1) == QStringLiteral("-") && !zero)
        return std::nullopt;
    if (zero)
        return 0;

    bool roundUp = false;
    if (shift < 0) {
        // A negative shift drops digits finer than a cent, and the first one dropped decides the
        // rounding. 12345 with shift -1 keeps 1234, and the dropped 5 makes it 1235. "0.005" keeps
        // no digit and rounds up to 1 cent. With kept below zero, as for "0.0005", the amount is
        // under a tenth of a cent and becomes 0.
        const qsizetype kept = digits.size() + shift;
        if (kept < 0) {
            digits = QStringLiteral("0");
        } else {
            roundUp = kept < digits.size() && digits.at(kept) >= u'5';
            digits.truncate(kept);
        }
        shift = 0;
    }
    qint64 cents = 0;
    for (const QChar c : digits) {
        if (!appendDigit(cents, c.unicode() - u'0'))
            return std::nullopt;
    }
    // When there are zeros to append, the number is at least 1, so a huge exponent leaves the
    // qint64 range by the 19th zero and ends the loop early.
    for (int i = 0; i < shift; ++i) {
        if (!appendDigit(cents, 0))
            return std::nullopt;
    }
    if (roundUp) {
        // The rounding step can overflow as well, after all digits have fitted.
        if (cents == std::numeric_limits<qint64>::max())
            return std::nullopt;
        ++cents;
    }
    return cents;
}

std::optional<data::Value> parseLotType(QStringView text)
{
    QString letters;
    // Case, spaces, digits and punctuation do not count: "Cross-bow Bolts" is looked up as
    // "crossbowbolts".
    for (const QChar c : text.toString().toLower()) {
        if (c >= u'a' && c <= u'z')
            letters += c;
    }
    const std::pair<QStringList, data::Value> names[] = {
        {{"cartridge", "cartridges", "ammo", "ammunition"}, data::Value()},
        {{"arrow", "arrows"}, QStringLiteral("Arrows")},
        {{"bolt", "bolts", "crossbowbolt", "crossbowbolts"}, QStringLiteral("Crossbow bolts")},
        {{"broadhead", "broadheads"}, QStringLiteral("Broadheads")},
        {{"fieldpoint", "fieldpoints", "point", "points"}, QStringLiteral("Field points")},
    };
    for (const auto& [spellings, value] : names) {
        if (spellings.contains(letters))
            return value;
    }
    return std::nullopt;
}

CellResult parseCell(const models::FieldSpec& field, QStringView text, const Clock& clock)
{
    const QStringView trimmed = text.trimmed();
    // A blank cell is not an error. A yes/no field reads it as false, the other types as no value.
    if (trimmed.isEmpty())
        return {field.type == FieldType::boolean ? data::Value(false) : data::Value(), std::nullopt};

    switch (field.type) {
    case FieldType::date:
        // The day is stored as its start in local time. formatCell writes local dates, so it gives
        // the same day back as long as the time zone is the same.
        if (const std::optional<QDate> date = parseDate(trimmed, clock))
            return {localStartOfDay(*date), std::nullopt};
        return {{}, refusal(field, trimmed, QStringLiteral(" is not a date (use YYYY-MM-DD)"))};
    case FieldType::money:
        if (const std::optional<qint64> cents = parseAmountCents(trimmed.toString()))
            return {*cents, std::nullopt};
        return {{}, refusal(field, trimmed, QStringLiteral(" is not an amount"))};
    case FieldType::integer:
        return integer(field, trimmed);
    case FieldType::boolean:
        if (const std::optional<bool> flag = data::parseBoolText(trimmed.toString()))
            return {*flag, std::nullopt};
        return {false, refusal(field, trimmed, QStringLiteral(" is not Yes or No"))};
    case FieldType::year:
        // The conversion below relies on this check, since toInt would turn unreadable text into 0
        // without a word.
        if (const std::optional<QString> problem = models::validateYear(trimmed.toString(), clock))
            return {{}, field.label + QStringLiteral(": ") + *problem};
        return {qint64(trimmed.toInt()), std::nullopt};
    case FieldType::condition:
        return {conditionGrade(trimmed).value_or(data::Value(unguard(trimmed))), std::nullopt};
    case FieldType::choice:
        // Two fields are picked out by key before the general matching: the first reduces free
        // wording to a fixed value, the second can refuse the cell.
        if (field.key == u"registeredTo")
            return {registeredTo(trimmed), std::nullopt};
        if (field.key == u"lotType") {
            if (const std::optional<data::Value> lotType = parseLotType(trimmed))
                return {*lotType, std::nullopt};
            return {{}, refusal(field, trimmed, QStringLiteral(" is not a lot type"))};
        }
        return {choice(field, trimmed), std::nullopt};
    case FieldType::choiceOrOther:
        return {choice(field, trimmed), std::nullopt};
    default:
        return {unguard(trimmed), std::nullopt};
    }
}

} // namespace services::csv
