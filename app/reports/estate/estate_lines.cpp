/*
 * Sorts items into heir groups and turns one item's record into the printed lines of its full
 * sheet. estateFullLines walks the kind's fields, writes item and trust links itself from what was
 * resolved on the item, and leaves the other values to estateValue. A value with nothing to print
 * comes back as nullopt, and its line is then dropped.
 */
#include "app/reports/estate/estate_lines.h"

#include "app/models/record_helpers.h"
#include "app/reports/pdf_text.h"

#include <QMap>

#include <algorithm>
#include <map>

namespace reports::estate {

using models::FieldSpec;
using models::FieldType;

std::vector<HeirGroup> groupByHeir(const models::EstateItems& items)
{
    // The temporary copy selects the moving overload below and leaves the caller's items intact.
    // Passing items on directly would call this function again without end.
    return groupByHeir(models::EstateItems(items));
}

std::vector<HeirGroup> groupByHeir(models::EstateItems&& items)
{
    // std::map orders QString keys by plain code-unit comparison.
    std::map<QString, HeirGroup> named;
    HeirGroup unnamed{kNoHeirAssigned, {}};
    for (models::EstateItem& item : items) {
        const QString heir = item.t(QStringLiteral("heirName"));
        if (heir.isEmpty()) {
            unnamed.items.push_back(std::move(item));
            continue;
        }
        // try_emplace keeps an existing entry, so the first spelling names the group: "Sister"
        // followed by "SISTER" gives one group called "Sister" under the key "sister". Items keep
        // their incoming order within a group.
        auto [entry, added] = named.try_emplace(heir.toLower(), HeirGroup{heir, {}});
        entry->second.items.push_back(std::move(item));
    }
    std::vector<HeirGroup> groups;
    for (auto& [key, group] : named)
        groups.push_back(std::move(group));
    // The group without an heir goes last, and only when it has items.
    if (!unnamed.items.empty())
        groups.push_back(std::move(unnamed));
    return groups;
}

namespace {

std::optional<QString> nonEmpty(QString text)
{
    text = text.trimmed();
    if (text.isEmpty())
        return std::nullopt;
    return text;
}

std::optional<QString> textValue(const data::Value& value)
{
    if (value.isNull())
        return std::nullopt;
    return nonEmpty(value.toString());
}

} // namespace

std::optional<QString> estateValue(const FieldSpec& fieldSpec, const data::Record& row)
{
    const data::Value v = row.value(fieldSpec.key);
    switch (fieldSpec.type) {
    case FieldType::text:
    case FieldType::multiline:
    case FieldType::choiceOrOther:
        return textValue(v);
    case FieldType::choice: {
        auto text = textValue(v);
        // A linked record with a blank link status prints the field's label for no choice instead
        // of losing the line.
        if (!text && fieldSpec.key == QLatin1String("linkStatus") && models::isLinked(row))
            return fieldSpec.noneLabel;
        return text;
    }
    case FieldType::integer:
        // The test is for presence, not for the number itself, so a stored zero is printed.
        if (const auto n = v.integer())
            return pdfInt(*n);
        return std::nullopt;
    case FieldType::money:
        if (const auto n = v.integer())
            return pdfMoney(*n);
        return std::nullopt;
    case FieldType::date:
        if (const auto d = v.dateTime())
            return pdfDate(d->toQDateTime());
        // A date may also be stored as an integer, which is converted before printing.
        if (v.isInt()) {
            if (const auto d = pdfDateFromJson(v))
                return pdfDate(*d);
        }
        return std::nullopt;
    case FieldType::year:
        // Printed as bare digits, without a thousands separator: 1998 stays "1998".
        if (const auto n = v.integer())
            return QString::number(*n);
        return std::nullopt;
    case FieldType::boolean:
        // False and missing look the same here: neither gives a line.
        if (v.boolean().value_or(false))
            return QStringLiteral("Yes");
        return std::nullopt;
    case FieldType::condition:
        // Reads the fixed key "condition", whatever the field's own key is.
        return nonEmpty(row.value(QStringLiteral("condition")).text().value_or(QString()));
    case FieldType::itemLink:
    case FieldType::trustLink:
        // Link fields print nothing here because estateFullLines takes their text from the item,
        // not from the stored id.
        return std::nullopt;
    }
    return std::nullopt;
}

std::vector<EstateLine> estateFullLines(const models::EstateItem& item)
{
    std::vector<EstateLine> lines;
    for (const FieldSpec* fieldSpec : item.kind->fields()) {
        if (fieldSpec->key == QLatin1String("cleaningIntervalDays"))
            continue;
        if (fieldSpec->type == FieldType::itemLink) {
            // A linked item always gets a line, even when its title is unknown; an unlinked one
            // gets none.
            if (models::isLinked(item.row)) {
                const QString title = item.linkedTitle.value_or(QString()).trimmed();
                lines.push_back({fieldSpec->label, title.isEmpty() ? QStringLiteral("Item not in this collection") : title});
            }
            continue;
        }
        if (fieldSpec->type == FieldType::trustLink) {
            if (!item.trust().isEmpty())
                lines.push_back({fieldSpec->label, item.trust()});
            continue;
        }
        // Fields kept off the form are skipped, except the two that tell whether and when the item
        // was archived.
        if (!fieldSpec->inForm && fieldSpec->key != QLatin1String("archived") && fieldSpec->key != QLatin1String("archivedAt"))
            continue;
        if (const auto value = estateValue(*fieldSpec, item.row))
            lines.push_back({fieldSpec->labelOf(item.row), *value});
    }
    return lines;
}

} // namespace reports::estate
