/*
 * Converts a party's details to a map or to JSON, and back from a map, by walking one table of
 * keys and members, so that the conversions cannot differ in their keys.
 */
#include "app/models/party_info.h"

#include <nlohmann/json.hpp>

namespace models {

namespace {

// Each key with its field, in the order of the record.
constexpr struct {
    const char* key;
    // A pointer to member lets the same entry serve for reading in toMap and for writing in
    // fromMap.
    QString PartyInfo::*field;
} fields[] = {
    {"name", &PartyInfo::name},         {"address", &PartyInfo::address},
    {"dateOfBirth", &PartyInfo::dateOfBirth}, {"idType", &PartyInfo::idType},
    {"idNumber", &PartyInfo::idNumber}, {"idState", &PartyInfo::idState},
    {"phone", &PartyInfo::phone},
};

} // namespace

QMap<QString, QString> PartyInfo::toMap() const
{
    // QMap sorts by key, so the table's order shows only in toJson, whose ordered_json keeps it.
    QMap<QString, QString> map;
    for (const auto& entry : fields)
        map.insert(QString::fromLatin1(entry.key), this->*entry.field);
    return map;
}

nlohmann::ordered_json PartyInfo::toJson() const
{
    nlohmann::ordered_json json = nlohmann::ordered_json::object();
    for (const auto& entry : fields)
        json[entry.key] = (this->*entry.field).toStdString();
    return json;
}

QString PartyInfo::encode() const
{
    return QString::fromStdString(toJson().dump());
}

PartyInfo PartyInfo::fromMap(const QMap<QString, QString>& map)
{
    PartyInfo info;
    for (const auto& entry : fields)
        info.*entry.field = map.value(QString::fromLatin1(entry.key));
    return info;
}

} // namespace models
