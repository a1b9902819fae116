/*
 * Converts the estate record to and from JSON text through one table that pairs each key with its
 * field. Writing, reading and the blank check all loop over that table, so they cover the same
 * fields.
 */
#include "app/models/estate_info.h"

#include "app/util/json_text.h"

#include <array>

namespace models {

namespace {

using Json = nlohmann::ordered_json;
using Field = QString EstateInfo::*;

struct Entry {
    const char* key;
    Field field;
};

// A new field needs a row here and a matching array size; without the row it would be neither
// saved nor loaded, and isEmpty() would overlook it.
constexpr std::array<Entry, 5> kEntries{{
    {"executorName", &EstateInfo::executorName},
    {"executorContact", &EstateInfo::executorContact},
    {"keysLocation", &EstateInfo::keysLocation},
    {"safeCodesLocation", &EstateInfo::safeCodesLocation},
    {"paperworkLocation", &EstateInfo::paperworkLocation},
}};

} // namespace

Json EstateInfo::toJson() const
{
    Json json = Json::object();
    // The ordered JSON type keeps insertion order, so the table's order is the order in the text.
    for (const Entry& entry : kEntries)
        json[entry.key] = (this->*entry.field).toStdString();
    return json;
}

QString EstateInfo::encode() const
{
    return QString::fromStdString(toJson().dump());
}

EstateInfo EstateInfo::decode(const std::optional<QString>& text)
{
    const Json value = jsonObjectOf(text);
    EstateInfo info;
    for (const Entry& entry : kEntries) {
        // A missing key or a value such as 5 or null leaves the field empty, and keys outside the
        // table are ignored.
        const auto found = value.find(entry.key);
        if (found != value.end() && found->is_string())
            info.*entry.field = QString::fromStdString(found->get<std::string>()).trimmed();
    }
    return info;
}

bool EstateInfo::isEmpty() const
{
    for (const Entry& entry : kEntries) {
        // Trimmed here as well, because fields set directly have not passed through decode() and
        // may hold only spaces.
        if (!(this->*entry.field).trimmed().isEmpty())
            return false;
    }
    return true;
}

} // namespace models
