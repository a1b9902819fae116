/*
 * Moves an item's values between its record and the maps behind the form's editors. startRecord
 * picks the record to begin with, and fillValues sorts its values into the maps by field type.
 * While the form is open, rawValues reads flags, choices and the manufacture year back into a
 * record, which isShown needs because whether a field applies can depend on the values of others.
 * In the choices and dates maps an absent key means an empty field, and isEmptyNow and missingNow
 * rely on that.
 */
#include "app/ui/screens/items/item_form_values.h"

#include "app/ui/format.h"
#include "app/ui/screens/items/money_text.h"

namespace ui {

namespace {

using models::FieldType;

QString textOfValue(const data::Value& value)
{
    return value.isNull() ? QString() : value.toString();
}

} // namespace

data::Record startRecord(const models::ItemKind& kind, const std::optional<data::Record>& prefill,
                         const std::optional<data::Record>& row)
{
    if (row)
        return *row;
    data::Record start = kind.defaults();
    if (prefill) {
        for (const auto& [key, value] : *prefill)
            start.set(key, value);
    }
    return start;
}

ItemFormValues fillValues(const models::FieldList& fields, const data::Record& start)
{
    ItemFormValues values;
    for (const models::FieldSpec* field : fields) {
        const QString& key = field->key;
        const data::Value v = start.value(key);
        switch (field->type) {
        case FieldType::condition:
        case FieldType::choice:
        case FieldType::trustLink:
            // An empty text gets no entry, because isEmptyNow takes the mere presence of the key
            // as a choice made.
            if (const QString text = textOfValue(v); !text.isEmpty())
                values.choices.insert(key, text);
            break;
        case FieldType::boolean:
            // Anything but true, null included, gives false, so each boolean field ends up with an
            // entry.
            values.flags.insert(key, v == data::Value(true));
            break;
        case FieldType::itemLink: {
            // A link is kept as two record values, the linked item's kind and its id, and needs
            // both: kind "a" with id "7" becomes "a:7". If either is missing, the field starts
            // without a choice.
            const std::optional<QString> kindId = start.value(QStringLiteral("linkedItemType")).text();
            const std::optional<QString> itemId = v.text();
            if (kindId && itemId && !itemId->isEmpty())
                values.choices.insert(key, *kindId + u':' + *itemId);
            break;
        }
        case FieldType::choiceOrOther: {
            const QString typed = textOfValue(v).trimmed();
            values.texts.insert(key, QString());
            if (typed.isEmpty())
                break;
            // With options A and B, a stored " B " selects B and leaves the typed part empty,
            // while a stored "C" selects "Other" and puts "C" in the typed part.
            if (field->options.contains(typed)) {
                values.choices.insert(key, typed);
            } else {
                values.choices.insert(key, kOtherChoice);
                values.texts.insert(key, typed);
            }
            break;
        }
        case FieldType::date:
            // A date may come as a whole number or as a date-time; a value of another type, or a
            // number that yields no date, leaves the field empty.
            if (v.isInt()) {
                if (const std::optional<QDateTime> date = dateFromJson(v))
                    values.dates.insert(key, *date);
            } else if (v.isDateTime()) {
                values.dates.insert(key, v.dateTime()->toQDateTime());
            }
            break;
        case FieldType::money:
            // Money is stored as whole cents, so 1250 shows as "12.50"; a value that is not a
            // whole number gives an empty box.
            values.texts.insert(key, v.isInt() ? amountText(*v.integer()) : QString());
            break;
        case FieldType::text:
        case FieldType::multiline:
        case FieldType::integer:
        case FieldType::year:
            values.texts.insert(key, textOfValue(v));
            break;
        }
    }
    return values;
}

bool isEmptyNow(const models::FieldSpec& field, const ItemFormValues& values)
{
    const QString& key = field.key;
    switch (field.type) {
    case FieldType::choice:
    case FieldType::condition:
    case FieldType::itemLink:
    case FieldType::trustLink:
        return !values.choices.contains(key);
    case FieldType::date:
        return !values.dates.contains(key);
    case FieldType::boolean:
        return false;
    case FieldType::choiceOrOther:
        // Choosing "Other" is not enough to fill the field: it stays empty until something besides
        // spaces is typed.
        return !values.choices.contains(key) ||
               (values.choices.value(key) == kOtherChoice && values.texts.value(key).trimmed().isEmpty());
    case FieldType::text:
    case FieldType::multiline:
    case FieldType::integer:
    case FieldType::money:
    case FieldType::year: {
        const QString text = values.texts.value(key).trimmed();
        // A quantity of exactly "0" counts as not filled in, so a highlighted quantity still at
        // zero is reported by missingNow.
        return text.isEmpty() || (key == QStringLiteral("quantity") && values.texts.value(key) == QStringLiteral("0"));
    }
    }
    return true;
}

QStringList missingNow(const models::FieldList& fields, const QSet<QString>& highlight, const ItemFormValues& values)
{
    QStringList missing;
    for (const models::FieldSpec* field : fields) {
        if (highlight.contains(field->key) && isEmptyNow(*field, values))
            missing << field->key;
    }
    return missing;
}

data::Record rawValues(const models::FieldList& fields, const std::optional<data::Record>& row,
                       const ItemFormValues& values)
{
    data::Record raw = row.value_or(data::Record());
    for (auto it = values.flags.cbegin(); it != values.flags.cend(); ++it)
        raw.set(it.key(), it.value());
    // Goes through the fields rather than the choices map, since the field's type decides whether
    // "Other" gives way to the typed text. An item link goes in joined as "kind:id", not as the
    // bare id that fillValues reads from a record.
    for (const models::FieldSpec* field : fields) {
        if (!values.choices.contains(field->key))
            continue;
        QString choice = values.choices.value(field->key);
        if (field->type == FieldType::choiceOrOther && choice == kOtherChoice)
            choice = values.texts.value(field->key).trimmed();
        raw.set(field->key, choice);
    }
    const QString yearKey = QStringLiteral("manufactureYear");
    // Without a year entry the row's own year stays. With one, "1950 " gives 1950, and an empty or
    // unreadable text replaces the stored year with null.
    if (values.texts.contains(yearKey)) {
        bool ok = false;
        const qint64 year = values.texts.value(yearKey).trimmed().toLongLong(&ok);
        raw.set(yearKey, ok ? data::Value(year) : data::Value());
    }
    return raw;
}

bool isShown(const models::FieldSpec& field, const data::Record& raw, bool crLicense)
{
    return field.inForm && (!field.personal || crLicense) && field.appliesTo(raw);
}

} // namespace ui
