/*
 * Holds the hidden values in nested vectors searched from the front, and converts them to and from
 * JSON text. Lookups change nothing, while fieldsOf and entry append what they do not find, and
 * decoding, hiding and restoring all build on these two. The JSON type keeps its keys in insertion
 * order, so the order of kinds and fields survives being written and read back.
 */
#include "app/services/hidden_menu_values.h"

#include "app/util/json_text.h"

#include <nlohmann/json.hpp>

#include <algorithm>

namespace services {

namespace {

using Json = nlohmann::ordered_json;

QString fromUtf8(const std::string& text)
{
    // Passing the length keeps text after an embedded NUL character.
    return QString::fromUtf8(text.data(), qsizetype(text.size()));
}

std::string toUtf8(const QString& text)
{
    return text.toUtf8().toStdString();
}

} // namespace

std::optional<QSet<QString>> HiddenMenuValues::valuesFor(const QString& kindId, const QString& fieldKey) const
{
    for (const auto& [kind, fields] : kinds_) {
        if (kind != kindId)
            continue;
        for (const auto& [field, values] : fields)
            if (field == fieldKey)
                return values;
    }
    return std::nullopt;
}

bool HiddenMenuValues::isHidden(const QString& kindId, const QString& fieldKey, const QString& value) const
{
    const std::optional<QSet<QString>> values = valuesFor(kindId, fieldKey);
    // Only the value is trimmed: " Wolf " matches a stored "Wolf", but "wolf" does not, and the
    // kind and field ids must match exactly.
    return values && values->contains(value.trimmed());
}

// The reference points into kinds_, so adding another kind can leave it dangling; finish with it
// before the next call that may add one.
HiddenMenuValues::FieldEntries& HiddenMenuValues::fieldsOf(const QString& kindId)
{
    auto kind = std::find_if(kinds_.begin(), kinds_.end(), [&](const auto& e) { return e.first == kindId; });
    if (kind == kinds_.end()) {
        kinds_.emplace_back(kindId, FieldEntries{});
        // Adding the entry invalidates the old end iterator, so the new one is located afresh.
        kind = std::prev(kinds_.end());
    }
    return kind->second;
}

QSet<QString>& HiddenMenuValues::entry(const QString& kindId, const QString& fieldKey)
{
    FieldEntries& fields = fieldsOf(kindId);
    auto field = std::find_if(fields.begin(), fields.end(), [&](const auto& e) { return e.first == fieldKey; });
    if (field == fields.end()) {
        fields.emplace_back(fieldKey, QSet<QString>{});
        field = std::prev(fields.end());
    }
    return field->second;
}

HiddenMenuValues decodeHiddenMenus(const std::optional<QString>& text)
{
    HiddenMenuValues hidden;
    const Json json = jsonObjectOf(text);
    for (const auto& [kindId, fields] : json.items()) {
        if (!fields.is_object())
            continue;
        const QString kind = fromUtf8(kindId);
        // Keeps a kind whose object is empty: {"ammo":{}} gives a kind without fields, and
        // isEmpty() is then false.
        hidden.fieldsOf(kind);
        for (const auto& [fieldKey, values] : fields.items()) {
            if (!values.is_array())
                continue;
            QSet<QString>& set = hidden.entry(kind, fromUtf8(fieldKey));
            for (const Json& value : values) {
                // Unusable entries are skipped one by one and the rest is kept: ["Wolf", 3, " "]
                // gives just "Wolf".
                if (!value.is_string())
                    continue;
                const QString trimmed = fromUtf8(value.get<std::string>()).trimmed();
                if (!trimmed.isEmpty())
                    set.insert(trimmed);
            }
        }
    }
    return hidden;
}

QString encodeHiddenMenus(const HiddenMenuValues& hidden)
{
    Json json = Json::object();
    for (const auto& [kindId, fields] : hidden.kinds()) {
        Json kind = Json::object();
        for (const auto& [fieldKey, values] : fields) {
            QStringList sorted(values.begin(), values.end());
            // A QSet has no dependable order, so sorting makes equal sets give the same text.
            std::sort(sorted.begin(), sorted.end(), [](const QString& a, const QString& b) { return a.compare(b) < 0; });
            Json array = Json::array();
            for (const QString& value : sorted)
                array.push_back(toUtf8(value));
            kind[toUtf8(fieldKey)] = std::move(array);
        }
        json[toUtf8(kindId)] = std::move(kind);
    }
    return fromUtf8(json.dump());
}

HiddenMenuValues hideMenuValues(const HiddenMenuValues& hidden, const QString& kindId, const QString& fieldKey,
                                const QStringList& values)
{
    HiddenMenuValues copy = hidden;
    // The entry is created even if every value turns out blank, and valuesFor then gives an empty
    // set instead of none.
    QSet<QString>& set = copy.entry(kindId, fieldKey);
    for (const QString& value : values) {
        const QString trimmed = value.trimmed();
        if (!trimmed.isEmpty())
            set.insert(trimmed);
    }
    return copy;
}

HiddenMenuValues restoreMenuValues(const HiddenMenuValues& hidden, const QString& kindId, const QString& fieldKey,
                                   const QStringList& values)
{
    HiddenMenuValues copy = hidden;
    QSet<QString>& set = copy.entry(kindId, fieldKey);
    for (const QString& value : values)
        set.remove(value);
    return copy;
}

} // namespace services
