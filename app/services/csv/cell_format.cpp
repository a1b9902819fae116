/*
 * Turns one stored value into the text of a CSV cell, in a form chosen by the field's type.
 */
#include "app/services/csv/cell_format.h"

#include "app/services/csv/csv_codec.h"
#include "app/util/local_days.h"

namespace services::csv {

namespace {

using models::FieldType;

QString money(qint64 cents)
{
    // Negating as unsigned also works for the smallest qint64, whose positive counterpart does not
    // fit the signed type. -5 cents has magnitude 5 and is written "-0.05".
    const quint64 magnitude = cents < 0 ? 0 - quint64(cents) : quint64(cents);
    return (cents < 0 ? QStringLiteral("-") : QString()) + QString::number(magnitude / 100) + u'.'
        + QStringLiteral("%1").arg(magnitude % 100, 2, 10, QChar(u'0'));
}

QString date(const data::Value& value)
{
    if (const std::optional<qint64> milliseconds = value.integer())
        return localDateAt(*milliseconds).toString(QStringLiteral("yyyy-MM-dd"));
    if (const std::optional<data::DateTimeValue> dateTime = value.dateTime())
        return isoDate(dateTime->toQDateTime());
    // A value that is neither an integer nor a date-time gives an empty cell, without the text
    // fallback of the number types.
    return {};
}

} // namespace

QString isoDate(const QDateTime& dateTime)
{
    return dateTime.toLocalTime().date().toString(QStringLiteral("yyyy-MM-dd"));
}

QString formatCell(const models::FieldSpec& field, const data::Value& value)
{
    if (value.isNull())
        return {};
    switch (field.type) {
    case FieldType::integer:
    case FieldType::year:
        if (const std::optional<qint64> number = value.integer())
            return QString::number(*number);
        // A value that holds no integer is not lost: it leaves the switch and is written as
        // guarded text.
        break;
    case FieldType::money:
        if (const std::optional<qint64> cents = value.integer())
            return money(*cents);
        break;
    case FieldType::date:
        return date(value);
    case FieldType::boolean:
        // Null was handled above, so every other value that does not equal true is written as No.
        return value == data::Value(true) ? QStringLiteral("Yes") : QStringLiteral("No");
    default:
        break;
    }
    return guard(value.toString());
}

} // namespace services::csv
