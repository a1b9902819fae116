/*
 * Turns the form's values into a record and checks single texts against the rules of their field.
 * Collecting goes over the field list twice: first each form field is written from the texts,
 * dates, choices or flags, then the fields that do not apply to the record just made are emptied.
 * Unreadable numbers are not reported while collecting, so the text checks have to run before it.
 * Whole numbers and money go through the same parsers in both places.
 */
#include "app/ui/screens/items/item_form_record.h"

#include "app/models/record_helpers.h"
#include "app/services/item_links.h"
#include "app/ui/screens/items/money_text.h"
#include "app/util/lenient_int.h"

namespace ui {

namespace {

using models::FieldType;

// An item link is stored under two keys: this one takes the first half of the parsed link, the
// field's own key the second.
const QString linkedTypeKey = QStringLiteral("linkedItemType");

// Used for a blank text, for a choice-or-other field without a choice and for a field that stopped
// applying, so that all three leave the same value behind.
data::Value emptyValue(const models::FieldSpec& field)
{
    return field.required ? data::Value(QString()) : data::Value();
}

// The whole text has to be a number: " 1950 " gives 1950, while "1950s" and the empty text give
// none.
std::optional<qint64> wholeNumber(const QString& text)
{
    bool ok = false;
    const qint64 number = text.trimmed().toLongLong(&ok);
    return ok ? std::optional<qint64>(number) : std::nullopt;
}

} // namespace

data::Record collectRecord(const models::FieldList& fields, const ItemFormValues& values,
                           const std::optional<data::Record>& row)
{
    data::Record record = row.value_or(data::Record());
    for (const models::FieldSpec* field : fields) {
        if (!field->inForm)
            continue;
        const QString& key = field->key;
        const QString text = values.texts.value(key);
        switch (field->type) {
        case FieldType::text:
        case FieldType::multiline: {
            const QString trimmed = text.trimmed();
            record.set(key, trimmed.isEmpty() ? emptyValue(*field) : data::Value(trimmed));
            break;
        }
        case FieldType::integer:
            record.set(key, parseLenientInt(text));
            break;
        case FieldType::money:
            record.set(key, centsFromText(text));
            break;
        case FieldType::date:
            // Stored as milliseconds since the start of 1970 in UTC. A key missing from the map
            // means no date and must not become 0, which is a real one.
            record.set(key, values.dates.contains(key) ? data::Value(values.dates.value(key).toMSecsSinceEpoch())
                                                       : data::Value());
            break;
        case FieldType::choice:
        case FieldType::condition:
        case FieldType::trustLink:
            record.set(key, values.choices.contains(key) ? data::Value(values.choices.value(key)) : data::Value());
            break;
        case FieldType::year:
            record.set(key, wholeNumber(text));
            break;
        case FieldType::choiceOrOther:
            // kOtherChoice is a menu entry, not a value to store, so the typed text takes its
            // place: "Other" with " Steel " typed stores "Steel".
            if (!values.choices.contains(key))
                record.set(key, emptyValue(*field));
            else if (values.choices.value(key) == kOtherChoice)
                record.set(key, text.trimmed());
            else
                record.set(key, values.choices.value(key));
            break;
        case FieldType::boolean:
            record.set(key, values.flags.value(key, false));
            break;
        case FieldType::itemLink: {
            // Both keys are written from one parse, so the type and the id cannot get out of step;
            // no link clears both.
            const auto link = services::parseLinkValue(values.choices.contains(key)
                                                           ? std::optional<QString>(values.choices.value(key))
                                                           : std::nullopt);
            record.set(linkedTypeKey, link ? data::Value(link->first) : data::Value());
            record.set(key, link ? data::Value(link->second) : data::Value());
            break;
        }
        }
    }
    // This waits for the first pass because a field can depend on one that comes later in the
    // list.
    for (const models::FieldSpec* field : fields) {
        if (!field->inForm || field->appliesTo(record))
            continue;
        record.set(field->key, field->type == FieldType::boolean ? data::Value(false) : emptyValue(*field));
    }
    return record;
}

std::optional<QString> validateFieldText(const models::FieldSpec& field, const QString& text, const Clock& clock)
{
    const QString trimmed = text.trimmed();
    if (field.required && trimmed.isEmpty())
        return requiredMessage(field.label);
    // Below this point the text is never blank, so a failed parse means that something unreadable
    // was typed.
    if (trimmed.isEmpty())
        return std::nullopt;
    if (field.type == FieldType::year)
        return models::validateYear(trimmed, clock);
    // Picked by key, not by type; a text that parseOunces can read goes on to the type rules
    // below.
    if (field.key == QStringLiteral("shotWeightOz") && !models::parseOunces(trimmed))
        return QStringLiteral("Enter ounces, e.g. 1 1/8 or 1.125");
    if (field.type == FieldType::integer) {
        const std::optional<qint64> number = parseLenientInt(trimmed);
        if (!number)
            return QStringLiteral("Enter a number, e.g. 38");
        // The limit itself is allowed: with a maximum of 10, 10 passes and 11 gives "At most 10".
        if (field.max && *number > *field.max)
            return QStringLiteral("At most %1").arg(*field.max);
    }
    if (field.type == FieldType::money) {
        const std::optional<qint64> cents = centsFromText(trimmed);
        if (!cents)
            return QStringLiteral("Enter an amount, e.g. 599.99");
        if (*cents < 0)
            return QStringLiteral("Cannot be negative");
    }
    return std::nullopt;
}

QString requiredMessage(const QString& label)
{
    return label + QStringLiteral(" is required");
}

QString typeTheOtherMessage(const QString& label)
{
    return QStringLiteral("Type the ") + label.toLower() + QStringLiteral(", or pick one from the list");
}

} // namespace ui
