#include "app/ui/screens/menus/menu_values.h"

#include "app/services/suggestions.h"

#include <algorithm>

namespace ui {

namespace {

constexpr QChar unitSeparator(0x1F);

const QSet<QString> learnedMenuKeys = {QStringLiteral("make"),           QStringLiteral("model"),
                                       QStringLiteral("packaging"),      QStringLiteral("suppressorType"),
                                       QStringLiteral("spine"),          QStringLiteral("name"),
                                       QStringLiteral("caliber")};

QString fieldText(const data::Record& row, const QString& key)
{
    const data::Value value = row.value(key);
    return value.isText() ? value.toString() : QString();
}

} // namespace

std::vector<const models::FieldSpec*> menuFields(const models::ItemKind& kind)
{
    std::vector<const models::FieldSpec*> fields;
    for (const models::FieldSpec* field : kind.fields()) {
        if (field->type == models::FieldType::choice || field->type == models::FieldType::choiceOrOther ||
            learnedMenuKeys.contains(field->key))
            fields.push_back(field);
    }
    return fields;
}

FieldMenuValues fieldMenuValues(const models::FieldSpec& field, const data::RecordList& rows)
{
    FieldMenuValues made;
    made.field = &field;
    QSet<QString> builtIn;
    for (const QString& option : field.options + services::builtInSuggestions(field.key)) {
        if (option != QLatin1String("Other"))
            builtIn.insert(option);
    }
    for (int place = 0; place < int(rows.size()); ++place) {
        const QString value = fieldText(rows[size_t(place)], field.key).trimmed();
        if (!value.isEmpty())
            made.holders[value].push_back(place);
    }
    QStringList all(builtIn.cbegin(), builtIn.cend());
    for (auto held = made.holders.cbegin(); held != made.holders.cend(); ++held) {
        if (!builtIn.contains(held.key()))
            all << held.key();
    }
    std::sort(all.begin(), all.end());
    made.listed.reserve(size_t(all.size()));
    for (const QString& value : all) {
        const auto held = made.holders.constFind(value);
        made.listed.push_back({value, builtIn.contains(value), held == made.holders.cend() ? 0 : int(held->size())});
    }
    return made;
}

KindMenuValues kindMenuValues(const models::ItemKind& kind, data::RecordList rows)
{
    KindMenuValues made;
    made.rows = std::move(rows);
    for (const models::FieldSpec* field : menuFields(kind))
        made.fields.push_back(fieldMenuValues(*field, made.rows));
    return made;
}

const FieldMenuValues* KindMenuValues::field(const QString& fieldKey) const
{
    for (const FieldMenuValues& values : fields)
        if (values.field->key == fieldKey)
            return &values;
    return nullptr;
}

data::RecordList KindMenuValues::rowsHolding(const QString& fieldKey, const QString& value) const
{
    data::RecordList holding;
    const FieldMenuValues* values = field(fieldKey);
    if (!values)
        return holding;
    const auto held = values->holders.constFind(value);
    if (held == values->holders.cend())
        return holding;
    holding.reserve(held->size());
    for (const int place : *held)
        holding.push_back(rows[size_t(place)]);
    return holding;
}

QString menuTickKey(const QString& fieldKey, const QString& value)
{
    return fieldKey + unitSeparator + value;
}

services::HiddenMenuValues hideTicked(const services::HiddenMenuValues& hidden, const QString& kindId,
                                      const QSet<QString>& ticked)
{
    services::HiddenMenuValues result = hidden;
    for (const QString& key : ticked) {
        const QStringList parts = key.split(unitSeparator);
        if (parts.size() == 2)
            result = services::hideMenuValues(result, kindId, parts[0], {parts[1]});
    }
    return result;
}

} // namespace ui
