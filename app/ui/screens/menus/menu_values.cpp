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

std::vector<ListedMenuValue> listedMenuValues(const models::FieldSpec& field, const data::RecordList& rows)
{
    QStringList builtIn;
    for (const QString& option : field.options + services::builtInSuggestions(field.key)) {
        if (option != QLatin1String("Other") && !builtIn.contains(option))
            builtIn << option;
    }
    QStringList all = builtIn;
    for (const data::Record& row : rows) {
        const QString value = fieldText(row, field.key).trimmed();
        if (!value.isEmpty() && !all.contains(value))
            all << value;
    }
    std::sort(all.begin(), all.end());
    std::vector<ListedMenuValue> listed;
    for (const QString& value : all)
        listed.push_back({value, builtIn.contains(value), int(rowsHolding(rows, field.key, value).size())});
    return listed;
}

data::RecordList rowsHolding(const data::RecordList& rows, const QString& fieldKey, const QString& value)
{
    data::RecordList holding;
    for (const data::Record& row : rows) {
        if (fieldText(row, fieldKey).trimmed() == value)
            holding.push_back(row);
    }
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
