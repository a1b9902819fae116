/*
 * Turns one field of a record into display text, choosing the conversion by the field's type. The
 * text helpers give none for blank text, so a value of spaces only counts as nothing to show. The
 * condition and trust cases also read other keys of the same record, which is why displayValue
 * takes the whole record.
 */
#include "app/ui/display_value.h"

#include "app/models/record_helpers.h"
#include "app/ui/format.h"

namespace ui {

namespace {

std::optional<QString> nonEmpty(const QString& text)
{
    if (text.isEmpty())
        return std::nullopt;
    return text;
}

std::optional<QString> trimmedText(const data::Value& value)
{
    return nonEmpty(value.toString().trimmed());
}

std::optional<QString> integerText(const models::FieldSpec& field, const data::Value& value)
{
    const std::optional<qint64> number = value.integer();
    if (!number)
        return std::nullopt;
    if (field.key == QStringLiteral("finishPercent"))
        return QString::number(*number) + u'%';
    return formatInt(*number);
}

std::optional<QString> conditionText(const data::Record& record, const data::Value& value)
{
    const std::optional<QString> condition = trimmedText(value);
    // An empty optional differs from any string, so a blank condition leaves here as none.
    if (condition != QStringLiteral("Other"))
        return condition;
    // With " chipped " in conditionOther the result is "chipped"; when that is blank, the word
    // "Other" stays.
    return trimmedText(record.value(QStringLiteral("conditionOther"))).value_or(QStringLiteral("Other"));
}

std::optional<QString> trustText(const data::Record& record)
{
    if (!models::isTrustOwned(record))
        return std::nullopt;
    return trimmedText(record.value(QStringLiteral("trustName")));
}

} // namespace

std::optional<QString> displayValue(const models::FieldSpec& field, const data::Record& record)
{
    const data::Value value = record.value(field.key);
    // conditionOther gets no text of its own, since conditionText folds it into the condition.
    if (value.isNull() || field.key == QStringLiteral("conditionOther"))
        return std::nullopt;
    using models::FieldType;
    switch (field.type) {
    case FieldType::text:
    case FieldType::multiline:
    case FieldType::choice:
    case FieldType::choiceOrOther:
        return trimmedText(value);
    case FieldType::integer:
        return integerText(field, value);
    case FieldType::money:
        if (const std::optional<qint64> cents = value.integer())
            return formatMoneyCents(*cents);
        return std::nullopt;
    case FieldType::date:
        if (const std::optional<QDateTime> when = dateFromJson(value))
            return formatDate(*when);
        return std::nullopt;
    case FieldType::year:
        return value.toString();
    case FieldType::boolean:
        if (value.boolean() == true)
            return QStringLiteral("Yes");
        return std::nullopt;
    case FieldType::condition:
        return conditionText(record, value);
    case FieldType::itemLink:
        return std::nullopt;
    // The null check above has already run, so a trust name shows only when the link field itself
    // holds a value.
    case FieldType::trustLink:
        return trustText(record);
    }
    return std::nullopt;
}

} // namespace ui
